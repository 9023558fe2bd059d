/*
 * Compares the filenames functions with exact expected results, from the name a page sends to the
 * file it becomes. A value first goes through plainName, which gives one path component or the
 * fallback, and that result is handed to childOf, which must accept it. The numbering of taken
 * names is tested apart, with a callback in place of a real folder.
 */
#include "Stores/FileNames.h"

#include <gtest/gtest.h>

namespace
{
juce::String utf8 (const char* s) { return juce::String::fromUTF8 (s); }
} // namespace

TEST (FileNames, PageNamesBecomeOnePlainComponent)
{
    const juce::String longStem = juce::String::repeatedString ("a", 300);
    const juce::String emoji = utf8 ("\xf0\x9f\x8e\xb9"); // four bytes of UTF-8
    // Cleaning can leave more to clean: "../../x.mid" without its separators is "....x.mid", and
    // the leading dots then go too. The fallback is used when nothing is left or the value is not
    // a string. Some literals are split because a hex escape would take a following "d" or "b" as
    // one more digit.
    const struct
    {
        const char* what;
        juce::var name;
        juce::String plain;
    } cases[] = {
        { "ordinary", "Glass Steps - Arp.mid", "Glass Steps - Arp.mid" },
        { "home", "~", "fallback" },
        { "another user's home", "~root", "root" },
        { "parent", "..", "fallback" },
        { "this folder", ".", "fallback" },
        { "empty", "", "fallback" },
        { "only spaces", "   ", "fallback" },
        { "path upward", "../../x.mid", "x.mid" },
        { "absolute path", "/etc/passwd", "etcpasswd" },
        { "hidden file", ".bashrc", "bashrc" },
        { "a letter beyond ASCII first", utf8 ("\xc3\x82ngela.mid"), utf8 ("\xc3\x82ngela.mid") },
        { "a no-break space first", utf8 ("\xc2\xa0~x.mid"), "x.mid" },
        { "separators and legal-name characters", "A/B\\C:D?*", "ABCD" },
        { "control characters",
          juce::var (juce::String ("a\nb\tc\x7f"
                                   "d.mid")),
          "abcd.mid" },
        { "shell text stays plain text", "$(touch x) 'q' `y`.mid", "$(touch x) 'q' `y`.mid" },
        { "a number", juce::var (5), "fallback" },
        { "an object", juce::var (new juce::DynamicObject()), "fallback" },
        { "an array", juce::var (juce::Array<juce::var> { 1, 2 }), "fallback" },
        { "nothing", juce::var(), "fallback" },
        { "too long, the extension kept", longStem + ".mid", juce::String::repeatedString ("a", 196) + ".mid" },
        { "too long, no extension", longStem, juce::String::repeatedString ("a", 200) },
        { "too long in multi-byte characters, cut between them",
          juce::String::repeatedString (emoji, 60) + ".mid",
          juce::String::repeatedString (emoji, 49) + ".mid" },
        { "a lone surrogate half", juce::var (juce::String::charToString (0xd800) + "x.mid"), "x.mid" },
        { "the replacement character of broken UTF-8 is kept",
          juce::var (utf8 ("a\xef\xbf\xbd"
                           "b.mid")),
          utf8 ("a\xef\xbf\xbd"
                "b.mid") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto plain = filenames::plainName (c.name, "fallback");
        EXPECT_EQ (plain, c.plain);
        // The cap counts UTF-8 bytes, not characters: 49 four-byte characters and ".mid" make 196
        // + 4 = 200 bytes.
        EXPECT_LE (plain.getNumBytesAsUTF8(), (size_t) filenames::maxNameBytes);
        EXPECT_TRUE (plain.isEmpty() || filenames::childOf (juce::File ("/tmp/chosen"), plain) != juce::File());
    }
}

TEST (FileNames, ChildrenStayDirectlyInsideTheirFolder)
{
    const juce::File folder ("/tmp/chosen");
    EXPECT_EQ (filenames::childOf (folder, "Set 1"), juce::File ("/tmp/chosen/Set 1"));
    EXPECT_EQ (filenames::childOf (folder, "a b.mid").getParentDirectory(), folder);
    // An empty File is how childOf refuses a name. "a\b" is refused too, although POSIX allows a
    // backslash inside a file name.
    for (const char* name : { "~", "~root", "..", ".", "", "a/b", "../x", "a\\b" })
        EXPECT_EQ (filenames::childOf (folder, name), juce::File()) << name;
    EXPECT_EQ (filenames::childOf (juce::File(), "a.mid"), juce::File());
}

TEST (FileNames, TakenNamesAreNumbered)
{
    juce::StringArray taken { "Idea.mid", "Idea (2).mid", "Set" };
    const auto isTaken = [&] (const juce::String& n) { return taken.contains (n); };
    EXPECT_EQ (filenames::numbered ("Other.mid", isTaken), "Other.mid");
    // Counting starts at 2 and goes on until the callback reports a free name; the number goes
    // before the extension, if there is one.
    EXPECT_EQ (filenames::numbered ("Idea.mid", isTaken), "Idea (3).mid");
    EXPECT_EQ (filenames::numbered ("Set", isTaken), "Set (2)");
}
