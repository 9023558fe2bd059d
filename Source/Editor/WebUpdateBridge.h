#pragma once

#include "Update/Updater.h"
#include "WebView/WebViewOptions.h"

namespace duskvane
{
/** Connects the page's update module with the Updater: page commands arrive as the
    event "dvx" ({"type": command}), every Updater event leaves as "dvxUpdate". Its one
    policy is "auto": show the stored answer at once and ask the feed again only when
    that answer is older than the check interval. Lives as long as the editor window. */
class WebUpdateBridge
{
public:
    using Emit = std::function<void (const juce::Identifier& eventId, const juce::var& value)>;

    WebUpdateBridge (PluginInfo info, Emit emitter);

    /** The options with the listener of the page's "dvx" event added. */
    webview::Options addTo (const webview::Options& options);

    /** Runs one page command, on the message thread; unknown ones are ignored. */
    void handle (const juce::var& payload);

    PluginInfo plugin;
    Emit emit;
    Updater updater; // last: it goes first, so no event reaches a half-destroyed bridge

private:
    void autoCommand();
    void cancelCommand();

    JUCE_DECLARE_NON_COPYABLE (WebUpdateBridge)
};
} // namespace duskvane
