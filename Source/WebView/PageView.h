#pragma once

#include "WebViewOptions.h"

#include <functional>
#include <memory>

namespace webview
{
/** What the editor needs from the component that shows its page. The real one is
    webview::WebBrowserComponent; tests put a recording fake in its place. */
class PageView
{
public:
    virtual ~PageView() = default;

    /** The component to add to the editor and lay out. */
    virtual juce::Component& getComponent() = 0;

    /** Loads a page below the page root; other addresses are refused. */
    virtual void goToURL (const juce::String& url) = 0;

    /** Sends one event with its value to the page's listeners of that id, but only
        while the component is visible: a hidden page loses the event, it is not queued. */
    virtual void emitEventIfBrowserIsVisible (const juce::Identifier& eventId, const juce::var& value) = 0;

    /** The same, for a status that the next one of its replace key makes obsolete (the
        play status): while the web view is not taking messages, the newest takes the
        place of one still waiting, and it is dropped when much is waiting. Never for a
        message the page must see. */
    virtual void emitReplaceableEventIfBrowserIsVisible (const juce::Identifier& eventId,
                                                         const juce::var& value,
                                                         const juce::String& replaceKey)
    {
        juce::ignoreUnused (replaceKey);
        emitEventIfBrowserIsVisible (eventId, value);
    }

    /** Asks for a system file drag of one file from the press in progress in the page
        (the page has seen it move far enough); began is answered later, on the message
        thread: true when a drag session started, false when the button is no longer
        held or no drag can start. A view without system drags answers false at once. */
    virtual void startFileDrag (const juce::File& file, std::function<void (bool began)> answer)
    {
        juce::ignoreUnused (file);
        answer (false);
    }

    /** The address under which the resource provider serves the page. */
    static juce::String getResourceProviderRoot() { return "juce://juce.backend/"; }
};

/** Builds the page view for a set of options; the editor takes one of these so tests
    can build a fake instead of starting a web view. */
using PageViewFactory = std::function<std::unique_ptr<PageView> (const Options&)>;
} // namespace webview
