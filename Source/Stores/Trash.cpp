/*
 * Moves one file into the home trash in two steps: a record is claimed in "info", then the file is
 * renamed into "files" under the name that claim returned. The claim settles the name for both
 * folders, so it has to come before the rename. If the rename fails, the record is deleted again
 * and the source file stays where it was.
 */
#include "Trash.h"

#include "UserFolders.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trash
{
juce::String encodePath (const juce::String& absolutePath)
{
    static const char* hex = "0123456789ABCDEF";
    juce::String out;
    for (auto* p = absolutePath.toRawUTF8(); *p != 0; ++p)
    {
        // Unsigned, because a plain char may be negative for bytes above 127 and would then index
        // before the start of hex. "é" is the bytes C3 A9 and becomes "%C3%A9"; a line break
        // becomes "%0A", so no path can split the record's Path line.
        const auto c = static_cast<unsigned char> (*p);
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
                          || c == '_' || c == '.' || c == '~' || c == '/';
        if (keep)
            out << static_cast<char> (c);
        else
            out << '%' << hex[c >> 4] << hex[c & 15];
    }
    return out;
}

namespace
{
// Creates missing parents first, recursing up to the nearest existing folder. New folders get mode
// 0700; existing ones keep theirs.
bool makePrivateFolder (const juce::File& folder)
{
    if (folder.isDirectory())
        return true;
    if (! makePrivateFolder (folder.getParentDirectory()))
        return false;
    // The second test accepts a folder that another process made between the check above and
    // mkdir.
    return ::mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0 || folder.isDirectory();
}

juce::String deletionDate()
{
    const auto now = std::time (nullptr);
    std::tm local {};
    localtime_r (&now, &local);
    char text[32] {};
    std::strftime (text, sizeof (text), "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

/** Creates info/<name>.trashinfo exclusively under the first free name and writes
    the record into it; the chosen name, or empty when none could be made. */
juce::String claimRecord (const juce::File& info, const juce::File& files, const juce::File& original)
{
    const auto record =
        "[Trash Info]\nPath=" + encodePath (original.getFullPathName()) + "\nDeletionDate=" + deletionDate() + "\n";

    for (int n = 1; n < 10000; ++n)
    {
        // "Idea.mid" is tried first, then "Idea (2).mid", up to "Idea (9999).mid".
        const auto name = n == 1 ? original.getFileName()
                                 : original.getFileNameWithoutExtension() + " (" + juce::String (n) + ")"
                                       + original.getFileExtension();
        // A file can lie here without a record, and rename would silently replace it.
        if (files.getChildFile (name).exists())
            continue;

        const auto recordFile = info.getFullPathName() + "/" + name + ".trashinfo";
        const int fd = ::open (recordFile.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return {};
        }

        const auto* bytes = record.toRawUTF8();
        const auto size = record.getNumBytesAsUTF8();
        // A short write counts as failure, and so does a failed close, which can report a late
        // write error.
        const bool written = ::write (fd, bytes, size) == static_cast<ssize_t> (size);
        const bool closed = ::close (fd) == 0;
        if (written && closed)
            return name;

        ::unlink (recordFile.toRawUTF8());
        return {};
    }
    return {};
}
} // namespace

bool moveToTrash (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

    const auto root = userfolders::trash();
    const auto files = root.getChildFile ("files");
    const auto info = root.getChildFile ("info");
    if (! makePrivateFolder (files) || ! makePrivateFolder (info))
        return false;

    const auto name = claimRecord (info, files, file);
    if (name.isEmpty())
        return false;

    const auto target = files.getFullPathName() + "/" + name;
    if (std::rename (file.getFullPathName().toRawUTF8(), target.toRawUTF8()) == 0)
        return true;

    // Another file system (EXDEV) or no permission: the record must not outlive the try.
    ::unlink ((info.getFullPathName() + "/" + name + ".trashinfo").toRawUTF8());
    return false;
}
} // namespace trash
