#include "AtomicWrite.h"

#include "Common/StateJson.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storefiles
{
juce::String withCrLf (const juce::String& text)
{
    if (! text.containsChar ('\n'))
        return text;
    return text.replace ("\r\n", "\n").replace ("\n", "\r\n");
}

juce::String temporaryPrefix (const juce::File& target) { return "." + target.getFileName() + temporaryMark; }

void removeStaleTemporaries (const juce::File& target)
{
    const auto folder = target.getParentDirectory();
    const auto oldest = juce::Time::getCurrentTime() - juce::RelativeTime::seconds (staleSeconds);
    const auto prefix = temporaryPrefix (target);
    // Also those juce::TemporaryFile left beside it in earlier versions: ".Presets_temp1a2b.json".
    const auto juceStem = "." + target.getFileNameWithoutExtension() + "_temp";
    const auto juceExtension = target.getFileExtension();

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, ".*", juce::File::findFiles))
    {
        const auto& file = entry.getFile();
        const auto name = file.getFileName();
        const bool ours = name.startsWith (prefix);
        const bool juces = name.startsWith (juceStem) && name.endsWith (juceExtension)
                           && name.length() > juceStem.length() + juceExtension.length()
                           && name.substring (juceStem.length(), name.length() - juceExtension.length())
                                  .containsOnly ("0123456789abcdefABCDEF");
        // A young one may belong to another instance writing this file right now.
        if ((ours || juces) && ! entry.isDirectory() && entry.getModificationTime() < oldest)
            file.deleteFile();
    }
}

bool replaceWithBytes (const juce::File& target, const void* data, size_t size)
{
    // A folder in the way is never replaced (JUCE would remove an empty one).
    if (target.isDirectory() || target == juce::File())
        return false;

    removeStaleTemporaries (target);

    // Beside the target, so the final rename stays on one file system; named after it,
    // so a temporary left by a killed process is recognised and removed next time.
    const auto temp = target.getSiblingFile (temporaryPrefix (target)
                                             + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    const auto tempPath = temp.getFullPathName();
    const int fd = ::open (tempPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;

    // The new file keeps the old one's permissions.
    struct stat old;
    if (::stat (target.getFullPathName().toRawUTF8(), &old) == 0)
        ::fchmod (fd, old.st_mode & 07777);

    bool ok = true;
    const auto* bytes = static_cast<const char*> (data);
    for (size_t done = 0; ok && done < size;)
    {
        // Every write reports its own outcome: a short write (a full disk, a file size
        // limit) is tried again and fails then.
        const auto n = ::write (fd, bytes + done, juce::jmin<size_t> (size - done, 1 << 20));
        if (n > 0)
            done += (size_t) n;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            ok = false;
    }
    // On the disk before it replaces the old file, so a crash leaves one or the other whole.
    ok = ok && ::fsync (fd) == 0;
    ok = (::close (fd) == 0) && ok;
    ok = ok && ::rename (tempPath.toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;

    if (! ok)
        ::unlink (tempPath.toRawUTF8());
    return ok;
}

bool replaceWithText (const juce::File& target, const juce::String& text)
{
    const auto converted = withCrLf (text);
    return replaceWithBytes (target, converted.toRawUTF8(), converted.getNumBytesAsUTF8());
}

std::optional<juce::String> readText (const juce::File& file, juce::int64 maxBytes)
{
    if (! file.existsAsFile() || file.getSize() > maxBytes)
        return std::nullopt;

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return std::nullopt;

    std::string_view raw (static_cast<const char*> (bytes.getData()), bytes.getSize());
    if (raw.substr (0, 3) == "\xEF\xBB\xBF")
        raw.remove_prefix (3);

    // JUCE's UTF-8 constructor overruns on malformed sequences; a damaged file must not.
    const auto valid = statejson::validUtf8 (raw);
    return juce::String::fromUTF8 (valid.data(), (int) valid.size());
}
} // namespace storefiles
