#pragma once

#include "WebView/PageView.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

/** Stands in for the web view: records what reaches the page and delivers page events
    to the listeners the editor registered, as the real view does. */
class FakePageView : public webview::PageView
{
public:
    explicit FakePageView (const webview::Options& o)
        : options (o)
    {
        component.setVisible (true);
    }

    juce::Component& getComponent() override { return component; }
    void goToURL (const juce::String& url) override { urls.add (url); }

    void emitEventIfBrowserIsVisible (const juce::Identifier& eventId, const juce::var& value) override
    {
        emitReplaceableEventIfBrowserIsVisible (eventId, value, {});
    }

    void emitReplaceableEventIfBrowserIsVisible (const juce::Identifier& eventId,
                                                 const juce::var& value,
                                                 const juce::String& replaceKey) override
    {
        if (! component.isVisible())
            return;
        emitted.emplace_back (eventId.toString(), value);
        replaceKeys.add (replaceKey);
    }

    /** Records the file; answers at once with dragBegins, or later by answerDrag when
        that is not set (a drag whose answer is still on its way). */
    void startFileDrag (const juce::File& file, std::function<void (bool)> answer) override
    {
        dragged.add (file.getFullPathName());
        if (dragBegins.has_value())
            answer (*dragBegins);
        else
            pendingDrag = std::move (answer);
    }

    void answerDrag (bool began)
    {
        auto answer = std::move (pendingDrag);
        pendingDrag = nullptr;
        if (answer)
            answer (began);
    }

    /** The page emits an event: every listener of that id runs, in registration order. */
    void deliver (const juce::String& eventId, const juce::var& value)
    {
        for (const auto& [id, listener] : options.getEventListeners())
            if (id.toString() == eventId)
                listener (value);
    }

    /** The page sends one message as the bridge carries it: {"id", "value"} JSON text. */
    void deliverText (const std::string& json) { webview::deliverPageMessage (options, json); }

    std::optional<webview::Resource> request (const juce::String& path) const
    {
        return options.getResourceProvider() ? options.getResourceProvider() (path) : std::nullopt;
    }

    /** Types of the "toUi" messages emitted so far, in order. */
    juce::StringArray toUiTypes() const
    {
        juce::StringArray types;
        for (const auto& [id, value] : emitted)
            if (id == "toUi")
                types.add (value.getProperty ("type", {}).toString());
        return types;
    }

    juce::Component component;
    webview::Options options;
    std::vector<std::pair<juce::String, juce::var>> emitted;
    juce::StringArray replaceKeys; // one per emitted message, empty for one that must arrive
    juce::StringArray urls;
    juce::StringArray dragged;              // the files asked to be dragged, in order
    std::optional<bool> dragBegins = false; // a released button: no drag begins
    std::function<void (bool)> pendingDrag;
};
