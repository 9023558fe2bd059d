// A small JUCE host that loads a built VST3 or LV2 and keeps its editor open in a window, as
// a host's plug-in window would, until that window is closed. It runs audio blocks on a
// timer (a host with its transport stopped) and can restore a saved state first. The
// window tests drive it from outside: they find its window, drag out of it and close it.
//
//   tarovin_editor_host <bundle.vst3 | bundle.lv2> [--lv2-uri URI] [--state FILE] [--title TITLE]
//
// With --lv2-uri the bundle is an LV2 bundle and the plug-in the one of that URI.
//
// It prints "ready" on its standard output once the editor's window is shown.

#include "XvfbSession.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>

namespace
{
int fail (const juce::String& what)
{
    std::fprintf (stderr, "editor host: %s\n", what.toRawUTF8());
    return 1;
}

struct HostWindow : juce::DocumentWindow
{
    using juce::DocumentWindow::DocumentWindow;
    void closeButtonPressed() override { juce::MessageManager::getInstance()->stopDispatchLoop(); }
};

struct BlockTimer : juce::Timer
{
    explicit BlockTimer (juce::AudioPluginInstance& p)
        : plugin (p)
    {
        buffer.setSize (juce::jmax (1, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), 512);
    }
    void timerCallback() override
    {
        buffer.clear();
        midi.clear();
        plugin.processBlock (buffer, midi);
    }
    juce::AudioPluginInstance& plugin;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

/** Hands the plug-in its own state (as its processor writes it) the way a host restores
    a project. JUCE's VST3 host keeps the component's state inside an XML of its own, its
    LV2 host the plug-in's state properties as Turtle text; the plug-in's current one is
    taken and its state part replaced. */
bool restore (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& processorState)
{
    juce::MemoryBlock wrapped;
    plugin.getStateInformation (wrapped);
    if (plugin.getPluginDescription().pluginFormatName == "LV2")
    {
        // The JUCE plug-in's one property, "<uri>:StateString", holds JUCE's Base64 text,
        // which has no quote or backslash in it.
        auto text = wrapped.toString();
        const auto at = text.indexOf ("StateString");
        const auto open = at >= 0 ? text.indexOfChar (at, '"') : -1;
        const auto close = open >= 0 ? text.indexOfChar (open + 1, '"') : -1;
        if (close < 0)
            return false;
        text = text.replaceSection (open + 1, close - open - 1, processorState.toBase64Encoding());
        plugin.setStateInformation (text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
        return true;
    }
    auto xml = juce::AudioProcessor::getXmlFromBinary (wrapped.getData(), (int) wrapped.getSize());
    auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
    if (component == nullptr)
        return false;
    component->deleteAllTextElements();
    component->addTextElement (processorState.toBase64Encoding());
    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary (*xml, out);
    plugin.setStateInformation (out.getData(), (int) out.getSize());
    return true;
}

int host (const juce::File& bundle, const juce::String& lv2Uri, const juce::File& state, const juce::String& title)
{
    juce::AudioPluginFormatManager formats;
    juce::OwnedArray<juce::PluginDescription> found;
    if (lv2Uri.isEmpty())
    {
        formats.addFormat (new juce::VST3PluginFormat());
        formats.getFormat (0)->findAllTypesForFile (found, bundle.getFullPathName());
    }
    else
    {
        // LV2 plug-ins are found by URI once their bundle's folder has been scanned.
        formats.addFormat (new juce::LV2PluginFormat());
        formats.getFormat (0)->searchPathsForPlugins (
            juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
        formats.getFormat (0)->findAllTypesForFile (found, lv2Uri);
    }
    if (found.isEmpty())
        return fail ("the bundle holds no plug-in");

    juce::String error;
    auto plugin = formats.createPluginInstance (*found[0], 48000.0, 512, error);
    if (plugin == nullptr)
        return fail (error);
    if (state != juce::File())
    {
        juce::MemoryBlock bytes;
        if (! state.loadFileAsData (bytes) || bytes.isEmpty())
            return fail ("no state in " + state.getFullPathName());
        if (! restore (*plugin, bytes))
            return fail ("the plug-in's state could not be handed in");
    }
    plugin->prepareToPlay (48000.0, 512);
    BlockTimer blocks (*plugin);
    blocks.startTimer (10);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    if (editor == nullptr)
        return fail ("no editor");
    auto window = std::make_unique<HostWindow> (title, juce::Colours::black, juce::DocumentWindow::closeButton);
    window->setUsingNativeTitleBar (true);
    window->setContentNonOwned (editor.get(), true);
    window->setTopLeftPosition (20, 20);
    window->setVisible (true);
    std::printf ("ready\n");
    std::fflush (stdout);

    juce::MessageManager::getInstance()->runDispatchLoop();

    blocks.stopTimer();
    window = nullptr;
    editor = nullptr;
    plugin->releaseResources();
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
        return fail ("usage: tarovin_editor_host <bundle> [--lv2-uri URI] [--state FILE] [--title TITLE]");
    juce::File state;
    juce::String title = "Tarovin host", lv2Uri;
    for (int i = 2; i + 1 < argc; i += 2)
    {
        const juce::String name (argv[i]), value = juce::String::fromUTF8 (argv[i + 1]);
        if (name == "--state")
            state = juce::File (value);
        else if (name == "--title")
            title = value;
        else if (name == "--lv2-uri")
            lv2Uri = value;
        else
            return fail ("unknown option " + name);
    }
    // Hosts install an X error handler of their own (GTK's, JUCE's application); without one
    // Xlib ends the process on the first error, such as focusing a window not yet shown.
    installLenientXErrorHandler();
    juce::ScopedJuceInitialiser_GUI juce;
    return host (juce::File (juce::String::fromUTF8 (argv[1])), lv2Uri, state, title);
}
