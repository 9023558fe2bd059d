#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace webview
{
/** One answer of a resource provider: the bytes and the MIME type they are served as. */
struct Resource
{
    std::vector<std::byte> data;
    juce::String mimeType;
};

/** Maps a requested path below the page root ("/", "/index.html", ...) to a resource;
    an empty result makes the web view answer "not found". */
using ResourceProvider = std::function<std::optional<Resource> (const juce::String& path)>;

/** Receives the value of one event the page emitted, on the message thread. */
using EventListener = std::function<void (const juce::var& value)>;

/** How a page view is set up: what it serves, which page events it listens to and
    whether the page gets the `window.__JUCE__` bridge. Each `with...` returns a copy. */
class Options
{
public:
    /** Adds a listener for one event id; several listeners of one id run in the order added. */
    Options withEventListener (const juce::Identifier& eventId, EventListener listener) const
    {
        auto copy = *this;
        copy.listeners.emplace_back (eventId, std::move (listener));
        return copy;
    }

    /** Gives the page `window.__JUCE__.backend` before any of its scripts run. */
    Options withNativeIntegrationEnabled (bool enabled = true) const
    {
        auto copy = *this;
        copy.nativeIntegration = enabled;
        return copy;
    }

    /** Keeps the page alive while the component is hidden, instead of unloading it. */
    Options withKeepPageLoadedWhenBrowserIsHidden() const
    {
        auto copy = *this;
        copy.keepLoadedWhenHidden = true;
        return copy;
    }

    /** Serves every request below the page root from this provider. The page root is
        the only origin there is, so an allowed origin is kept only for its record. */
    Options withResourceProvider (ResourceProvider provider,
                                  std::optional<juce::String> allowedOrigin = std::nullopt) const
    {
        auto copy = *this;
        copy.resourceProvider = std::move (provider);
        copy.allowedOrigin = std::move (allowedOrigin);
        return copy;
    }

    /** Page messages whose JSON text is longer than maxBytes are not parsed nor
        delivered; refused is told their size instead. */
    Options withPageMessageLimit (size_t maxBytes, std::function<void (size_t bytes)> refused) const
    {
        auto copy = *this;
        copy.maxMessageBytes = maxBytes;
        copy.onRefusedMessage = std::move (refused);
        return copy;
    }

    const std::vector<std::pair<juce::Identifier, EventListener>>& getEventListeners() const { return listeners; }
    size_t getPageMessageLimit() const { return maxMessageBytes; }
    const std::function<void (size_t)>& getRefusedMessageHandler() const { return onRefusedMessage; }
    bool getNativeIntegrationsEnabled() const { return nativeIntegration; }
    bool getKeepsPageLoadedWhenBrowserIsHidden() const { return keepLoadedWhenHidden; }
    const ResourceProvider& getResourceProvider() const { return resourceProvider; }
    const std::optional<juce::String>& getAllowedOrigin() const { return allowedOrigin; }

private:
    std::vector<std::pair<juce::Identifier, EventListener>> listeners;
    bool nativeIntegration = false;
    bool keepLoadedWhenHidden = false;
    ResourceProvider resourceProvider;
    std::optional<juce::String> allowedOrigin;
    size_t maxMessageBytes = SIZE_MAX;
    std::function<void (size_t)> onRefusedMessage;
};

/** Hands one page message (the bridge's {"id", "value"} JSON text) to the listeners of
    its id, in the order they were added; too long a text goes to the options' refusal
    handler unparsed, and an unreadable one is dropped. Every page view delivers
    through this. */
void deliverPageMessage (const Options& options, const std::string& json);
} // namespace webview
