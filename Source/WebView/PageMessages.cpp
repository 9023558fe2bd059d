#include "WebViewOptions.h"

#include "Common/StateJson.h"

namespace webview
{
void deliverPageMessage (const Options& options, const std::string& json)
{
    // Refused before parsing: a runaway text must not cost its size several times over.
    if (json.size() > options.getPageMessageLimit())
    {
        if (const auto& refused = options.getRefusedMessageHandler())
            refused (json.size());
        return;
    }

    // The depth-limited, UTF-8-checked parse: JUCE's own recurses per nesting level.
    const auto message = statejson::parse (json);
    if (! message.isObject())
        return;

    const auto id = message.getProperty ("id", {}).toString();
    if (id.isEmpty())
        return;

    const auto value = message.getProperty ("value", {});
    // A listener may add or drop the page view; work from a copy of the list.
    const auto listeners = options.getEventListeners();
    for (const auto& [eventId, listener] : listeners)
        if (eventId.toString() == id && listener)
            listener (value);
}
} // namespace webview
