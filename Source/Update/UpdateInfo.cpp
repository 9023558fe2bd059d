/*
 * Turns feed text into a judged UpdateInfo, and that into the event for the page. parseUpdates
 * picks the plug-in's own member and needs a usable version before it sets ok; the remaining
 * fields are judged one by one, so a malformed hash or address costs only canInstall. Absent
 * members read as void and become empty text, which is why the lookups need no tests of their own.
 */
#include "UpdateInfo.h"

#include "SiteAddresses.h"
#include "Common/StateJson.h"
#include "Versions.h"

#include <cmath>

namespace duskvane
{
namespace
{
// Converting a double outside the int64 range is undefined, so the value is limited first: 1e300
// gives 9.2e18, 1234.9 gives 1234, and infinity gives 0.
juce::int64 truncatedInt64 (double d)
{
    if (! std::isfinite (d))
        return 0;
    constexpr double limit = 9.2e18; // inside the int64 range, far beyond any real size
    return (juce::int64) juce::jlimit (-limit, limit, std::trunc (d));
}

juce::int64 nowMs() { return juce::Time::currentTimeMillis(); }
} // namespace

juce::var UpdateInfo::toVar() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("type", "info");
    o->setProperty ("ok", ok);
    o->setProperty ("newer", newer);
    o->setProperty ("skipped", skipped);
    o->setProperty ("canInstall", canInstall);
    o->setProperty ("osTooOld", osTooOld);
    o->setProperty ("minMacOS", minMacOS);
    o->setProperty ("current", current);
    o->setProperty ("latest", latest);
    o->setProperty ("notes", notes);
    o->setProperty ("page", page);
    o->setProperty ("bytes", (double) bytes);
    // A double holds whole numbers exactly up to 2^53, enough for a time in milliseconds.
    o->setProperty ("checkedAt", (double) checkedAt);
    return juce::var (o);
}

juce::String textOf (const juce::var& value)
{
    if (value.isString() || value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        return value.toString();
    return {};
}

juce::var parseOutsideJson (const juce::String& text) { return statejson::parse (text.toStdString()); }

juce::String currentMacOSVersion()
{
    const auto forced = environmentText ("DUSKVANE_TEST_MACOS");
    if (forced.isNotEmpty())
        return forced;
#if JUCE_MAC
    const auto name = juce::SystemStats::getOperatingSystemName(); // "Mac OSX 14.5"
    return name.trim().fromLastOccurrenceOf (" ", false, false).trim();
#else
    return {};
#endif
}

UpdateInfo parseUpdates (const juce::String& feedText, const PluginInfo& plugin)
{
    UpdateInfo info;
    info.current = plugin.version;
    info.page = pageUrl (plugin.id);

    const auto root = parseOutsideJson (feedText);
    juce::var member;
    // The id is tested because JUCE's property names must not be empty.
    if (auto* members = root.getDynamicObject(); members != nullptr && plugin.id.isNotEmpty())
        member = members->getProperty (plugin.id);

    const auto version = textOf (member["version"]).trim();
    // Capitals are refused too: "2.0-rc1" passes, but "2.0-RC1" leaves ok false and checkedAt 0.
    if (version.isEmpty() || version.length() > 32 || ! version.containsOnly ("0123456789.-abcdefghijklmnopqrstuvwxyz"))
        return info;

    info.ok = true;
    info.latest = version;
    info.newer = compareVersions (info.current, info.latest) < 0;
    info.notes = textOf (member["notes"]).substring (0, 400);

    const auto minMacOS = textOf (member["minMacOS"]).trim();
    // A value in another form is ignored instead of failing the whole answer; empty means no
    // requirement.
    if (minMacOS.containsOnly ("0123456789.") && minMacOS.length() < 13)
        info.minMacOS = minMacOS;

    const auto macOS = currentMacOSVersion();
    // An unknown system version never counts as too old. A newer release that needs 13.0 on a 12.6
    // system sets this, which also rules out canInstall below.
    info.osTooOld =
        info.newer && info.minMacOS.isNotEmpty() && macOS.isNotEmpty() && compareVersions (macOS, info.minMacOS) < 0;

    const auto pkg = member["pkg"];
    info.url = textOf (pkg["url"]);
    info.sha256 = textOf (pkg["sha256"]).trim().toLowerCase();
    info.bytes = pkg.hasProperty ("bytes") ? truncatedInt64 ((double) pkg["bytes"]) : 0;

    // The hash must have the form Updater::sha256Of returns. newer plays no part, so canInstall
    // can be true for the version already installed.
    info.canInstall = ! info.osTooOld && isAcceptedPackageAddress (info.url) && info.sha256.length() == 64
                      && info.sha256.containsOnly ("0123456789abcdef");

    info.checkedAt = nowMs();
    return info;
}
} // namespace duskvane
