/*
 * Keeps each favourite as a JSON ".tarovin" file, with an optional ".mid" of the same stem beside
 * it. The id inside the JSON identifies a favourite, not its file name, so saving and removing
 * first search the folder by content. Nothing is cached: each lookup or listing reads the files
 * again. Removed files go to the trash or, failing that, to a subfolder the listing does not
 * enter.
 */
#include "Loved.h"

#include "AtomicWrite.h"
#include "FileNames.h"
#include "Launcher.h"
#include "UserFolders.h"
#include "Trash.h"

#include "Common/StateJson.h"

#include <algorithm>

namespace loved
{
namespace
{
constexpr int maxNameChars = 80;
constexpr juce::int64 maxFileBytes = 4 * maxJsonChars + 16; // UTF-8 of 2,000,000 characters

// Arrays, plain values and failed parses all come back void, so callers need one test only.
juce::var parseObject (const juce::String& text)
{
    auto parsed = statejson::parse (std::string_view (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    return parsed.getDynamicObject() != nullptr ? parsed : juce::var();
}

// A numeric id reads as empty, which isValidId refuses.
juce::String idOf (const juce::var& object)
{
    const auto& id = object.getProperty ("id", {});
    return id.isString() ? id.toString() : juce::String();
}

/** The ".tarovin" files directly in the folder; subfolders such as "Removed" are never read. */
juce::Array<juce::File> storedFiles (const juce::File& folder)
{
    if (! folder.isDirectory())
        return {};
    return folder.findChildFiles (juce::File::findFiles, false, "*.tarovin", juce::File::FollowSymlinks::no);
}

/** A child of the folder by plain name only: never a path read from the name. */
juce::File childNamed (const juce::File& folder, const juce::String& fileName)
{
    return filenames::childOf (folder, fileName);
}

// A missing file is normal here, since a favourite may have no ".mid".
void moveAway (const juce::File& folder, const juce::File& file)
{
    if (file == juce::File() || ! file.existsAsFile())
        return;
    if (trash::moveToTrash (file))
        return;

    const auto removed = folder.getChildFile ("Removed");
    if (! removed.createDirectory().wasOk())
        return;
    auto target = childNamed (removed, file.getFileName());
    // moveFileTo replaces an existing target, so a taken name gets a numbered one and earlier
    // removals survive.
    if (target == juce::File() || target.exists())
        target = removed.getNonexistentChildFile (file.getFileNameWithoutExtension(), file.getFileExtension(), true);
    file.moveFileTo (target);
}
} // namespace

juce::File folder()
{
    return userfolders::music().getChildFile ("Duskvane").getChildFile ("Tarovin").getChildFile ("Loved");
}

// Upper-case hex digits are refused, so an id has one spelling only.
bool isValidId (const juce::String& id) { return id.length() == 8 && id.containsOnly ("0123456789abcdef"); }

// "Night drive" with id "3fa91c07" gives "Night drive 3fa9".
juce::String stemFor (const juce::String& name, const juce::String& id)
{
    // Trimmed again because the cut at 80 characters can leave a space at the end.
    auto plain = filenames::plainName (name.trim(), {}).substring (0, maxNameChars).trim();
    if (plain.isEmpty())
        plain = "Tarovin idea";
    return plain + " " + id.substring (0, 4);
}

// Reads and parses files until one holds the id; unreadable or oversized ones are passed over.
juce::File findById (const juce::File& folder, const juce::String& id)
{
    if (! isValidId (id))
        return {};

    for (const auto& file : storedFiles (folder))
        if (auto text = storefiles::readText (file, maxFileBytes))
            if (idOf (parseObject (*text)) == id)
                return file;
    return {};
}

bool save (const juce::File& folder,
           const juce::String& id,
           const juce::String& name,
           const juce::String& json,
           const juce::MemoryBlock& midi)
{
    if (! isValidId (id) || json.length() > maxJsonChars)
        return false;

    // A text whose own id differs would be stored where no lookup by id finds it again.
    const auto object = parseObject (json);
    if (object.isVoid() || idOf (object) != id)
        return false;

    if (! folder.createDirectory().wasOk())
        return false;

    // A known favourite keeps its file name even when name has changed; name matters only for a
    // new one.
    auto target = findById (folder, id);
    if (target == juce::File())
    {
        // Another favourite may share the stem (same name, same first four id characters):
        // a new one never replaces it.
        const auto stem = stemFor (name, id);
        target = childNamed (folder, stem + ".tarovin");
        // The ".mid" name must be free too, or the MIDI write below would replace another file. A
        // refused name gives an empty File, which does not exist, so the loop ends and the next
        // test catches it.
        for (int n = 2; target.exists() || target.withFileExtension ("mid").exists(); ++n)
            target = childNamed (folder, stem + " (" + juce::String (n) + ").tarovin");
        if (target == juce::File())
            return false;
    }

    if (! storefiles::replaceWithText (target, json))
        return false;
    if (midi.isEmpty())
        return true;
    // A false from here means the JSON is already stored and only the MIDI failed.
    return storefiles::replaceWithBytes (target.withFileExtension ("mid"), midi.getData(), midi.getSize());
}

void remove (const juce::File& folder, const juce::String& id)
{
    const auto file = findById (folder, id);
    if (file == juce::File())
        return;
    // The ".tarovin" goes last: while it is there, findById can still find the pair and the
    // removal can be repeated.
    moveAway (folder, file.withFileExtension ("mid"));
    moveAway (folder, file);
}

juce::Array<juce::var> list (const juce::File& folder, int limit)
{
    struct Entry
    {
        juce::File file;
        juce::int64 time;
    };
    // Times are read once, before sorting, so a file changed meanwhile cannot upset the
    // comparison.
    std::vector<Entry> entries;
    for (const auto& file : storedFiles (folder))
        entries.push_back ({ file, file.getLastModificationTime().toMilliseconds() });

    std::sort (entries.begin(),
               entries.end(),
               [] (const Entry& a, const Entry& b)
               {
                   if (a.time != b.time)
                       return a.time > b.time;
                   // Equal times fall back to the file name, which keeps the order stable between
                   // calls.
                   return a.file.getFileName().compare (b.file.getFileName()) < 0;
               });

    juce::Array<juce::var> items;
    juce::int64 bytes = 0;
    for (const auto& entry : entries)
    {
        if (items.size() >= limit)
            break;
        const auto text = storefiles::readText (entry.file, maxFileBytes);
        if (! text)
            continue;
        auto object = parseObject (*text);
        // Skipped files count towards neither the limit nor the byte total.
        if (! isValidId (idOf (object)) || object.getProperty ("g", {}).getDynamicObject() == nullptr)
            continue;

        bytes += static_cast<juce::int64> (text->getNumBytesAsUTF8());
        // The first text to pass listBytes ends the list; older, smaller ones are not tried in its
        // place.
        if (bytes > listBytes)
            break;
        // Added to the parsed copy only, not to the file on disk. The valid id above guarantees an
        // object here.
        object.getDynamicObject()->setProperty ("file", entry.file.getFileNameWithoutExtension());
        items.add (object);
    }
    return items;
}

void openFolder (const juce::File& folder)
{
    // Creating it first gives the opener a real folder even before the first save.
    if (folder.createDirectory().wasOk())
        launcher::openForUser (folder);
}
} // namespace loved
