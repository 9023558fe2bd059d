/*
 * Builds and tears down the window around its web page. Construction creates the page view with
 * its handlers, attaches the emitter and applies the stored size, and only then loads the page and
 * starts the timer. Later resizes fit the view to the window and write the new size back to the
 * processor.
 */
#include "PluginEditor.h"
#include "Common/SizeLimits.h"

#include "EditorResources.h"
#include "WebView/WebBrowserComponent.h"

namespace
{
std::unique_ptr<webview::PageView> makeWebBrowser (const webview::Options& options)
{
    return std::make_unique<webview::WebBrowserComponent> (options);
}
} // namespace

TarovinEditor::TarovinEditor (TarovinProcessor& p)
    : TarovinEditor (p, makeWebBrowser)
{
}

TarovinEditor::TarovinEditor (TarovinProcessor& p, const webview::PageViewFactory& makePageView)
    : juce::AudioProcessorEditor (p)
    , proc (p)
{
    // Read before setResizeLimits: it resizes the still empty editor, and that resize
    // must not replace the size the window is meant to open at.
    const int storedWidth = juce::jlimit (minWidth, maxWidth, proc.w.load());
    const int storedHeight = juce::jlimit (minHeight, maxHeight, proc.h.load());

    browser = makePageView (makeOptions());
    emitter.attach (browser.get());

    addAndMakeVisible (browser->getComponent());

    setResizable (true, false);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    setSize (storedWidth, storedHeight);
    constructed = true;
    // The earlier resizes left the processor untouched; this call stores the clamped size, so a
    // stored width of 500 becomes 900.
    resized();

    browser->goToURL (webview::PageView::getResourceProviderRoot());
    startTimer (timerPeriodMs);
}

webview::Options TarovinEditor::makeOptions()
{
    auto options = webview::Options {}
                       .withNativeIntegrationEnabled()
                       .withKeepPageLoadedWhenBrowserIsHidden()
                       .withResourceProvider ([] (const juce::String& path) { return editorpage::serve (path); })
                       .withEventListener ("fromUi", [this] (const juce::var& message) { handleUi (message); })
                       .withPageMessageLimit (sizelimits::maxPageMessageBytes, [this] (size_t) { sendTooLarge(); });
    // This runs before the page view exists: the emitter shares its slot and finds the view once
    // attach has filled it.
    return looks.addTo (dvx.addTo (options),
                        [emit = emitter.makeEmitter()] (const juce::var& state) { emit ("dvnlook", state); });
}

TarovinEditor::~TarovinEditor()
{
    // Stopped first, since a tick sends through the browser released below.
    stopTimer();
    // Emitters held elsewhere refer to the page view, which goes before they do.
    emitter.clear();
    chooser.reset();
    // The view's handlers capture this, so it goes while the other members still exist.
    browser.reset();
}

void TarovinEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xFFF2F2F0)); }

void TarovinEditor::resized()
{
    if (browser != nullptr)
        browser->getComponent().setBounds (getLocalBounds());

    if (! constructed)
        return;

    proc.w.store (getWidth());
    proc.h.store (getHeight());
}
