#pragma once

#include "Stores/LooksStore.h"
#include "WebView/WebViewOptions.h"

#include <memory>

namespace duskvane::looks
{
/** Connects the look store to the page over the event "dvnlook". */
class WebLooksBridge
{
public:
    explicit WebLooksBridge (juce::String productName)
        : product (std::move (productName))
    {
    }

    /** The options with a "dvnlook" listener that answers through emit. */
    webview::Options addTo (const webview::Options& options, Store::Emitter emit)
    {
        store = std::make_shared<Store> (product, std::move (emit));
        return options.withEventListener ("dvnlook",
                                          [target = store] (const juce::var& message) { target->handle (message); });
    }

private:
    juce::String product;
    std::shared_ptr<Store> store;
};
} // namespace duskvane::looks
