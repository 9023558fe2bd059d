// Loved in the real plug-in window: a hearted card becomes a file pair in the Loved
// folder, is listed again by a window opened later, and Remove puts both files into the
// freedesktop trash. The music folder and the trash are private temporary folders.

#include "EditorWindowRig.h"
#include "PrivateSettingsRoot.h"
#include "Stores/Loved.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
/** Sets an environment variable for one test and puts the old value back. */
struct ScopedVariable
{
    ScopedVariable (const char* nameIn, const juce::String& value)
        : name (nameIn)
    {
        // The flag is needed because the lookup below gives empty text both for an unset variable
        // and for one set to nothing; the destructor has to tell the two apart.
        hadOld = std::getenv (name) != nullptr;
        old = juce::SystemStats::getEnvironmentVariable (name, {});
        ::setenv (name, value.toRawUTF8(), 1);
    }
    ~ScopedVariable()
    {
        if (hadOld)
            ::setenv (name, old.toRawUTF8(), 1);
        else
            ::unsetenv (name);
    }
    // Only the pointer is kept, so the name must outlive this object; the string literals used
    // below do.
    const char* name;
    juce::String old;
    bool hadOld = false;
};

// Names of the files directly in the folder, sorted with case counting, so that lists can be
// compared whatever order the file system returns. A folder that does not exist gives an empty
// list.
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}
} // namespace

TEST (LovedGui, AHeartedCardIsKeptAcrossWindowsAndRemoveTrashesItsFiles)
{
    PrivateSettingsRoot settingsRoot;
    // Both variables must be set before the folder is asked for. Being declared after
    // settingsRoot, they are put back before it is destroyed.
    const ScopedVariable music ("XDG_MUSIC_DIR", settingsRoot.root.getChildFile ("Music").getFullPathName());
    const ScopedVariable data ("XDG_DATA_HOME", settingsRoot.root.getChildFile ("data").getFullPathName());
    const auto folder = loved::folder();
    // Stops the test before a card is hearted or a file removed if the folder lies outside the
    // temporary root.
    ASSERT_TRUE (folder.isAChildOf (settingsRoot.root)) << folder.getFullPathName();

    // Declared outside the block because the name must outlive the first window, which is
    // destroyed at the closing brace, before the second one opens.
    juce::String name, id;
    {
        EditorWindowRig rig;
        ASSERT_TRUE (rig.waitForReady());
        ASSERT_TRUE (guitest::pumpUntil (
            [&] { return (int) rig.evaluate ("document.querySelectorAll('#slots .slot').length") == 8; }, 10000));
        EXPECT_EQ (rig.evaluate ("document.getElementById('lovedDir').textContent").toString(),
                   folder.getFullPathName());
        // One script clicks the heart and reads the name, so both belong to the same card;
        // nth-child counts from 1, so this is the second.
        name = rig.evaluate ("(function(){const c=document.querySelector('#slots .slot:nth-child(2)');"
                             "c.querySelector('.hrt').click();return c.querySelector('.nm').textContent;})()")
                   .toString();
        ASSERT_TRUE (name.isNotEmpty());
        ASSERT_TRUE (guitest::pumpUntil ([&] { return namesIn (folder).size() == 2; }, 10000))
            << namesIn (folder).joinIntoString ("|");
    }

    const auto names = namesIn (folder);
    ASSERT_EQ (names.size(), 2) << names.joinIntoString ("|");
    // With a shared stem, ".mid" sorts before ".tarovin", so index 0 is the MIDI file and index 1
    // the JSON one. The stem reads as the card's name, " - ", further text, then a space and the
    // first four characters of the id.
    const auto stem = names[0].upToLastOccurrenceOf (".", false, false);
    EXPECT_EQ (names[0], stem + ".mid");
    EXPECT_EQ (names[1], stem + ".tarovin");
    EXPECT_TRUE (stem.startsWith (name + " - ")) << stem;
    const auto json = juce::JSON::parse (folder.getChildFile (names[1]).loadFileAsString());
    id = json["id"].toString();
    EXPECT_TRUE (loved::isValidId (id)) << id;
    EXPECT_EQ (json["n"].toString(), name);
    EXPECT_TRUE (stem.endsWith (" " + id.substring (0, 4)));
    juce::MemoryBlock midi;
    ASSERT_TRUE (folder.getChildFile (names[0]).loadFileAsData (midi));
    // A standard MIDI file begins with the four bytes "MThd".
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) midi.getData(), 4), "MThd");

    EditorWindowRig rig;
    ASSERT_TRUE (rig.waitForReady());
    ASSERT_TRUE (guitest::pumpUntil (
        [&] { return rig.evaluate ("document.getElementById('lovedN').textContent").toString() == "1"; }, 10000))
        << rig.evaluate ("document.getElementById('lovedN').textContent").toString();
    rig.evaluate ("document.getElementById('lovedBtn').click(); 1");
    ASSERT_TRUE (guitest::pumpUntil (
        [&] { return (int) rig.evaluate ("document.querySelectorAll('#lovedList .lovedRow').length") == 1; }, 10000));
    EXPECT_EQ (rig.evaluate ("document.querySelector('#lovedList .lovedRow b').textContent").toString(), name);
    rig.evaluate ("[...document.querySelectorAll('#lovedList .lovedRow button')]"
                  ".find(b => b.textContent === 'Remove').click(); 1");

    // The trash is read below without another wait, so both files must have arrived there by the
    // time this folder is empty.
    ASSERT_TRUE (guitest::pumpUntil ([&] { return namesIn (folder).isEmpty(); }, 10000))
        << namesIn (folder).joinIntoString ("|");
    const auto trash = settingsRoot.root.getChildFile ("data/Trash");
    EXPECT_EQ (namesIn (trash.getChildFile ("files")), names);
    const auto infos = namesIn (trash.getChildFile ("info"));
    ASSERT_EQ (infos.size(), 2) << infos.joinIntoString ("|");
    for (int k = 0; k < 2; ++k)
    {
        // Adding the same suffix to both names keeps their sorted order, so index k means the same
        // file in both lists.
        EXPECT_EQ (infos[k], names[k] + ".trashinfo");
        const auto info = trash.getChildFile ("info").getChildFile (infos[k]).loadFileAsString();
        EXPECT_TRUE (info.startsWith ("[Trash Info]\n")) << info;
        EXPECT_TRUE (info.contains ("\nDeletionDate=")) << info;
    }
    // With nothing loved the counter shows no text at all, not "0".
    EXPECT_TRUE (guitest::pumpUntil (
        [&] { return rig.evaluate ("document.getElementById('lovedN').textContent").toString().isEmpty(); }, 5000));
}
