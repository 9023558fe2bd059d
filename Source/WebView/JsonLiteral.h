#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace webview
{
/** The text as one JavaScript string literal in double quotes. Quotes, backslashes,
    control characters, U+2028, U+2029 and "<" are escaped, so whatever a text holds
    (a file name with a quote or "</script>") stays data and never becomes script. */
std::string toJsonStringLiteral (const std::string& utf8);

/** The script that hands one event to the page's listeners: the id and the value's
    JSON text both travel as string literals and the page parses the value itself. */
std::string makeDeliveryScript (const juce::String& eventId, const juce::var& value);
} // namespace webview
