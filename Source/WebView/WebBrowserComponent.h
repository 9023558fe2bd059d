#pragma once

#include "HelperProcess.h"
#include "PageView.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <map>

namespace webview
{
/** Shows a page served by a resource provider and carries events between it and
    native code, on Linux through the helper executable (GTK 3 + WebKit2GTK) embedded
    with XEmbed.

    Only pages below getResourceProviderRoot() load; any other navigation is refused,
    and a link the user follows opens in their browser instead. Event values travel
    as JSON. Listeners and resource requests run on the message thread, in the order
    the page sent them. */
class WebBrowserComponent : public juce::Component, public PageView, private HelperProcess::Listener
{
public:
    explicit WebBrowserComponent (const Options& options);
    ~WebBrowserComponent() override;

    //==============================================================================
    juce::Component& getComponent() override { return *this; }
    void goToURL (const juce::String& url) override;
    void emitEventIfBrowserIsVisible (const juce::Identifier& eventId, const juce::var& value) override;
    void emitReplaceableEventIfBrowserIsVisible (const juce::Identifier& eventId,
                                                 const juce::var& value,
                                                 const juce::String& replaceKey) override;
    /** Begun in the helper, whose window holds the pointer during the press. */
    void startFileDrag (const juce::File& file, std::function<void (bool began)> answer) override;

    /** The outcome of a script run in the page: its value as JSON, or the error. */
    struct EvaluationResult
    {
        bool ok = false;
        juce::var value;
        juce::String error;
    };

    /** Runs a script in the page; the callback, if any, gets its result on the message thread. */
    void evaluateJavascript (const juce::String& script, std::function<void (const EvaluationResult&)> callback = {});

    /** Called on the message thread when a page has finished loading, with its address. */
    std::function<void (const juce::String& url)> onPageLoaded;

    /** Called on the message thread when the page tried to go to an address outside the page root. */
    std::function<void (const juce::String& url)> onNavigationRefused;

    /** The helper's process id while it runs, else -1. */
    int getHelperProcessId() const { return helper.isRunning() ? (int) helper.getProcessId() : -1; }

    /** The helper could not be found or started (no display, missing file). */
    bool hasFailedToStart() const { return failedToStart; }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void focusGained (FocusChangeType) override;

private:
    void startHelper();
    void sendScript (const std::string& script, uint32_t callId, const juce::String& replaceKey = {});
    void helperFrameReceived (const std::string& body) override;
    void helperEnded() override;
    void pageMessageReceived (const std::string& json);
    void resourceRequested (uint32_t requestId, const juce::String& path);
    void plugReady (unsigned long windowId);
    void answerPendingDrags();

    Options options;
    HelperProcess helper { *this };
    std::unique_ptr<juce::XEmbedComponent> embed;
    juce::String currentUrl;
    bool failedToStart = false;
    int unexpectedEnds = 0;
    static constexpr int maxRestarts = 3;

    uint32_t nextCallId = 1;
    std::map<uint32_t, std::function<void (const EvaluationResult&)>> pendingEvaluations;
    uint32_t nextDragId = 1;
    std::map<uint32_t, std::function<void (bool)>> pendingDrags;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebBrowserComponent)
};
} // namespace webview
