/*
 * Checks what moving a file to the trash leaves behind: the path written in its record, the folder
 * the trash lives in, the name given when one is taken, and the state after a failed move. Cases
 * that touch the disk build a StoreFolder first and look for results under its root.
 */
#include "Stores/Trash.h"
#include "Stores/UserFolders.h"

#include "StoreFolder.h"

#include <gtest/gtest.h>

TEST (Trash, RecordPathsArePercentEncodedUtf8)
{
    // The accented letter is two bytes in UTF-8, C3 and A9, and each byte gets its own escape. The
    // percent sign becomes %25, while slashes stay as they are.
    EXPECT_EQ (trash::encodePath (juce::String::fromUTF8 ("/home/a b/Caf\xc3\xa9%.mid")),
               "/home/a%20b/Caf%C3%A9%25.mid");
    EXPECT_EQ (trash::encodePath ("/x/y-z_1.~"), "/x/y-z_1.~");
}

TEST (Trash, TheTrashFollowsXdgDataHome)
{
    StoreFolder home;
    EXPECT_EQ (userfolders::trash(), home.root.getChildFile ("data/Trash"));
    ::setenv ("XDG_DATA_HOME", "relative/path", 1);
    EXPECT_EQ (userfolders::trash(), home.root.getChildFile (".local/share/Trash"));
}

TEST (Trash, ATakenNameGetsAFreeOneAndItsOwnRecord)
{
    StoreFolder home;
    // Both rounds use the same name, so only the contents tell which file became "Glass (2).mid".
    for (int i = 0; i < 2; ++i)
    {
        auto file = home.root.getChildFile ("Glass.mid");
        ASSERT_TRUE (file.replaceWithText ("take " + juce::String (i)));
        ASSERT_TRUE (trash::moveToTrash (file));
        EXPECT_FALSE (file.exists());
    }
    EXPECT_EQ (home.trashFiles().getChildFile ("Glass.mid").loadFileAsString(), "take 0");
    EXPECT_EQ (home.trashFiles().getChildFile ("Glass (2).mid").loadFileAsString(), "take 1");
    EXPECT_TRUE (home.trashInfo().getChildFile ("Glass (2).mid.trashinfo").existsAsFile());
}

TEST (Trash, AFailedMoveLeavesTheFileAndNoRecord)
{
    StoreFolder home;
    EXPECT_FALSE (trash::moveToTrash (home.root.getChildFile ("missing.mid")));

    // A plain file where the trash's "files" folder belongs: nothing can be moved there.
    home.trashInfo().createDirectory();
    ASSERT_TRUE (home.trashFiles().replaceWithText ("not a folder"));

    auto file = home.root.getChildFile ("Glass.mid");
    ASSERT_TRUE (file.replaceWithText ("x"));
    EXPECT_FALSE (trash::moveToTrash (file));
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (home.trashInfo().getNumberOfChildFiles (juce::File::findFiles), 0);
}
