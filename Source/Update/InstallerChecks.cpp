#include "InstallerChecks.h"

#include "OpenForUser.h"

#include <unistd.h>

#ifndef DUSKVANE_INSTALLER_TEAM
# define DUSKVANE_INSTALLER_TEAM "AAAAAAAAAA"
#endif

namespace duskvane
{
namespace
{
/** The first line whose text, less its indentation, starts with `label`; what follows
    the label, trimmed. */
juce::String fieldOf (const juce::StringArray& lines, const juce::String& label, bool& found)
{
    for (const auto& line : lines)
    {
        const auto text = line.trimStart();
        if (text.startsWith (label))
        {
            found = true;
            return text.substring (label.length()).trim();
        }
    }
    found = false;
    return {};
}
} // namespace

juce::String installerTeam() { return DUSKVANE_INSTALLER_TEAM; }

bool judgeSignatureReport (const juce::String& output,
                           const juce::String& packagePath,
                           const juce::String& team,
                           juce::String& why)
{
    const auto own = packagePath.isNotEmpty() ? output.replace (packagePath, {}) : output;
    const auto lines = juce::StringArray::fromLines (own);

    bool hasStatus = false, hasSigner = false;
    const auto status = fieldOf (lines, "Status:", hasStatus);
    const auto signer = fieldOf (lines, "1. ", hasSigner);

    if (! status.startsWith ("signed by a developer certificate issued by Apple"))
    {
        why = "the installer isn't signed (" + status + ")";
        return false;
    }

    if (signer.startsWith ("Developer ID Installer:") && signer.endsWith ("(" + team + ")"))
    {
        for (const auto& line : lines)
            if (line.trimStart().startsWithIgnoreCase ("Notarization: trusted"))
                return true;
        why = "the installer isn't notarized";
        return false;
    }

    why = "the installer is signed by someone else (" + signer + ")";
    return false;
}

bool checkInstallerSignature (const juce::File& package, juce::String& why)
{
    // JUCE reports a start even when the program cannot be run (the fork worked), so
    // the tool must be there first. An argument list, never a command line: the path
    // reaches the tool as it is.
    const juce::String toolPath ("/usr/sbin/pkgutil");
    juce::ChildProcess tool;
    if (::access (toolPath.toRawUTF8(), X_OK) != 0
        || ! tool.start (juce::StringArray { toolPath, "--check-signature", package.getFullPathName() },
                         juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        why = "pkgutil didn't run";
        return false;
    }
    const auto output = tool.readAllProcessOutput();
    tool.waitForProcessToFinish (1000);
    return judgeSignatureReport (output, package.getFullPathName(), installerTeam(), why);
}

bool openPackage (const juce::File& package)
{
    if (package.getFullPathName().isEmpty() || ! package.existsAsFile())
        return false;
    return launch::openForUser (package.getFullPathName());
}
} // namespace duskvane
