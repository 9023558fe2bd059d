#pragma once

#include "WebView/WebViewOptions.h"

#include <optional>

namespace editorpage
{
/** Everything before the body-only page file: the document, its head and the body's start. */
constexpr const char pageHead[] = "<!doctype html><html><head><meta charset=\"utf-8\">"
                                  "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
                                  "<style>body{margin:0}[hidden]{display:none!important}</style></head><body>";

/** Everything after it. */
constexpr const char pageTail[] = "</body></html>";

static_assert (sizeof (pageHead) - 1 == 190 && sizeof (pageTail) - 1 == 14);

/** The editor's resource provider: the wrapped page for "/", "" and "/index.html", the
    three module files by name, nothing else. Each answer holds its own copy of the bytes. */
std::optional<webview::Resource> serve (const juce::String& path);
} // namespace editorpage
