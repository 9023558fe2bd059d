/*
 * Decides whether a redirected request may go on, and where. redirectTarget cleans the Location
 * value, resolves it against the address that sent it, and only then judges the result, so
 * relative and absolute forms pass the same scheme checks. An empty result means the redirect is
 * refused.
 */
#include "Redirects.h"

#include "SiteAddresses.h"

namespace duskvane
{
namespace
{
/** "https://host:port" of an absolute address, without a trailing slash. */
juce::String originOf (const juce::String& address)
{
    const int scheme = address.indexOf ("://");
    if (scheme < 0)
        return {};
    const auto rest = address.substring (scheme + 3);
    // Starts at the full length so a bare host is kept whole. The earliest delimiter wins:
    // "host?x=/y" ends at the "?", not at the later slash.
    int end = rest.length();
    for (auto stop : { '/', '?', '#' })
    {
        const int at = rest.indexOfChar (stop);
        if (at >= 0)
            end = juce::jmin (end, at);
    }
    return address.substring (0, scheme + 3) + rest.substring (0, end);
}

bool hasControlCharacters (const juce::String& s)
{
    for (auto p = s.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return true;
    return false;
}
} // namespace

bool isRedirectStatus (int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

juce::String redirectTarget (const juce::String& from, const juce::String& location)
{
    // Trimming comes first, so a line end after the value is dropped while one inside it still
    // refuses the redirect.
    const auto where = location.trim();
    if (where.isEmpty() || hasControlCharacters (where))
        return {};

    juce::String target;
    // A colon alone does not make an address absolute: in "a/b:c" the text before it holds a
    // slash, so it is resolved as a relative path.
    if (where.containsChar (':')
        && where.upToFirstOccurrenceOf (":", false, false)
               .containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+.-"))
        target = where; // absolute, any scheme: judged below
    else if (where.startsWith ("//"))
        target = from.upToFirstOccurrenceOf ("//", false, false) + where;
    else if (where.startsWithChar ('/'))
        target = originOf (from) + where;
    else
    {
        // The query goes first, since it may hold slashes of its own. From the path
        // "/x/y.json?v=1/2", the location "z.json" gives "/x/z.json".
        auto base = from.upToFirstOccurrenceOf ("#", false, false).upToFirstOccurrenceOf ("?", false, false);
        const auto origin = originOf (base);
        auto path = base.substring (origin.length());
        path = path.upToLastOccurrenceOf ("/", true, false);
        target = origin + (path.isEmpty() ? "/" : path) + where;
    }

    if (! isWebAddress (target))
        return {};
    if (from.startsWithIgnoreCase ("https://") && ! target.startsWithIgnoreCase ("https://"))
        return {};
    return target;
}
} // namespace duskvane
