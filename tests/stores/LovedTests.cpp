/*
 * Follows favourites through their life on disk: a save writes a .tarovin file of JSON and a .mid
 * file under a shared stem, a list reads the JSON files back, and a remove moves the pair to the
 * trash or to a "Removed" folder. The id inside the JSON, not the file name, ties a favourite to
 * later saves and removals. Each test works in its own StoreFolder and mostly judges the result by
 * the names left in the folders.
 */
#include "Stores/Loved.h"

#include "StoreFolder.h"

#include <gtest/gtest.h>

namespace
{
// With withG false the text lacks the "g" object, without which an idea can be saved but is not
// listed.
juce::String ideaJson (const juce::String& id, const juce::String& name, bool withG = true)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("v", 1);
    o->setProperty ("id", id);
    o->setProperty ("n", name);
    if (withG)
        o->setProperty ("g", new juce::DynamicObject());
    return juce::JSON::toString (juce::var (o), true);
}

// The size is given because the bytes contain zeros, which would end a plain C string after
// "MThd".
juce::MemoryBlock midiBytes() { return juce::MemoryBlock ("MThd\0\0\0\6", 8); }

/** The folder's file names, sorted and joined, so a failure prints them. */
std::string namesIn (const juce::File& folder)
{
    juce::StringArray names;
    // Looks only at files directly in the folder, so a "Removed" subfolder does not show up. A
    // missing folder gives an empty string.
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
        names.add (f.getFileName());
    names.sort (false);
    return names.joinIntoString ("|").toStdString();
}
} // namespace

TEST (Loved, StemsFromNames)
{
    // A stem is the cleaned name, a space and the first four digits of the id. Two limits apply to
    // the name: 120 letters are cut to 80 characters, while 80 four-byte characters are cut to 50,
    // which is 200 bytes. With " 3fa0" and ".tarovin" that makes 213 bytes, below the 255 a file
    // name may have. A name with nothing left becomes "Tarovin idea".
    const struct
    {
        juce::String name, stem;
    } cases[] = {
        { "Glass Steps - Arp", "Glass Steps - Arp 3fa0" },
        { "  Glass Steps - Arp  ", "Glass Steps - Arp 3fa0" },
        { "?::", "Tarovin idea 3fa0" },
        { "     ", "Tarovin idea 3fa0" },
        { juce::String::repeatedString ("a", 120), juce::String::repeatedString ("a", 80) + " 3fa0" },
        { "~root", "root 3fa0" },
        { "../../up", "up 3fa0" },
        { "..", "Tarovin idea 3fa0" },
        { juce::String ("a\nb\tc"), "abc 3fa0" },
        { "~", "Tarovin idea 3fa0" },
        { ".hidden", "hidden 3fa0" },
        { juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb9"), 80),
          juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb9"), 50) + " 3fa0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (loved::stemFor (c.name, "3fa0aaaa"), c.stem) << c.name;
}

TEST (Loved, ANameOfWideCharactersStillSaves)
{
    StoreFolder home;
    // Four bytes each: 80 of them would pass the 255 bytes a file name may have.
    const auto name = juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb9"), 80);
    ASSERT_TRUE (loved::save (home.loved(), "3fa0aaaa", name, ideaJson ("3fa0aaaa", name), midiBytes()));
    EXPECT_EQ (loved::list (home.loved(), 10).size(), 1);
    EXPECT_TRUE (loved::findById (home.loved(), "3fa0aaaa").getFileName().startsWith (name.substring (0, 50)));
}

TEST (Loved, OnlyEightLowerCaseHexDigitsAreIds)
{
    StoreFolder home;
    // In turn: upper case, seven digits, nine digits, nothing, and a letter outside a to f.
    for (const juce::String id : { "3FA0aaaa", "3fa0aaa", "3fa0aaaaa", "", "3fa0aaag" })
    {
        EXPECT_FALSE (loved::isValidId (id)) << id;
        EXPECT_FALSE (loved::save (home.loved(), id, "Idea", ideaJson (id, "Idea"), midiBytes())) << id;
    }
    EXPECT_TRUE (loved::isValidId ("3fa0aaaa"));
    EXPECT_EQ (namesIn (home.loved()), "");
}

TEST (Loved, TheJsonMustCarryTheSameIdAsTheCommand)
{
    StoreFolder home;
    // Refusal has to come before the first write, or a .mid without its JSON could stay behind;
    // the folder is checked to be empty below.
    EXPECT_FALSE (loved::save (home.loved(), "3fa0aaaa", "Idea", ideaJson ("3fa0bbbb", "Idea"), midiBytes()));
    EXPECT_FALSE (loved::save (home.loved(), "3fa0aaaa", "Idea", "[1, 2]", midiBytes()));
    EXPECT_FALSE (loved::save (home.loved(), "3fa0aaaa", "Idea", "not json", midiBytes()));
    EXPECT_EQ (namesIn (home.loved()), "");
}

TEST (Loved, SavingTwiceKeepsOnePairUnderTheFirstName)
{
    StoreFolder home;
    ASSERT_TRUE (
        loved::save (home.loved(), "3fa0aaaa", "Glass Steps", ideaJson ("3fa0aaaa", "Glass Steps"), midiBytes()));
    const auto multiLine = juce::JSON::toString (juce::JSON::parse (ideaJson ("3fa0aaaa", "New Name")), false);
    // The id is already saved, so the pair keeps the stem "Glass Steps 3fa0" although the idea is
    // now called "New Name"; only the text inside changes. An empty MIDI block does not make this
    // save fail.
    ASSERT_TRUE (loved::save (home.loved(), "3fa0aaaa", "New Name", multiLine, {}));

    EXPECT_EQ (namesIn (home.loved()), "Glass Steps 3fa0.mid|Glass Steps 3fa0.tarovin");
    const auto text = home.loved().getChildFile ("Glass Steps 3fa0.tarovin").loadFileAsString();
    EXPECT_TRUE (text.contains ("New Name"));
    EXPECT_TRUE (text.contains ("\r\n"));
    // With the CRLF pairs taken out, a line feed still left would be one written without its
    // carriage return.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
}

TEST (Loved, ANewFavouriteNeverReplacesAnotherWithTheSameStem)
{
    StoreFolder home;
    ASSERT_TRUE (loved::save (home.loved(), "3fa0aaaa", "Glass", ideaJson ("3fa0aaaa", "Glass"), midiBytes()));
    // The two ids differ only after their fourth digit, so name and id give the same stem, "Glass
    // 3fa0". The number must go to both files of the new pair, or the JSON and the MIDI would no
    // longer share a stem.
    ASSERT_TRUE (loved::save (home.loved(), "3fa0bbbb", "Glass", ideaJson ("3fa0bbbb", "Glass"), midiBytes()));

    EXPECT_EQ (loved::list (home.loved(), loved::listLimit).size(), 2);
    EXPECT_EQ (loved::findById (home.loved(), "3fa0bbbb").getFileName(), "Glass 3fa0 (2).tarovin");
    EXPECT_TRUE (home.loved().getChildFile ("Glass 3fa0 (2).mid").existsAsFile());
}

TEST (Loved, ListIsNewestFirstThenByNameAndStopsAtTheLimit)
{
    StoreFolder home;
    home.loved().createDirectory();
    const auto base = juce::Time::getCurrentTime() - juce::RelativeTime::days (10);
    for (int i = 0; i < 1200; ++i)
    {
        // Starting from 0x10000000 gives eight hex digits each time, as a valid id needs.
        const auto id = juce::String::toHexString (0x10000000 + i);
        auto file = home.loved().getChildFile ("item " + juce::String (i).paddedLeft ('0', 4) + ".tarovin");
        file.replaceWithText (ideaJson (id, "item"));
        // Integer division gives each two neighbours the same time, so the order by name is tested
        // as well.
        file.setLastModificationTime (base + juce::RelativeTime::seconds (i / 2));
    }

    const auto items = loved::list (home.loved(), loved::listLimit);
    ASSERT_EQ (items.size(), 1000);
    // 1199 and 1198 share a time: by name, so 1198 first.
    EXPECT_EQ (items[0]["file"].toString(), "item 1198");
    EXPECT_EQ (items[1]["file"].toString(), "item 1199");
    // Pairs run 1198, 1199, 1196, 1197 and so on. The 500th pair starts at 1198 - 2 * 499 = 200,
    // so the thousandth item is 0201.
    EXPECT_EQ (items[999]["file"].toString(), "item 0201");
}

TEST (Loved, AFileWithoutGIsNotListedButStillRemovable)
{
    StoreFolder home;
    ASSERT_TRUE (loved::save (home.loved(), "3fa0aaaa", "No g", ideaJson ("3fa0aaaa", "No g", false), midiBytes()));
    EXPECT_EQ (loved::list (home.loved(), loved::listLimit).size(), 0);
    EXPECT_NE (loved::findById (home.loved(), "3fa0aaaa"), juce::File());

    loved::remove (home.loved(), "3fa0aaaa");
    EXPECT_EQ (namesIn (home.loved()), "");
}

TEST (Loved, RemovingPutsBothFilesIntoTheTrashWithRecords)
{
    StoreFolder home;
    ASSERT_TRUE (loved::save (home.loved(), "3fa0aaaa", "Glass", ideaJson ("3fa0aaaa", "Glass"), midiBytes()));
    // The path is taken before the removal because the trash record must name the place the file
    // came from, with its spaces written as %20.
    const auto path = home.loved().getChildFile ("Glass 3fa0.tarovin").getFullPathName();

    loved::remove (home.loved(), "3fa0aaaa");

    EXPECT_EQ (namesIn (home.loved()), "");
    EXPECT_EQ (namesIn (home.trashFiles()), "Glass 3fa0.mid|Glass 3fa0.tarovin");
    const auto record = home.trashInfo().getChildFile ("Glass 3fa0.tarovin.trashinfo").loadFileAsString();
    EXPECT_TRUE (record.startsWith ("[Trash Info]\nPath="));
    EXPECT_TRUE (record.contains (path.replace (" ", "%20")));
    EXPECT_TRUE (record.contains ("\nDeletionDate=2"));
}

TEST (Loved, WithoutATrashRemovedFilesGoToRemovedUnderFreeNames)
{
    StoreFolder home;
    // A plain file where the data folder belongs: no trash can be made.
    ASSERT_TRUE (home.root.getChildFile ("data").replaceWithText ("not a folder"));

    // The second round saves under the same name again, so its files meet those of the first round
    // in "Removed" and have to be numbered.
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE (loved::save (home.loved(), "3fa0aaaa", "Glass", ideaJson ("3fa0aaaa", "Glass"), midiBytes()));
        loved::remove (home.loved(), "3fa0aaaa");
    }

    // These numbers have no space before the bracket, unlike those given when saving. "(" sorts
    // before ".", which puts the numbered files first.
    EXPECT_EQ (namesIn (home.loved().getChildFile ("Removed")),
               "Glass 3fa0(2).mid|Glass 3fa0(2).tarovin|Glass 3fa0.mid|Glass 3fa0.tarovin");
    EXPECT_EQ (loved::list (home.loved(), loved::listLimit).size(), 0);
}

TEST (Loved, ABareRemoveTouchesNothing)
{
    StoreFolder home;
    home.loved().createDirectory();
    // This file has no id at all. An empty id in the command must not be taken as equal to a
    // missing one, or the file would be removed.
    home.loved().getChildFile ("Old 0000.tarovin").replaceWithText (R"({"g": {}})");
    loved::remove (home.loved(), "");
    EXPECT_EQ (namesIn (home.loved()), "Old 0000.tarovin");
}

TEST (Loved, TheListStopsBeforeItsTextGrowsPastTheCap)
{
    StoreFolder home;
    // The rest of the JSON takes about 40 characters, so 100 are enough to keep each file just
    // under the limit for a single idea.
    const auto filler = juce::String::repeatedString ("x", loved::maxJsonChars - 100);
    for (int i = 0; i < 34; ++i)
    {
        const auto id = juce::String::toHexString (0x20000000 + i);
        auto* o = new juce::DynamicObject();
        o->setProperty ("id", id);
        o->setProperty ("g", new juce::DynamicObject());
        o->setProperty ("pad", filler);
        home.loved().createDirectory();
        ASSERT_TRUE (home.loved()
                         .getChildFile ("big " + juce::String (i) + ".tarovin")
                         .replaceWithText (juce::JSON::toString (juce::var (o), true)));
    }
    const auto items = loved::list (home.loved(), loved::listLimit);
    // Each file is acceptable alone, so only the running total can end the list early. Any count
    // from 31 to 33 passes, which leaves the exact point of the cut open.
    EXPECT_GT (items.size(), 30);
    EXPECT_LT (items.size(), 34);
}
