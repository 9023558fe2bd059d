#pragma once

#include <juce_core/juce_core.h>

namespace duskvane
{
/** Who is asking: the plug-in's key in the feed and the state file, its display name
    and its installed version. */
struct PluginInfo
{
    juce::String id, name, version;
};

/** One answer of the feed for one plug-in. url and sha256 stay on the native side. */
struct UpdateInfo
{
    bool ok = false;
    bool newer = false;
    bool skipped = false;
    bool canInstall = false;
    bool osTooOld = false;
    juce::String current;
    juce::String latest;
    juce::String notes;
    juce::String url;
    juce::String sha256;
    juce::String page;
    juce::String minMacOS;
    juce::int64 bytes = 0;
    juce::int64 checkedAt = 0;

    /** The "info" event the page receives. */
    juce::var toVar() const;
};

/** Longest feed text read; anything beyond it is not a feed of ours. */
constexpr int maxFeedChars = 1048576;

/** The running macOS version ("14.5"); DUSKVANE_TEST_MACOS when set; empty elsewhere. */
juce::String currentMacOSVersion();

/** Judges the feed's member for this plug-in. ok is false when the feed does not parse
    or offers no acceptable version; current and page are set whatever the feed holds. */
UpdateInfo parseUpdates (const juce::String& feedText, const PluginInfo& plugin);

/** A JSON value as text: strings as they are, numbers and booleans written out,
    anything else (objects, lists, nothing) as empty text. */
juce::String textOf (const juce::var& value);

/** Parses JSON text from outside (the network, a file another process wrote) with the
    reader that is safe for any bytes and any nesting; void when it does not parse. */
juce::var parseOutsideJson (const juce::String& text);
} // namespace duskvane
