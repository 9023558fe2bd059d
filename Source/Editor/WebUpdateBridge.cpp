/*
 * Turns the page's "dvx" commands into Updater calls and hands the Updater's events back through
 * emit. handle picks the call by the command's type; "auto" and "cancel" need several steps and
 * have methods of their own. Both work on the core that a running check or install also uses, so
 * they read its checking and installing flags under its mutex.
 */
#include "WebUpdateBridge.h"

#include "Update/SiteAddresses.h"
#include "Update/UpdateState.h"

#include <cmath>

namespace duskvane
{
WebUpdateBridge::WebUpdateBridge (PluginInfo info, Emit emitter)
    : plugin (std::move (info))
    , emit (std::move (emitter))
    , updater (plugin)
{
    updater.onEvent = [this] (const juce::var& event)
    {
        // An empty emitter is allowed: events are then dropped, since calling an empty
        // std::function would throw.
        if (emit)
            emit ("dvxUpdate", event);
    };
}

webview::Options WebUpdateBridge::addTo (const webview::Options& options)
{
    return options.withEventListener ("dvx", [this] (const juce::var& payload) { handle (payload); });
}

void WebUpdateBridge::handle (const juce::var& payload)
{
    const auto type = textOf (payload["type"]);

    if (type == "open")
    {
        if (updater.openInBrowser)
            updater.openInBrowser (pageUrl (plugin.id));
    }
    else if (type == "check")
        updater.runCheck (false);
    else if (type == "auto")
        autoCommand();
    else if (type == "install")
        updater.install();
    else if (type == "cancel")
        cancelCommand();
    else if (type == "skip")
        updater.skip();
}

void WebUpdateBridge::autoCommand()
{
    const auto entry = UpdateState::load (plugin.id);
    auto info = parseUpdates (textOf (entry["answer"]), plugin);

    const double stored = entry["checkedAt"];
    // Casting NaN or a number beyond int64 is undefined, so a non-finite time becomes 0 and a huge
    // one is clamped. The limit of 9.2e18 also leaves room for the subtraction below: the current
    // time plus 9.2e18 still fits in int64.
    const juce::int64 storedAt = std::isfinite (stored) ? (juce::int64) juce::jlimit (-9.2e18, 9.2e18, stored) : 0;
    info.checkedAt = storedAt;

    if (! info.ok)
    {
        updater.runCheck (true);
        return;
    }

    // A skip holds for one version only: once the stored answer names another, the two texts
    // differ and the update shows again.
    info.skipped = textOf (entry["skip"]) == info.latest;

    {
        const juce::ScopedLock sl (updater.core->mutex);
        if (! updater.core->checking)
            updater.core->last = info; // a running check's fresher answer stays
    }

    auto event = info.toVar();
    event.getDynamicObject()->setProperty ("auto", true);
    Updater::deliver (&updater, updater.core, event);

    if (juce::Time::currentTimeMillis() - storedAt > updater.checkIntervalMs)
        updater.runCheck (true);
}

void WebUpdateBridge::cancelCommand()
{
    updater.core->cancel = true;

    bool installing = false;
    {
        // The flag is copied out so that the mutex is free again before cancelStream or deliver
        // runs.
        const juce::ScopedLock sl (updater.core->mutex);
        installing = updater.core->installing;
    }
    if (installing)
        updater.core->cancelStream();
    else // the page's download card waits for an answer
        Updater::deliver (&updater, updater.core, Updater::errorEvent ("download", "Stopped. Nothing was installed."));
}
} // namespace duskvane
