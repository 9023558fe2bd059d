/*
 * Requests page resources by path and checks which paths answer, with what MIME type and which
 * exact bytes. The expected bytes come from the same embedded PageData arrays the page is built
 * from, so a changed page body or script needs no edit here. The fixed head is pinned separately
 * by its length and both ends. One more test proves that two answers for the same path don't share
 * storage.
 */
#include "Editor/EditorResources.h"
#include "PageData.h"

#include <gtest/gtest.h>

namespace
{
std::string asText (const webview::Resource& r)
{
    return std::string (reinterpret_cast<const char*> (r.data.data()), r.data.size());
}

// The size is passed along, so zero bytes inside the data are kept and no terminator is needed.
std::string embedded (const char* data, int size) { return std::string (data, (size_t) size); }
} // namespace

TEST (EditorResources, PageIsWrappedBetweenFixedHeadAndTail)
{
    const auto expected = std::string (editorpage::pageHead) + embedded (PageData::index_html, PageData::index_htmlSize)
                          + "</body></html>";

    for (auto path : { "/", "", "/index.html" })
    {
        SCOPED_TRACE (path);
        const auto r = editorpage::serve (path);
        ASSERT_TRUE (r.has_value());
        EXPECT_EQ (r->mimeType, "text/html");
        EXPECT_EQ (asText (*r), expected);
    }

    const auto head = std::string (editorpage::pageHead);
    EXPECT_EQ (head.size(), 190u);
    // With a start position of 0, rfind can match at the beginning alone, which makes this a
    // prefix test.
    EXPECT_EQ (head.rfind ("<!doctype html><html><head><meta charset=\"utf-8\">", 0), 0u);
    EXPECT_EQ (head.substr (head.size() - 6), "<body>");
}

TEST (EditorResources, ModuleFilesByNameAndNothingElse)
{
    struct Case
    {
        const char* path;
        const char* mime; // nullptr: no resource
        std::string bytes;
    };

    // The misses show that the whole path is compared: letter case, a trailing slash, an extra
    // folder and the leading slash all count.
    const Case cases[] = {
        { "/duskvane-looks.js",
          "text/javascript",
          embedded (PageData::duskvanelooks_js, PageData::duskvanelooks_jsSize) },
        { "/duskvane-looks.css", "text/css", embedded (PageData::duskvanelooks_css, PageData::duskvanelooks_cssSize) },
        { "/duskvane-update.js",
          "text/javascript",
          embedded (PageData::duskvaneupdate_js, PageData::duskvaneupdate_jsSize) },
        { "/favicon.ico", nullptr, {} },
        { "/x/duskvane-update.js", nullptr, {} },
        { "/Index.html", nullptr, {} },
        { "/index.html/", nullptr, {} },
        { "/../index.html", nullptr, {} },
        { "index.html", nullptr, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        const auto r = editorpage::serve (c.path);
        if (c.mime == nullptr)
        {
            EXPECT_FALSE (r.has_value());
            // A miss has no value to read, so the checks below must not run.
            continue;
        }
        ASSERT_TRUE (r.has_value());
        EXPECT_EQ (r->mimeType, c.mime);
        EXPECT_EQ (asText (*r), c.bytes);
    }
}

TEST (EditorResources, EveryAnswerOwnsItsBytes)
{
    auto first = editorpage::serve ("/");
    ASSERT_TRUE (first.has_value() && ! first->data.empty());
    // If both answers shared one buffer, the second would now start with X too.
    first->data[0] = std::byte { 'X' };
    const auto second = editorpage::serve ("/");
    EXPECT_EQ ((char) second->data[0], '<');
}
