#pragma once

#include "Stores/Launcher.h"

/** Opens an address or a file with the user's default application, without a shell,
    through the plug-in's one launcher: the opener gets it as its one argument, so no
    character in it can become a command. */
namespace duskvane::launch
{
/** Whether the opener could be started (not whether an application accepted it). */
inline bool openForUser (const juce::String& addressOrPath) { return launcher::openForUser (addressOrPath); }
} // namespace duskvane::launch
