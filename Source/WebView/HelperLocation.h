#pragma once

#include <juce_core/juce_core.h>

namespace webview
{
/** File name of the helper executable that ships beside each plug-in binary. */
constexpr const char* helperFileName = "tarovin-webview-helper";

/** The helper beside the binary this code was loaded from (the plug-in's shared
    object, or the standalone app), or the file named by TAROVIN_WEBVIEW_HELPER when
    that is set. An empty File when none is found. */
juce::File findHelperExecutable();
} // namespace webview
