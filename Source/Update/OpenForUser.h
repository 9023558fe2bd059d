#pragma once

#include <juce_core/juce_core.h>

/** Opens an address or a file with the user's default application, without a shell:
    on Linux xdg-open gets it as its one argument, so no character in it can become a
    command. A small stand-in kept to this service until the plug-in's shared
    shell-free launcher takes its place. */
namespace duskvane::launch
{
/** Whether the opener could be started (not whether an application accepted it). */
bool openForUser (const juce::String& addressOrPath);
} // namespace duskvane::launch
