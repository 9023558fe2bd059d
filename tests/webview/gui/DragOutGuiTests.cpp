// A card dragged out of the real plug-in window onto other programs' windows: the drop
// arrives by the X drag protocol as one file URI, the file is the card's MIDI file, and
// a file manager that copies it by its URI gets the same bytes.

#include "EditorWindowRig.h"
#include "PrivateSettingsRoot.h"
#include "Screenshot.h"
#include "Editor/SaveAndDrag.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <utility>
#include <vector>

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
    // Debian's python3, which python3-mido installs for, even where another comes first on PATH.
    const juce::String python3 = juce::File ("/usr/bin/python3").existsAsFile() ? "/usr/bin/python3" : "python3";
    if (! python.start ({ python3, "-c", script, file.getFullPathName() }))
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

/** Presses on a Drag button at a screen point, drags onto a fresh drop target and lets
    go there; checks that the target got one URI of a file in dragFolder that is a MIDI
    file of the card's (its track named after cardName, with notes). With fileManager the
    target copies the file by its URI, as a file manager does, and gets the same bytes.
    toast gives the page's toast text, when the test can read it. */
void dropOnTarget (juce::Point<int> from,
                   const juce::String& cardName,
                   const juce::File& dragFolder,
                   bool fileManager,
                   const std::function<juce::String()>& toast = {})
{
    const auto program = juce::SystemStats::getEnvironmentVariable ("TAROVIN_DROP_TARGET", {});
    ASSERT_TRUE (juce::File (program).existsAsFile()) << "TAROVIN_DROP_TARGET names no program";
    const auto toastText = [&] { return toast ? toast() : juce::String ("(not readable here)"); };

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
    ASSERT_TRUE (guitest::pumpUntil ([&] { return (window = guitest::findTopLevelWindow (targetTitle)) != 0; }, 10000));
    ASSERT_TRUE (guitest::pumpUntil ([&] { return reportLines (report, "ready").size() > 0; }, 10000));
    guitest::pump (300);
    const auto drop = guitest::windowScreenBounds (window).getCentre();

    const int x = from.x, y = from.y;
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
    // Let go only once the drag is over the target: under load the drag may begin late,
    // and the drop protocol needs motion to reach the target.
    int nudge = 0;
    const bool over = guitest::pumpUntil (
        [&]
        {
            xdotool ({ "mousemove", juce::String (drop.x + 3 + (nudge++ % 2)), juce::String (drop.y + 3) });
            return reportLines (report, "over").size() > 0;
        },
        10000);
    xdotool ({ "mouseup", "1" });
    ASSERT_TRUE (over) << "the drag never reached the target; toast: " << toastText();

    const bool dropped = guitest::pumpUntil ([&] { return reportLines (report, "done").size() > 0; }, 10000);
    if (! dropped)
        guitest::saveScreenshot ({ 0, 0, 1920, 1200 },
                                 guitest::screenshotFolder().getChildFile ("drag-out-failed.png"));
    ASSERT_TRUE (dropped) << "nothing was dropped (the screen is in drag-out-failed.png): " << report.loadFileAsString()
                          << " toast: " << toastText();

    const auto uris = reportLines (report, "uri ");
    ASSERT_EQ (uris.size(), 1) << report.loadFileAsString();
    EXPECT_EQ (reportLines (report, "actions "), juce::StringArray ("2"))
        << "the drag offers copy (GDK_ACTION_COPY), and only copy";
    ASSERT_TRUE (uris[0].startsWith ("file:///"));
    const juce::File dragged (juce::URL (uris[0]).getLocalFile());
    EXPECT_EQ (dragged.getParentDirectory(), dragFolder);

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
    if (toast)
        EXPECT_NE (toast(), juce::String (saving::dragFailedText));
    target.kill();
    copies.deleteRecursively();
}

/** Card 2's Drag button and the card's area, relative to the page, and the card's name. */
struct CardSpot
{
    juce::Point<int> button;
    juce::Rectangle<int> card;
    juce::String name;
};

CardSpot findCardTwo (EditorWindowRig& rig)
{
    CardSpot spot;
    const auto button =
        rig.evaluate ("(function(){const b=document.querySelector('#slots .slot:nth-child(2) .drg');"
                      "const r=b.getBoundingClientRect();return [r.left + r.width / 2, r.top + r.height / 2];})()");
    const auto card = rig.evaluate ("(function(){const c=document.querySelector('#slots .slot:nth-child(2)');"
                                    "const r=c.getBoundingClientRect();return [r.left, r.top, r.width, r.height];})()");
    if (button.isArray() && button.size() == 2)
        spot.button = { (int) button[0], (int) button[1] };
    if (card.isArray() && card.size() == 4)
        spot.card = { (int) card[0], (int) card[1], (int) card[2], (int) card[3] };
    spot.name = rig.evaluate ("document.querySelector('#slots .slot:nth-child(2) .nm').textContent").toString();
    return spot;
}
} // namespace

TEST (DragOutGui, ACardsDragButtonDropsItsMidiFileOnAnotherWindow)
{
    PrivateSettingsRoot settingsRoot;
    EditorWindowRig rig;
    holdChord (rig.proc);
    ASSERT_TRUE (rig.waitForReady());
    PrivateRuntimeFolder runtime;

    const auto area = rig.browser()->getScreenBounds();
    const auto spot = findCardTwo (rig);
    ASSERT_FALSE (spot.button.isOrigin());
    ASSERT_TRUE (spot.name.isNotEmpty());
    // The held chord reaches the page with the next ticks.
    guitest::pump (1000);

    for (const bool fileManager : { false, true })
    {
        SCOPED_TRACE (fileManager ? "a file manager copying by URI" : "a track taking the URI");
        dropOnTarget (area.getPosition() + spot.button,
                      spot.name,
                      runtime.folder.getChildFile ("Tarovin"),
                      fileManager,
                      [&] { return rig.evaluate ("document.getElementById('toast').textContent").toString(); });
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

namespace
{
/** A private home for one program run: its own settings (JUCE's standalone keeps its own
    in ~/.config), cache and runtime folder, which the program and its helper get in their
    environment; this process's environment is put back at once. */
struct PrivateHome
{
    PrivateHome()
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("tarovin-drag-home-XXXXXX")
                           .getFullPathName()
                           .toStdString();
        if (::mkdtemp (pattern.data()) != nullptr)
            root = juce::File (pattern);
        runtime = root.getChildFile ("run");
        ::mkdir (runtime.getFullPathName().toRawUTF8(), 0700);
    }
    ~PrivateHome() { root.deleteRecursively(); }

    /** Starts argv with this home, and the helper found beside the program, not through the tests' override. */
    std::unique_ptr<guitest::Spawned> spawn (const juce::StringArray& argv) const
    {
        const std::pair<const char*, juce::String> variables[] = {
            { "HOME", root.getFullPathName() },
            { "XDG_RUNTIME_DIR", runtime.getFullPathName() },
            { "XDG_CONFIG_HOME", {} },
            { "XDG_CACHE_HOME", {} },
            { "XDG_DATA_HOME", {} },
            { "TAROVIN_WEBVIEW_HELPER", {} },
        };
        std::vector<std::optional<std::string>> old;
        for (const auto& [name, value] : variables)
        {
            old.push_back (std::getenv (name) != nullptr ? std::optional<std::string> (std::getenv (name))
                                                         : std::nullopt);
            if (value.isEmpty())
                ::unsetenv (name);
            else
                ::setenv (name, value.toRawUTF8(), 1);
        }
        auto spawned = std::make_unique<guitest::Spawned> (argv);
        for (size_t i = 0; i < old.size(); ++i)
            if (old[i])
                ::setenv (variables[i].first, old[i]->c_str(), 1);
            else
                ::unsetenv (variables[i].first);
        return spawned;
    }

    juce::File root, runtime;
};

constexpr const char* helperName = "tarovin-webview-helper";

int helperBelow (int pid)
{
    for (auto child : guitest::childProcesses (pid))
        if (guitest::executableOf (child).endsWith (juce::String ("/") + helperName))
            return child;
    return -1;
}
} // namespace

// The same drop from the programs a musician runs: the built standalone app and a JUCE
// host that opens the built VST3's or LV2's editor. Both start from one saved state (the cards and
// their typed chord progression), so card 2 stands where it stood in this process's own
// window and its file carries the same name.
TEST (DragOutGui, ACardDropsFromTheStandaloneAndFromAHostsVst3AndLv2Windows)
{
    const auto standalone = juce::SystemStats::getEnvironmentVariable ("TAROVIN_STANDALONE", {});
    const auto host = juce::SystemStats::getEnvironmentVariable ("TAROVIN_EDITOR_HOST", {});
    const auto vst3 = juce::SystemStats::getEnvironmentVariable ("TAROVIN_VST3", {});
    const auto lv2 = juce::SystemStats::getEnvironmentVariable ("TAROVIN_LV2", {});
    const auto lv2Uri = juce::SystemStats::getEnvironmentVariable ("TAROVIN_LV2_URI", {});
    ASSERT_TRUE (juce::File (standalone).existsAsFile()) << "TAROVIN_STANDALONE names no app";
    ASSERT_TRUE (juce::File (host).existsAsFile()) << "TAROVIN_EDITOR_HOST names no host";
    ASSERT_TRUE (juce::File (vst3).isDirectory()) << "TAROVIN_VST3 names no bundle";
    ASSERT_TRUE (juce::File (lv2).isDirectory() && lv2Uri.isNotEmpty()) << "TAROVIN_LV2(_URI) name no bundle";

    // The state and card 2's place, from a window of this process's own: the cards follow
    // the typed progression, so no held chord is needed where none can be held.
    juce::MemoryBlock state;
    CardSpot spot;
    juce::Rectangle<int> pageSize;
    int cardColours = 0;
    {
        PrivateSettingsRoot settingsRoot;
        EditorWindowRig rig;
        ASSERT_TRUE (rig.waitForReady());
        rig.evaluate ("document.getElementById('srcProg').click(); 1");
        ASSERT_TRUE (guitest::pumpUntil ([&] { return rig.proc.pageState().contains ("\"src\":\"prog\""); }, 10000))
            << "the page never sent its state with the progression";
        spot = findCardTwo (rig);
        pageSize = rig.browser()->getLocalBounds();
        // The card as drawn here: its text and mini roll bring many colours, the page's
        // first frames (its panels without their content) few.
        ASSERT_TRUE (guitest::pumpUntil (
            [&]
            {
                cardColours = guitest::distinctColoursOnScreen (spot.card + rig.browser()->getScreenPosition());
                return cardColours > 40;
            },
            10000))
            << cardColours;
        rig.proc.getStateInformation (state);
    }
    ASSERT_FALSE (spot.button.isOrigin());
    ASSERT_TRUE (spot.name.isNotEmpty());

    const struct
    {
        const char* what;
        juce::StringArray hostArgs; // none for the standalone
        const char* title;
        juce::File helper; // the one that ships with the program or bundle
    } programs[] = {
        { "the standalone app", {}, "Tarovin Instrument", juce::File (standalone).getSiblingFile (helperName) },
        { "the VST3 in a JUCE host",
          { host, vst3 },
          "Tarovin VST3 host",
          juce::File (vst3).getChildFile ("Contents/x86_64-linux").getChildFile (helperName) },
        { "the LV2 in a JUCE host",
          { host, lv2, "--lv2-uri", lv2Uri },
          "Tarovin LV2 host",
          juce::File (lv2).getChildFile (helperName) },
    };
    for (const auto& program : programs)
    {
        SCOPED_TRACE (program.what);
        PrivateHome home;
        ASSERT_TRUE (home.runtime.isDirectory());
        juce::StringArray argv;
        if (program.hostArgs.isEmpty())
        {
            // Where and how JUCE's standalone keeps its plug-in's state.
            juce::PropertiesFile settings (home.root.getChildFile (".config/Tarovin Instrument.settings"), {});
            settings.setValue ("filterState", state.toBase64Encoding());
            ASSERT_TRUE (settings.saveIfNeeded());
            argv.add (standalone);
        }
        else
        {
            const auto stateFile = home.root.getChildFile ("state.bin");
            ASSERT_TRUE (stateFile.replaceWithData (state.getData(), state.getSize()));
            argv = program.hostArgs;
            argv.addArray ({ "--state", stateFile.getFullPathName(), "--title", program.title });
        }
        const auto app = home.spawn (argv);
        ASSERT_GT (app->pid(), 0);

        // Its window, its helper, the helper's page inside the window, and card 2 drawn there.
        unsigned long window = 0, page = 0;
        int helper = -1;
        juce::Rectangle<int> pageArea;
        const bool drawn = guitest::pumpUntil (
            [&]
            {
                window = guitest::findTopLevelWindow (program.title);
                helper = helperBelow (app->pid());
                page = helper > 0 ? guitest::findWindowOfProcess (window, helper) : 0;
                pageArea = guitest::windowScreenBounds (page);
                return page != 0 && pageArea.getWidth() > 0
                       && guitest::distinctColoursOnScreen (spot.card + pageArea.getPosition()) * 2 >= cardColours;
            },
            60000);
        ASSERT_TRUE (drawn) << "window " << window << ", page window " << page << ", page at " << pageArea.toString();
        EXPECT_EQ (guitest::executableOf (helper), program.helper.getFullPathName());
        // The drop target goes to the right of the window; without a window manager a
        // window stays where it is put.
        if (pageArea.getRight() > 1380)
        {
            ASSERT_TRUE (guitest::run ({ "xdotool", "windowmove", juce::String ((juce::int64) window), "0", "0" }));
            ASSERT_TRUE (guitest::pumpUntil (
                [&] { return (pageArea = guitest::windowScreenBounds (page)).getRight() <= 1380; }, 10000))
                << pageArea.toString();
        }
        ASSERT_EQ (pageArea.getWidth(), pageSize.getWidth());
        ASSERT_EQ (pageArea.getHeight(), pageSize.getHeight());

        for (const bool fileManager : { false, true })
        {
            SCOPED_TRACE (fileManager ? "a file manager copying by URI" : "a track taking the URI");
            dropOnTarget (
                pageArea.getPosition() + spot.button, spot.name, home.runtime.getChildFile ("Tarovin"), fileManager);
        }

        guitest::askWindowToClose (window);
        if (! app->waitForExit (15000))
            app->kill();
    }
}
