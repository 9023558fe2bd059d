#pragma once

#include "WebView/PageView.h"

#include <memory>

namespace editorpage
{
/** Emitters handed to the bridges reach the page view through this slot. The editor
    clears it before the page view goes, so an emitter that outlives the view (held by
    a bridge or a pending callback) does nothing instead of touching a dead object. */
class PageEmitter
{
public:
    using Emit = std::function<void (const juce::Identifier& eventId, const juce::var& value)>;

    void attach (webview::PageView* view) { *slot = view; }
    void clear() { *slot = nullptr; }

    /** A function that emits through the page view while it is attached and visible. */
    Emit makeEmitter() const
    {
        return [target = slot] (const juce::Identifier& eventId, const juce::var& value)
        {
            if (auto* view = *target)
                view->emitEventIfBrowserIsVisible (eventId, value);
        };
    }

private:
    std::shared_ptr<webview::PageView*> slot = std::make_shared<webview::PageView*> (nullptr);
};
} // namespace editorpage
