/*
 * Builds the site's addresses from built-in defines or environment variables and judges addresses
 * that come from outside. pageUrl and feedAddress start from siteBase, while
 * isAcceptedPackageAddress compares hostOf with makerDomain. The environment can therefore move
 * the site and the feed, but not the domain that https packages must come from.
 */
#include "SiteAddresses.h"

#ifndef DUSKVANE_MAKER_SITE
# define DUSKVANE_MAKER_SITE "https://duskvane.invalid"
#endif
#ifndef DUSKVANE_MAKER_DOMAIN
# define DUSKVANE_MAKER_DOMAIN "duskvane.invalid"
#endif

namespace duskvane
{
juce::String environmentText (const char* name) { return juce::SystemStats::getEnvironmentVariable (name, {}); }

juce::String siteBase()
{
    auto base = environmentText ("DUSKVANE_SITE_URL");
    if (base.isEmpty())
        return DUSKVANE_MAKER_SITE;
    // Callers append paths that start with a slash, so "site//" must become "site" to avoid a
    // doubled one.
    while (base.endsWithChar ('/'))
        base = base.dropLastCharacters (1);
    return base;
}

juce::String makerDomain() { return juce::String (DUSKVANE_MAKER_DOMAIN).toLowerCase(); }

juce::String pageUrl (const juce::String& slug)
{
    // The slug becomes part of a path; these characters need no escaping and cannot add a folder
    // level.
    const bool usable =
        slug.isNotEmpty() && slug.length() <= 40 && slug.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789-");
    return usable ? siteBase() + "/plugins/" + slug + ".html" : siteBase() + "/";
}

juce::String feedAddress()
{
    const auto overridden = environmentText ("DUSKVANE_UPDATE_URL");
    return overridden.isNotEmpty() ? overridden : siteBase() + "/updates.json";
}

juce::String hostOf (const juce::String& address)
{
    const int scheme = address.indexOf ("://");
    auto rest = scheme >= 0 ? address.substring (scheme + 3) : address;

    int end = rest.length();
    for (auto stop : { '/', '?', '#' })
    {
        const int at = rest.indexOfChar (stop);
        if (at >= 0)
            end = juce::jmin (end, at);
    }
    auto authority = rest.substring (0, end);

    // User information goes before the port because it may hold a colon itself: "a:b@host:8443"
    // becomes "host:8443", then "host".
    const int at = authority.lastIndexOfChar ('@');
    if (at >= 0)
        authority = authority.substring (at + 1);
    const int colon = authority.indexOfChar (':');
    if (colon >= 0)
        authority = authority.substring (0, colon);
    return authority;
}

bool isAcceptedPackageAddress (const juce::String& address)
{
    if (address.startsWith ("https://"))
    {
        const auto host = hostOf (address).toLowerCase();
        const auto domain = makerDomain();
        // The added dot keeps look-alikes out: for the domain "d.test", "get.d.test" passes and
        // "xd.test" does not.
        return host == domain || host.endsWith ("." + domain);
    }
    if (address.startsWith ("file://"))
        return environmentText ("DUSKVANE_UPDATE_URL").startsWith ("file://");
    return false;
}

bool isWebAddress (const juce::String& address)
{
    return address.startsWithIgnoreCase ("https://") || address.startsWithIgnoreCase ("http://");
}
} // namespace duskvane
