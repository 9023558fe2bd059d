#pragma once

#include <juce_core/juce_core.h>

namespace duskvane
{
/** An environment variable's value; empty when unset. Read again at every call so a
    test or the user can change it while the plug-in runs. */
juce::String environmentText (const char* name);

/** The maker's web site without a trailing slash: DUSKVANE_SITE_URL when set (its
    trailing slashes removed), else the built-in address. */
juce::String siteBase();

/** The maker's domain, the host of the built-in site: packages come only from it or
    its subdomains. */
juce::String makerDomain();

/** The plug-in's page on the site, or the site's front page for a slug that is empty,
    longer than 40 characters or holds anything but a-z, 0-9 and "-". */
juce::String pageUrl (const juce::String& slug);

/** DUSKVANE_UPDATE_URL when set, else the site's "/updates.json". */
juce::String feedAddress();

/** The host part of an address: after the scheme's slashes up to the first "/", "?",
    "#" or the end, without user information (up to the last "@") and without port. */
juce::String hostOf (const juce::String& address);

/** Whether a package may be downloaded from this address: https on the maker's domain
    or a subdomain of it; file:// only while the feed itself is a file:// address. */
bool isAcceptedPackageAddress (const juce::String& address);

/** An address with the http or https scheme (any letter case), nothing else. */
bool isWebAddress (const juce::String& address);
} // namespace duskvane
