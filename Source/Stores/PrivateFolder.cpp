#include "PrivateFolder.h"

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
# include <cerrno>
# include <sys/stat.h>
# include <unistd.h>
#endif

namespace privatefolder
{
bool ensure (const juce::File& folder)
{
    if (folder == juce::File())
        return false;
#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    const auto parent = folder.getParentDirectory();
    if (! parent.isDirectory() && ! parent.createDirectory().wasOk())
        return false;

    const auto path = folder.getFullPathName();
    if (::mkdir (path.toRawUTF8(), 0700) != 0 && errno != EEXIST)
        return false;

    // lstat, not stat: a link to a folder of ours must not pass for the folder itself.
    struct stat info
    {
    };
    if (::lstat (path.toRawUTF8(), &info) != 0)
        return false;
    if (! S_ISDIR (info.st_mode) || info.st_uid != ::geteuid())
        return false;
    if ((info.st_mode & 077) != 0 && ::chmod (path.toRawUTF8(), 0700) != 0)
        return false;
    return true;
#else
    return folder.createDirectory().wasOk();
#endif
}
} // namespace privatefolder
