/*
 * Sends the look store the messages a page would send and checks its answers and the two settings
 * files it keeps, one for the product's own look and one shared between products. A "save" goes to
 * disk and a "load" is answered through the emitter, so most tests save and then read back. The
 * file paths follow the environment, so a StoreFolder has to be made before a path is asked for or
 * a message is handled.
 */
#include "Stores/LooksStore.h"

#include "StoreFolder.h"

#include <gtest/gtest.h>

using duskvane::looks::Store;

namespace
{
struct Answers
{
    juce::Array<juce::var> got;
    Store::Emitter emitter()
    {
        // The lambda holds a pointer to this object, so an Answers must be declared before the
        // Store that uses it and must not move.
        return [this] (const juce::var& v) { got.add (v); };
    }
};

juce::var message (std::initializer_list<std::pair<const char*, juce::var>> fields)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [k, v] : fields)
        o->setProperty (k, v);
    // The var takes a counted reference to the object, which frees it with the last copy.
    return juce::var (o);
}

std::string bytesOf (const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData (m);
    return m.toString().toStdString();
}

juce::File ownFile() { return Store::file ("Tarovin"); }
juce::File sharedFile() { return Store::file ("Shared"); }
} // namespace

TEST (LooksStore, FilesSitBesideTheProductsSettingsUnderTheMakersRoot)
{
    StoreFolder home;
    EXPECT_EQ (ownFile(), home.root.getChildFile ("config/Duskvane/Tarovin/Look.settings"));
    EXPECT_EQ (sharedFile(), home.root.getChildFile ("config/Duskvane/Shared/Look.settings"));
}

TEST (LooksStore, AFirstLoadWithNoFilesAnswersEmpty)
{
    StoreFolder home;
    Answers page;
    Store store ("Tarovin", page.emitter());
    store.handle (message ({ { "type", "load" }, { "plugin", "Tarovin" } }));
    ASSERT_EQ (page.got.size(), 1);
    // The "plugin" field of the answer is the product's own chosen look, not the product name sent
    // in the request, so it is empty here.
    EXPECT_EQ (juce::JSON::toString (page.got[0], true),
               R"({"type": "state", "plugin": "", "shared": "", "sharedOn": false})");
}

TEST (LooksStore, FilesAreWrittenByteForByte)
{
    StoreFolder home;
    Store store ("Tarovin");
    store.handle (message ({ { "type", "save" },
                             { "plugin", "x" },
                             { "shared", "dark-glass" },
                             { "sharedOn", true },
                             { "sharedChanged", true } }));
    // Line ends are part of the format: CRLF after the declaration, after the empty line and at
    // the end. Only the shared file carries an "on" attribute.
    EXPECT_EQ (bytesOf (ownFile()), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<DuskvaneLook look=\"x\"/>\r\n");
    EXPECT_EQ (bytesOf (sharedFile()),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<DuskvaneLook look=\"dark-glass\" on=\"1\"/>\r\n");
}

TEST (LooksStore, SharedChangedFalseWritesOnlyTheOwnFile)
{
    StoreFolder home;
    Store store ("Tarovin");
    ASSERT_TRUE (Store::write (sharedFile(), { { "look", "console" }, { "on", "1" } }));
    // The shared fields sent here differ from the file on purpose; with sharedChanged false they
    // must be ignored, so "console" stays and stays on.
    store.handle (message ({ { "type", "save" },
                             { "plugin", "spatial" },
                             { "shared", "dark-glass" },
                             { "sharedOn", false },
                             { "sharedChanged", false } }));
    EXPECT_EQ (store.load().own, "spatial");
    EXPECT_EQ (store.load().shared, "console");
    EXPECT_TRUE (store.load().sharedOn);
}

TEST (LooksStore, AnUnchangedSharedChoiceLeavesTheSharedFileUntouched)
{
    StoreFolder home;
    Store store ("Tarovin");
    ASSERT_TRUE (Store::write (sharedFile(), { { "look", "console" }, { "on", "1" } }));
    // Months count from 0, so this is 1 January 2020. Even a rewrite with the same bytes would
    // move the time forward, which comparing contents could not show.
    const auto old = juce::Time (2020, 0, 1, 0, 0);
    ASSERT_TRUE (sharedFile().setLastModificationTime (old));
    store.handle (message ({ { "type", "save" },
                             { "plugin", "a" },
                             { "shared", "console" },
                             { "sharedOn", true },
                             { "sharedChanged", true } }));
    EXPECT_EQ (sharedFile().getLastModificationTime(), old);
}

TEST (LooksStore, ASaveThatSaysNothingOfTheSharedLookNeverSwitchesItOff)
{
    StoreFolder home;
    Store store ("Tarovin");
    ASSERT_TRUE (Store::write (sharedFile(), { { "look", "console" }, { "on", "1" } }));
    // A field that is not there must not be read as an empty look or as false, or a page that
    // knows only its own look would reset the choice for other products.
    store.handle (message ({ { "type", "save" }, { "plugin", "a" } }));
    EXPECT_EQ (store.load().shared, "console");
    EXPECT_TRUE (store.load().sharedOn);
    EXPECT_EQ (store.load().own, "a");
}

TEST (LooksStore, AnyRootElementIsReadAndOversizedOrBrokenFilesReadEmpty)
{
    StoreFolder home;
    sharedFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (sharedFile().replaceWithText (R"(<OtherLook look="console" on="1"/>)"));
    EXPECT_EQ (Store::read (sharedFile(), "look"), "console");

    // The element is complete and trailing spaces are legal XML, so only the file's size can make
    // this read come back empty.
    ASSERT_TRUE (
        sharedFile().replaceWithText ("<DuskvaneLook look=\"console\"/>" + juce::String::repeatedString (" ", 70000)));
    EXPECT_EQ (Store::read (sharedFile(), "look"), "");
    ASSERT_TRUE (sharedFile().replaceWithText ("<DuskvaneLook look="));
    EXPECT_EQ (Store::read (sharedFile(), "look"), "");
    // A folder under the file's name has no text to read, and that too has to give an empty value.
    sharedFile().deleteFile();
    sharedFile().createDirectory();
    EXPECT_EQ (Store::read (sharedFile(), "look"), "");
}

TEST (LooksStore, IdsWithMarkupCharactersRoundTrip)
{
    StoreFolder home;
    Store store ("Tarovin");
    // There is no sharedChanged field here, yet the shared look is written: only an explicit false
    // holds it back.
    store.handle (
        message ({ { "type", "save" }, { "plugin", "a&b\"<c>" }, { "shared", "s&\"" }, { "sharedOn", true } }));
    EXPECT_EQ (store.load().own, "a&b\"<c>");
    EXPECT_EQ (store.load().shared, "s&\"");
}

TEST (LooksStore, BadFieldsFromThePage)
{
    StoreFolder home;
    Answers page;
    Store store ("Tarovin", page.emitter());
    // Types are not converted: the number 42 gives an empty own look, and the string "1" does not
    // count as true.
    store.handle (message ({ { "type", "save" }, { "plugin", 42 }, { "shared", "ok" }, { "sharedOn", "1" } }));
    EXPECT_EQ (store.load().own, "");
    EXPECT_EQ (store.load().shared, "ok");
    EXPECT_FALSE (store.load().sharedOn);

    // A bad own look is stored as empty, whereas a bad shared look is dropped and the earlier "ok"
    // stays. Here 65 characters are too many, and a line break is not allowed.
    store.handle (message ({ { "type", "save" },
                             { "plugin", juce::String::repeatedString ("x", 65) },
                             { "shared", "a\nb" },
                             { "sharedOn", true } }));
    EXPECT_EQ (store.load().own, "");
    EXPECT_EQ (store.load().shared, "ok");

    const auto answers = page.got.size();
    // The type is matched with its case, and a bare string is not a message, so neither gets an
    // answer.
    store.handle (message ({ { "type", "Load" } }));
    store.handle (juce::var ("load"));
    EXPECT_EQ (page.got.size(), answers);
}

TEST (LooksStore, TwoEditorsShareOneHome)
{
    StoreFolder home;
    Answers first, second;
    Store a ("Tarovin", first.emitter()), b ("Tarovin", second.emitter());
    a.handle (message ({ { "type", "save" },
                         { "plugin", "spatial" },
                         { "shared", "dark-glass" },
                         { "sharedOn", true },
                         { "sharedChanged", true } }));
    // The second store was built before the first one saved, so its answer must come from the
    // files as they are now, not from values read at construction.
    b.handle (message ({ { "type", "load" } }));
    ASSERT_EQ (second.got.size(), 1);
    EXPECT_EQ (second.got[0]["shared"].toString(), "dark-glass");
    EXPECT_TRUE (static_cast<bool> (second.got[0]["sharedOn"]));
}
