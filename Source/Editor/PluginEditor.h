#pragma once

#include "PageEmitter.h"
#include "SaveAndDrag.h"
#include "WebLooksBridge.h"
#include "WebUpdateBridge.h"
#include "Common/Edition.h"
#include "Processor/PluginProcessor.h"
#include "WebView/PageView.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in window: one web page filling the whole area, and the native end of the
    page's event channels. Commands arrive on "fromUi" (handleUi); the editor's own
    messages go out on "toUi" (send) from its 33 ms timer and from command handling. */
class TarovinEditor : public juce::AudioProcessorEditor, public juce::DragAndDropContainer, public juce::Timer
{
public:
    explicit TarovinEditor (TarovinProcessor&);

    /** Builds the page view with a factory of the caller's; tests pass a fake. */
    TarovinEditor (TarovinProcessor&, const webview::PageViewFactory& makePageView);

    ~TarovinEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    /** Sets the payload's "type" and emits it on "toUi" while the page is visible;
        takes over the payload (a fresh object the caller keeps no pointer to). */
    void send (const juce::String& type, juce::DynamicObject* payload);
    void sendInit();
    void handleUi (const juce::var& message);

    /** Sends "loved" with the favourites that are stored now. */
    void sendLoved();

    /** Tells the page that something it sent was too large to take in. */
    void sendTooLarge();

    /** Writes a dragged file into the drag folder under its legal name; the file. */
    juce::File writeTemp (const juce::String& name, const juce::String& b64);

    /** The editor's window size limits. */
    static constexpr int minWidth = 900, maxWidth = 2400, minHeight = 620, maxHeight = 1600;
    static constexpr int timerPeriodMs = 33;

    /** Puts other dialogs in place of the system's (tests choose or cancel with them). */
    void setDialogs (saving::Dialogs d) { dialogs = std::move (d); }

    bool isPageReady() const { return pageReady; }
    webview::PageView& getPageView() { return *browser; }

private:
    webview::Options makeOptions();
    void buildTick (juce::DynamicObject& tick);
    /** As send, for a status the next one of its type makes obsolete. */
    void sendReplaceable (const juce::String& type, juce::DynamicObject* payload);
    void sendCaptureIfChanged();

    // The page's file commands: drag-out and the two save dialogs.
    void dragOut (const juce::var& message);
    void saveMidi (const juce::var& message);
    void saveMany (const juce::var& message);
    void toast (const char* text);
    saving::Dialogs systemDialogs();

    TarovinProcessor& proc;
    editorpage::PageEmitter emitter;
    // Both editions are one product to the maker's feed: one entry, one state member.
    duskvane::WebUpdateBridge dvx { { "tarovin", "Tarovin", edition::version }, emitter.makeEmitter() };
    // Both editions share one look choice: the product is "Tarovin" either way.
    duskvane::looks::WebLooksBridge looks { "Tarovin" };
    std::unique_ptr<webview::PageView> browser;
    std::unique_ptr<juce::FileChooser> chooser;
    saving::Dialogs dialogs = systemDialogs();
    bool pageReady = false;
    int32_t seenSyncCount = -1;
    int64_t lastCaptureKey = -1;
    int32_t seenHeardChanges = -1;
    // The page sends its last settings every few seconds while they change: a disk that
    // keeps refusing them is reported once, not at every send.
    bool lastSettingsFailing = false;

    // setResizeLimits and setSize call resized before construction ends; the stored
    // size must not be overwritten by those intermediate sizes.
    bool constructed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarovinEditor)
};
