#pragma once

#include <juce_core/juce_core.h>

namespace duskvane
{
/** Most redirects followed for one request; one more fails it. */
constexpr int maxRedirects = 3;

/** Whether an HTTP status asks the client to go to its Location. */
bool isRedirectStatus (int status);

/** The address a Location header sends the request from `from` to, resolved against
    it when relative; empty when it cannot be followed: not http(s), or leaving https
    for http (a feed fetched over https must not take its digests from plain http). */
juce::String redirectTarget (const juce::String& from, const juce::String& location);
} // namespace duskvane
