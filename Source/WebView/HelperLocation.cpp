#include "HelperLocation.h"

#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

namespace webview
{
namespace
{
juce::File thisBinary()
{
    // The address of a function in this binary names the file it was loaded from,
    // which for a plug-in is its shared object inside the bundle, not the host.
    Dl_info info {};
    if (dladdr (reinterpret_cast<void*> (&thisBinary), &info) != 0 && info.dli_fname != nullptr)
    {
        const auto name = juce::String::fromUTF8 (info.dli_fname);
        if (juce::File::isAbsolutePath (name))
            return juce::File (name);
    }
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
}

bool isRunnable (const juce::File& f)
{
    return f.existsAsFile() && f.hasReadAccess() && access (f.getFullPathName().toRawUTF8(), X_OK) == 0;
}
} // namespace

juce::File findHelperExecutable()
{
    if (const auto* overridden = std::getenv ("TAROVIN_WEBVIEW_HELPER"); overridden != nullptr && *overridden != 0)
    {
        const auto path = juce::String::fromUTF8 (overridden);
        if (juce::File::isAbsolutePath (path) && isRunnable (juce::File (path)))
            return juce::File (path);
    }

    const auto beside = thisBinary().getSiblingFile (helperFileName);
    return isRunnable (beside) ? beside : juce::File();
}
} // namespace webview
