// A card dragged out of the real plug-in window onto other programs' windows: the drop
// arrives by the X drag protocol as one file URI, the file is the card's MIDI file, and
// a file manager that copies it by its URI gets the same bytes.

#include "EditorWindowRig.h"
#include "PrivateSettingsRoot.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>

namespace
{
constexpr const char* targetTitle = "Tarovin test drop target";

/** Holds C, E and G on the processor's MIDI input, so the cards have notes to play. */
void holdChord (TarovinProcessor& proc)
{
    proc.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> audio (juce::jmax (1, proc.getTotalNumInputChannels(), proc.getTotalNumOutputChannels()),
                                    256);
    audio.clear();
    juce::MidiBuffer midi;
    for (const int note : { 60, 64, 67 })
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    proc.processBlock (audio, midi);
}

juce::StringArray reportLines (const juce::File& report, const juce::String& prefix)
{
    juce::StringArray found;
    for (const auto& line : juce::StringArray::fromLines (report.loadFileAsString()))
        if (line.startsWith (prefix))
            found.add (line.fromFirstOccurrenceOf (prefix, false, false));
    return found;
}

/** The track name and the note count of a MIDI file, read by python3-mido. */
juce::String readWithMido (const juce::File& file)
{
    juce::ChildProcess python;
    const juce::String script = "import sys, mido\n"
                                "f = mido.MidiFile(sys.argv[1])\n"
                                "name = next((m.name for m in f.tracks[0] if m.type == 'track_name'), '')\n"
                                "notes = sum(1 for m in f.tracks[0] if m.type == 'note_on' and m.velocity > 0)\n"
                                "print(name + '|' + str(notes))\n";
    if (! python.start ({ "python3", "-c", script, file.getFullPathName() }))
        return {};
    const auto out = python.readAllProcessOutput().trim();
    return python.getExitCode() == 0 ? out : juce::String();
}

/** Dragged files go to a private runtime folder of this test's (set once the helper
    runs, whose web engine keeps the real one). */
struct PrivateRuntimeFolder
{
    PrivateRuntimeFolder()
    {
        old = std::getenv ("XDG_RUNTIME_DIR") != nullptr
                  ? std::optional<juce::String> (juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {}))
                  : std::nullopt;
        folder.createDirectory();
        ::setenv ("XDG_RUNTIME_DIR", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~PrivateRuntimeFolder()
    {
        if (old)
            ::setenv ("XDG_RUNTIME_DIR", old->toRawUTF8(), 1);
        else
            ::unsetenv ("XDG_RUNTIME_DIR");
        folder.deleteRecursively();
    }
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("tarovin-drag-test", {}, false);
    std::optional<juce::String> old;
};

void xdotool (const juce::StringArray& args)
{
    juce::StringArray argv ("xdotool");
    argv.addArray (args);
    ASSERT_TRUE (guitest::run (argv)) << argv.joinIntoString (" ");
    guitest::pump (150); // the editor and the helper take the event in
}
} // namespace

TEST (DragOutGui, ACardsDragButtonDropsItsMidiFileOnAnotherWindow)
{
    const auto program = juce::SystemStats::getEnvironmentVariable ("TAROVIN_DROP_TARGET", {});
    ASSERT_TRUE (juce::File (program).existsAsFile()) << "TAROVIN_DROP_TARGET names no program";

    PrivateSettingsRoot settingsRoot;
    EditorWindowRig rig;
    holdChord (rig.proc);
    ASSERT_TRUE (rig.waitForReady());
    PrivateRuntimeFolder runtime;

    const auto area = rig.browser()->getScreenBounds();
    const auto button =
        rig.evaluate ("(function(){const b=document.querySelector('#slots .slot:nth-child(2) .drg');"
                      "const r=b.getBoundingClientRect();return [r.left + r.width / 2, r.top + r.height / 2];})()");
    ASSERT_TRUE (button.isArray()) << button.toString();
    const auto cardName =
        rig.evaluate ("document.querySelector('#slots .slot:nth-child(2) .nm').textContent").toString();
    ASSERT_TRUE (cardName.isNotEmpty());
    // The held chord reaches the page with the next ticks.
    guitest::pump (1000);

    for (const bool fileManager : { false, true })
    {
        SCOPED_TRACE (fileManager ? "a file manager copying by URI" : "a track taking the URI");
        const juce::TemporaryFile reportFile, copyFolder;
        const auto report = reportFile.getFile();
        const auto copies = copyFolder.getFile();
        ASSERT_TRUE (copies.createDirectory().wasOk());

        juce::StringArray argv { program, "--title",  targetTitle,
                                 "--x",   "1400",     "--y",
                                 "200",   "--report", report.getFullPathName() };
        if (fileManager)
            argv.addArray ({ "--copy-to", copies.getFullPathName() });
        guitest::Spawned target (argv);
        unsigned long window = 0;
        ASSERT_TRUE (
            guitest::pumpUntil ([&] { return (window = guitest::findTopLevelWindow (targetTitle)) != 0; }, 10000));
        ASSERT_TRUE (guitest::pumpUntil ([&] { return reportLines (report, "ready").size() > 0; }, 10000));
        guitest::pump (300);
        const auto drop = guitest::windowScreenBounds (window).getCentre();

        const int x = area.getX() + (int) button[0], y = area.getY() + (int) button[1];
        xdotool ({ "mousemove", juce::String (x), juce::String (y) });
        xdotool ({ "mousedown", "1" });
        // Past the button's threshold: the page asks for the drag, the helper begins it.
        for (const int dx : { 2, 5, 9, 14 })
            xdotool ({ "mousemove", juce::String (x + dx), juce::String (y) });
        guitest::pump (500);
        for (int step = 1; step <= 8; ++step)
            xdotool ({ "mousemove",
                       juce::String (x + 14 + (drop.x - x - 14) * step / 8),
                       juce::String (y + (drop.y - y) * step / 8) });
        xdotool ({ "mousemove", juce::String (drop.x + 3), juce::String (drop.y + 3) });
        xdotool ({ "mouseup", "1" });

        ASSERT_TRUE (guitest::pumpUntil ([&] { return reportLines (report, "done").size() > 0; }, 10000))
            << "nothing was dropped: " << report.loadFileAsString()
            << " toast: " << rig.evaluate ("document.getElementById('toast').textContent").toString();

        const auto uris = reportLines (report, "uri ");
        ASSERT_EQ (uris.size(), 1) << report.loadFileAsString();
        EXPECT_EQ (reportLines (report, "actions "), juce::StringArray ("2"))
            << "the drag offers copy (GDK_ACTION_COPY), and only copy";
        ASSERT_TRUE (uris[0].startsWith ("file:///"));
        const juce::File dragged (juce::URL (uris[0]).getLocalFile());
        EXPECT_EQ (dragged.getParentDirectory(), runtime.folder.getChildFile ("Tarovin"));

        juce::MemoryBlock bytes;
        ASSERT_TRUE (dragged.loadFileAsData (bytes));
        EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes.getData(), 4), "MThd");
        const auto midi = readWithMido (dragged);
        EXPECT_TRUE (midi.startsWith ("Tarovin " + cardName + "|")) << midi;
        EXPECT_GT (midi.fromLastOccurrenceOf ("|", false, false).getIntValue(), 0) << midi;

        if (fileManager)
        {
            const auto copied = reportLines (report, "copied ");
            ASSERT_EQ (copied.size(), 1) << report.loadFileAsString();
            juce::MemoryBlock copy;
            ASSERT_TRUE (juce::File (copied[0]).loadFileAsData (copy));
            EXPECT_EQ (copy, bytes);
        }
        // A drag that began is not reported to the page.
        EXPECT_NE (
            rig.evaluate ("document.getElementById('toast').textContent").toString(),
            juce::String (
                "The drag didn't start. Hold the mouse down and move a little further, or use the save button."));
        target.kill();
        copies.deleteRecursively();
    }
}

TEST (DragOutGui, NoDragBeginsWithoutAHeldButtonOrAHelper)
{
    PrivateSettingsRoot settingsRoot;
    EditorWindowRig rig;
    ASSERT_TRUE (rig.waitForReady());
    const juce::TemporaryFile file (".mid");
    ASSERT_TRUE (file.getFile().replaceWithText ("MThd"));

    // A click that is over: the helper has no press to begin a drag from.
    const auto area = rig.browser()->getScreenBounds();
    xdotool ({ "mousemove", juce::String (area.getCentreX()), juce::String (area.getY() + 5), "click", "1" });
    std::optional<bool> began;
    rig.browser()->startFileDrag (file.getFile(), [&] (bool b) { began = b; });
    ASSERT_TRUE (guitest::pumpUntil ([&] { return began.has_value(); }, 5000)) << "the helper never answered";
    EXPECT_FALSE (*began);

    // A helper that dies before it answers: the drag is answered as not begun.
    std::optional<bool> orphan;
    ::kill (rig.browser()->getHelperProcessId(), SIGSTOP);
    rig.browser()->startFileDrag (file.getFile(), [&] (bool b) { orphan = b; });
    ::kill (rig.browser()->getHelperProcessId(), SIGKILL);
    ASSERT_TRUE (guitest::pumpUntil ([&] { return orphan.has_value(); }, 10000));
    EXPECT_FALSE (*orphan);
}
