#include "AtomicWrite.h"

#include "Common/StateJson.h"

namespace storefiles
{
juce::String withCrLf (const juce::String& text)
{
    if (! text.containsChar ('\n'))
        return text;
    return text.replace ("\r\n", "\n").replace ("\n", "\r\n");
}

bool replaceWithBytes (const juce::File& target, const void* data, size_t size)
{
    // A folder in the way is never replaced (JUCE would remove an empty one).
    if (target.isDirectory())
        return false;

    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    {
        // Unbuffered, so every write reports its own outcome: FileOutputStream::flush
        // drops the result of writing out its buffer, and a short write sets no error.
        juce::FileOutputStream out (temp.getFile(), 0);
        if (! out.openedOk())
            return false;

        constexpr size_t chunk = 1 << 20;
        const auto* bytes = static_cast<const char*> (data);
        for (size_t done = 0; done < size; done += chunk)
            if (! out.write (bytes + done, juce::jmin (chunk, size - done)))
                return false;

        out.flush();
        if (! out.getStatus().wasOk())
            return false;
    }
    // The temporary file is deleted by its destructor when the move did not happen.
    return temp.overwriteTargetFileWithTemporary();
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
