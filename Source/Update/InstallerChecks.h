#pragma once

#include <juce_core/juce_core.h>

namespace duskvane
{
/** The team identifier that signs the maker's installers (a build setting). */
juce::String installerTeam();

/** Judges the output of "pkgutil --check-signature <package>": signed through Apple,
    by the maker's Developer ID Installer certificate, and notarized. Only the tool's
    own lines count: every echo of the package's path is taken out first, so a file
    name holding "Status: signed…" cannot speak for the tool. `why` says what failed. */
bool judgeSignatureReport (const juce::String& output,
                           const juce::String& packagePath,
                           const juce::String& team,
                           juce::String& why);

/** Asks the system's package tool about the package; false with `why` "pkgutil didn't
    run" where there is none (every system but macOS). */
bool checkInstallerSignature (const juce::File& package, juce::String& why);

/** Hands an existing package to the system's opener. */
bool openPackage (const juce::File& package);
} // namespace duskvane
