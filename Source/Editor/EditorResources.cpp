/*
 * Answers the page's resource requests with copies of the bytes in PageData. A path is cut to the
 * text after its first slash and compared exactly with a few fixed names; the index page is joined
 * from head, body and tail.
 */
#include "EditorResources.h"

#include "PageData.h"

#include <cstring>

namespace editorpage
{
namespace
{
void append (std::vector<std::byte>& out, const void* data, size_t size)
{
    const auto at = out.size();
    out.resize (at + size);
    // An empty source may come with a null pointer, which memcpy does not accept even for zero
    // bytes.
    if (size > 0)
        std::memcpy (out.data() + at, data, size);
}

webview::Resource makeResource (const char* data, int size, const char* mime)
{
    webview::Resource r;
    append (r.data, data, (size_t) size);
    r.mimeType = mime;
    return r;
}
} // namespace

std::optional<webview::Resource> serve (const juce::String& path)
{
    // Text without a slash gives an empty name, so "index.html" alone is not served, while
    // "/index.html" is.
    const auto name =
        (path.isEmpty() || path == "/") ? juce::String ("index.html") : path.fromFirstOccurrenceOf ("/", false, false);

    if (name == "index.html")
    {
        webview::Resource r;
        // Each sizeof counts the terminating zero, which must not end up in the page.
        r.data.reserve (sizeof (pageHead) - 1 + (size_t) PageData::index_htmlSize + sizeof (pageTail) - 1);
        append (r.data, pageHead, sizeof (pageHead) - 1);
        append (r.data, PageData::index_html, (size_t) PageData::index_htmlSize);
        append (r.data, pageTail, sizeof (pageTail) - 1);
        r.mimeType = "text/html";
        return r;
    }

    if (name == "duskvane-looks.js" || name == "duskvane-looks.css")
        return name.endsWith (".js")
                   ? makeResource (PageData::duskvanelooks_js, PageData::duskvanelooks_jsSize, "text/javascript")
                   : makeResource (PageData::duskvanelooks_css, PageData::duskvanelooks_cssSize, "text/css");

    if (name == "duskvane-update.js")
        return makeResource (PageData::duskvaneupdate_js, PageData::duskvaneupdate_jsSize, "text/javascript");

    return std::nullopt;
}
} // namespace editorpage
