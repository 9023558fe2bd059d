// Loads the built VST3 of Tarovin Instrument the way a host does and opens its editor
// in a window under a private Xvfb: the editor must start the helper that ships inside
// the bundle, the page must draw, and closing the editor must end every helper process.
// The page's update check meanwhile hangs on a feed that never finishes answering:
// unloading the plug-in must still leave no thread of the update service behind.
//
//   tarovin_plugin_editor_check <path to Tarovin Instrument.vst3>

#include "GuiSupport.h"
#include "LoopbackServer.h"
#include "XvfbSession.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cstdio>

namespace
{
int fail (const char* what)
{
    std::fprintf (stderr, "plug-in editor check: %s\n", what);
    return 1;
}

int findHelperOf (int hostPid)
{
    for (auto child : guitest::childProcesses (hostPid))
        if (guitest::executableOf (child).endsWith ("/tarovin-webview-helper"))
            return child;
    return -1;
}

/** Threads of this process whose name is one of the update service's. */
int updateThreads()
{
    int n = 0;
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        const auto name = task.getChildFile ("comm").loadFileAsString().trim();
        n += (name == "Duskvane update" || name == "Duskvane cancel") ? 1 : 0;
    }
    return n;
}

int check (const juce::File& bundle)
{
    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());

    juce::OwnedArray<juce::PluginDescription> found;
    formats.getFormat (0)->findAllTypesForFile (found, bundle.getFullPathName());
    if (found.isEmpty())
        return fail ("the bundle holds no plug-in");

    juce::String error;
    auto plugin = formats.createPluginInstance (*found[0], 44100.0, 512, error);
    if (plugin == nullptr)
        return fail (error.toRawUTF8());
    plugin->prepareToPlay (44100.0, 512);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    if (editor == nullptr)
        return fail ("no editor");

    auto window = std::make_unique<juce::DocumentWindow> ("host", juce::Colours::black, 0);
    window->setUsingNativeTitleBar (true);
    window->setContentNonOwned (editor.get(), true);
    window->setTopLeftPosition (30, 30);
    window->setVisible (true);

    const int self = (int) getpid();
    int helper = -1;
    bool pageProcess = false, drawn = false;
    guitest::pumpUntil (
        [&]
        {
            helper = findHelperOf (self);
            const auto below = helper > 0 ? guitest::childProcesses (helper) : std::vector<int>();
            pageProcess = std::any_of (below.begin(),
                                       below.end(),
                                       [] (int p) { return guitest::executableOf (p).endsWith ("/WebKitWebProcess"); });
            const auto area = editor->getScreenBounds();
            drawn = pageProcess && guitest::distinctColoursOnScreen (area) > 8;
            return drawn;
        },
        30000);

    if (helper <= 0)
        return fail ("the editor started no helper");
    const auto expected = bundle.getChildFile ("Contents/x86_64-linux/tarovin-webview-helper").getFullPathName();
    if (guitest::executableOf (helper) != expected)
        return fail (("the helper is not the one in the bundle: " + guitest::executableOf (helper)).toRawUTF8());
    if (! pageProcess)
        return fail ("the helper started no page process");
    if (! drawn)
        return fail ("the editor stays blank");
    if (! guitest::pumpUntil ([] { return updateThreads() > 0; }, 10000))
        return fail ("the page started no update check");

    auto processes = guitest::childProcesses (helper);
    processes.push_back (helper);

    window = nullptr;
    editor = nullptr;
    plugin = nullptr;
    if (! guitest::allGone (processes, 5000))
        return fail ("a helper process outlived the editor");
    if (! guitest::pumpUntil ([] { return updateThreads() == 0; }, 10000))
        return fail ("an update thread outlived the plug-in");

    std::printf ("plug-in editor check: the editor showed the page through %s and left nothing behind\n",
                 expected.toRawUTF8());
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
        return fail ("usage: tarovin_plugin_editor_check <bundle.vst3>");

    XvfbSession x;
    if (! x.isRunning())
        return fail (x.failure().c_str());

    // The feed answers with headers and then silence, so the check is still reading
    // when the plug-in goes; the state file stays out of the user's own.
    const juce::TemporaryFile feedFolder;
    feedFolder.getFile().createDirectory();
    updatetest::LoopbackServer server (feedFolder.getFile());
    if (! server.isRunning())
        return fail ("the loopback feed server did not start (python3 is needed)");
    ::setenv ("DUSKVANE_UPDATE_URL", server.url ("/slow").toRawUTF8(), 1);
    ::setenv (
        "DUSKVANE_UPDATE_STATE", feedFolder.getFile().getChildFile ("state.json").getFullPathName().toRawUTF8(), 1);

    int result = 1;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = check (juce::File (juce::String::fromUTF8 (argv[1])));
    }
    feedFolder.getFile().deleteRecursively();
    return result;
}
