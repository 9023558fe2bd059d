#include "FileNames.h"

#include <climits>
#include <cstdlib>

namespace filenames
{
namespace
{
// The characters createLegalFileName removes; "/" and "\\" among them.
// Dropped from the start: "~", ".", white space and the no-break space.
const juce::String leadingCharacters (juce::CharPointer_UTF8 ("~. \t\xc2\xa0"));

const juce::String illegalCharacters ("\"#@,;:<>*^|?\\/");

bool isDropped (juce::juce_wchar c)
{
    return c < 0x20 || (c >= 0x7f && c < 0xa0) // C0, DEL and C1 controls
           || (c >= 0xd800 && c <= 0xdfff)     // surrogate halves: no UTF-8 form
           || c == 0xfeff || c == 0xfffe || c == 0xffff || c > 0x10ffff || illegalCharacters.containsChar (c);
}

int utf8Bytes (juce::juce_wchar c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

/** The real path of an existing folder; the path itself when it cannot be resolved. */
juce::String resolved (const juce::File& folder)
{
    char buffer[PATH_MAX];
    if (::realpath (folder.getFullPathName().toRawUTF8(), buffer) != nullptr)
        return juce::String::fromUTF8 (buffer);
    return folder.getFullPathName();
}
} // namespace

juce::String cutToBytes (const juce::String& text, int maxBytes)
{
    if ((int) text.getNumBytesAsUTF8() <= maxBytes)
        return text;
    juce::String out;
    int bytes = 0;
    for (auto c : text)
    {
        bytes += utf8Bytes (c);
        if (bytes > maxBytes)
            break;
        out << juce::String::charToString (c);
    }
    return out;
}

juce::String plainName (const juce::String& pageName, const juce::String& fallback, int maxBytes)
{
    juce::String plain;
    for (auto c : pageName)
        if (! isDropped (c))
            plain << juce::String::charToString (c);

    // A leading "~" would read as a home folder, "." as a hidden file or "..".
    plain = plain.trimCharactersAtStart (leadingCharacters).trimEnd();

    if ((int) plain.getNumBytesAsUTF8() > maxBytes)
    {
        // Cut the stem, not the extension: "….mid" stays a MIDI file.
        const auto dot = plain.lastIndexOfChar ('.');
        const auto extension = dot > 0 ? plain.substring (dot) : juce::String();
        const auto extensionBytes = (int) extension.getNumBytesAsUTF8();
        if (dot > 0 && extensionBytes <= 16 && extensionBytes < maxBytes / 2)
            plain = cutToBytes (plain.substring (0, dot), maxBytes - extensionBytes).trimEnd() + extension;
        else
            plain = cutToBytes (plain, maxBytes).trimEnd();
    }

    if (plain.isEmpty() || plain.startsWithChar ('.'))
        return fallback;
    return plain;
}

juce::String plainName (const juce::var& pageName, const juce::String& fallback, int maxBytes)
{
    // A number or an object would give "5" or "Object 0x…": only text names a file.
    if (! pageName.isString())
        return fallback;
    return plainName (pageName.toString(), fallback, maxBytes);
}

juce::File childOf (const juce::File& folder, const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.startsWithChar ('~') || name.containsAnyOf ("/\\")
        || name.containsChar (0) || folder == juce::File())
        return {};

    // Built from the folder's path and the name, never through getChildFile, which reads
    // "~" and ".." in the name as paths.
    const juce::File child (folder.getFullPathName() + "/" + name);
    if (child.getFileName() != name || child.getParentDirectory() != folder
        || resolved (child.getParentDirectory()) != resolved (folder))
        return {};
    return child;
}

juce::String numbered (const juce::String& name, const std::function<bool (const juce::String&)>& taken)
{
    if (! taken (name))
        return name;
    const auto dot = name.lastIndexOfChar ('.');
    const auto stem = dot > 0 ? name.substring (0, dot) : name;
    const auto extension = dot > 0 ? name.substring (dot) : juce::String();
    for (int n = 2;; ++n)
    {
        auto candidate = stem + " (" + juce::String (n) + ")" + extension;
        if (! taken (candidate))
            return candidate;
    }
}
} // namespace filenames
