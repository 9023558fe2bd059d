// The idea actions in the real plug-in window under Xvfb: New ideas fills eight drawn
// cards, a heart survives Undo, and a card's save button writes its file through the
// editor's save dialog (answered here by the test).

#include "EditorWindowRig.h"
#include "Editor/SaveAndDrag.h"
#include "PrivateSettingsRoot.h"

#include <gtest/gtest.h>

namespace
{
constexpr const char* cardNames =
    "JSON.stringify([...document.querySelectorAll('#slots .slot .nm')].map(e=>e.textContent))";
constexpr const char* hearts =
    "JSON.stringify([...document.querySelectorAll('#slots .slot .hrt')].map(e=>e.getAttribute('aria-pressed')))";
// Cards whose mini roll has drawn pixels.
constexpr const char* drawnCards =
    "[...document.querySelectorAll('#slots .slot canvas.mini')].filter(c=>{if(!c.width||!c.height)return false;"
    "const d=c.getContext('2d').getImageData(0,0,c.width,c.height).data;"
    "for(let i=3;i<d.length;i+=4)if(d[i])return true;return false;}).length";

juce::StringArray parsed (const juce::var& json)
{
    juce::StringArray out;
    const auto list = juce::JSON::parse (json.toString());
    if (const auto* items = list.getArray())
        for (const auto& v : *items)
            out.add (v.toString());
    return out;
}
} // namespace

TEST (ActionsGui, NewIdeasHeartsUndoAndSave)
{
    PrivateSettingsRoot settingsRoot;
    EditorWindowRig rig;
    ASSERT_TRUE (rig.waitForReady());
    rig.proc.chordNotes[0] = (1ull << 48) | (1ull << 52) | (1ull << 55); // C major held
    ASSERT_TRUE (guitest::pumpUntil ([&] { return parsed (rig.evaluate (cardNames)).size() == 8; }, 10000));

    const auto first = parsed (rig.evaluate (cardNames));
    rig.evaluate ("document.getElementById('newIdeas').click(); 1");
    ASSERT_TRUE (guitest::pumpUntil ([&] { return parsed (rig.evaluate (cardNames)) != first; }, 10000));
    const auto made = parsed (rig.evaluate (cardNames));
    EXPECT_FALSE (made.contains ("—"));
    EXPECT_TRUE (guitest::pumpUntil ([&] { return (int) rig.evaluate (drawnCards) == 8; }, 10000))
        << (int) rig.evaluate (drawnCards) << " cards drawn";

    // Card 2 hearted after New ideas stays through Undo; the others come back.
    rig.evaluate ("document.querySelector('#slots .slot:nth-child(2) .hrt').click(); 1");
    rig.evaluate ("document.getElementById('undo').click(); 1");
    auto expected = first;
    expected.set (1, made[1]);
    EXPECT_EQ (parsed (rig.evaluate (cardNames)), expected);
    EXPECT_EQ (parsed (rig.evaluate (hearts))[1], "true");
    EXPECT_TRUE ((bool) rig.evaluate ("document.getElementById('undo').disabled"));

    // Save: the dialog is answered with a file of the test's.
    const auto dir = juce::File::createTempFile ("tarovin-gui-save");
    dir.createDirectory();
    juce::File offered;
    saving::Dialogs dialogs;
    dialogs.choose = [&] (const saving::ChooserRequest& request, auto chosen)
    {
        offered = request.start;
        chosen (dir.getChildFile (request.start.getFileName()));
    };
    dialogs.reveal = [] (const juce::File&) {};
    rig.editor->setDialogs (dialogs);
    rig.evaluate ("document.querySelector('#slots .slot:nth-child(1) .sv').click(); 1");
    ASSERT_TRUE (guitest::pumpUntil ([&] { return offered != juce::File(); }, 5000));
    EXPECT_TRUE (offered.getFileName().startsWith ("Tarovin_1_" + first[0].replace (" ", "-") + "_"))
        << offered.getFileName();
    const auto saved = dir.getChildFile (offered.getFileName());
    ASSERT_TRUE (guitest::pumpUntil ([&] { return saved.existsAsFile(); }, 5000));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (saved.loadFileAsData (bytes));
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), 4), "MThd");
    EXPECT_GT (bytes.getSize(), 60u);
    EXPECT_TRUE (guitest::pumpUntil (
        [&] {
            return rig.evaluate ("document.getElementById('toast').textContent").toString()
                   == "Saved " + saved.getFileName();
        },
        5000));
    dir.deleteRecursively();
}
