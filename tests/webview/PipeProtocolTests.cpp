/*
 * Checks the framing used on a pipe by building frames with FrameWriter and taking them apart
 * again with FrameReader and readFrame. A frame is a four-byte length, low byte first, then a body
 * of that many bytes whose first byte is the kind. The field tests work on strings in memory,
 * while the reading tests send bytes through a real pipe, where a closed write end tells the
 * reader that nothing more will come.
 */
#include "WebView/Helper/PipeProtocol.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace webview::pipe;

namespace
{
// FrameReader takes the body alone, beginning at the kind byte, so the four length bytes are cut
// off here.
std::string bodyOf (const std::string& frame) { return frame.substr (4); }

struct Pipe
{
    Pipe() { EXPECT_EQ (pipe2 (fd, O_CLOEXEC), 0); }
    ~Pipe()
    {
        closeWrite();
        if (fd[0] >= 0)
            close (fd[0]);
    }
    void closeWrite()
    {
        if (fd[1] >= 0)
            close (fd[1]);
        // The destructor calls this again, and by then the same descriptor number could belong to
        // something else, so it must not be closed twice.
        fd[1] = -1;
    }
    int fd[2] { -1, -1 };
};
} // namespace

TEST (PipeProtocol, FieldsRoundTrip)
{
    FrameWriter w ((uint8_t) ToHelper::resource);
    // The length is given because the text begins with a zero byte, which would otherwise end it
    // at once: 3 raw bytes and the 7 of " binary" make 10.
    const std::string bytes ("\0\x01\xff binary", 10);
    const auto frame = w.u32 (0xdeadbeef).u8 (1).text ("text/css").text (bytes).u64 (0x0102030405060708ull).finish();

    // The length leaves out its own four bytes. Two of them are enough to compare, as this frame
    // is far shorter than 65536 bytes.
    ASSERT_EQ ((uint8_t) frame[0] + ((uint8_t) frame[1] << 8), (int) frame.size() - 4);
    const auto body = bodyOf (frame);
    FrameReader r (body);
    uint32_t id = 0;
    uint8_t found = 0;
    uint64_t big = 0;
    std::string mime, data;
    EXPECT_EQ (r.kind(), (uint8_t) 'R');
    ASSERT_TRUE (r.u32 (id) && r.u8 (found) && r.text (mime) && r.text (data) && r.u64 (big));
    EXPECT_EQ (id, 0xdeadbeefu);
    EXPECT_EQ (found, 1);
    EXPECT_EQ (mime, "text/css");
    EXPECT_EQ (data, bytes);
    EXPECT_EQ (big, 0x0102030405060708ull);
    EXPECT_FALSE (r.u8 (found)); // nothing left
}

TEST (PipeProtocol, TruncatedFieldsAreRefused)
{
    const auto frame = FrameWriter ((uint8_t) ToEditor::pageMessage).text ("hello").finish();
    // Runs from the kind byte alone to a body one byte short of whole, so the text is cut in its
    // length as well as in its characters.
    for (size_t cut = 1; cut < frame.size() - 4; ++cut)
    {
        const auto body = bodyOf (frame).substr (0, cut);
        FrameReader r (body);
        std::string text;
        EXPECT_FALSE (r.text (text)) << cut;
    }
}

TEST (PipeProtocol, LargeFramesBackToBackStayApart)
{
    Pipe p;
    const std::string big (12 * 1024 * 1024, 'x');
    // The big frame is far larger than a pipe's buffer, so writing and reading on one thread would
    // block for good in the write.
    std::thread writer (
        [&]
        {
            for (auto* text : { "first", big.c_str(), "last" })
            {
                const auto frame = FrameWriter ((uint8_t) ToEditor::pageMessage).text (text).finish();
                writeAll (p.fd[1], frame.data(), frame.size());
            }
            // Without this the read loop below would wait for a fourth frame instead of ending.
            p.closeWrite();
        });

    std::vector<std::string> got;
    std::string body;
    while (readFrame (p.fd[0], body) == ReadStatus::ok)
    {
        FrameReader r (body);
        std::string text;
        ASSERT_TRUE (r.text (text));
        got.push_back (text);
    }
    writer.join();

    ASSERT_EQ (got.size(), 3u);
    EXPECT_EQ (got[0], "first");
    EXPECT_TRUE (got[1] == big);
    EXPECT_EQ (got[2], "last");
}

TEST (PipeProtocol, BrokenPeerEndsReading)
{
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    // In turn: a body without even a kind byte, a length of 4294967295, 16 bytes promised with one
    // sent, and two of the four length bytes.
    const Case cases[] = {
        { "zero length", std::string ("\0\0\0\0", 4) },
        { "absurd length", std::string ("\xff\xff\xff\xff", 4) },
        { "cut short",
          std::string ("\x10\0\0\0"
                       "M",
                       5) },
        { "half a prefix", std::string ("\x10\0", 2) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Pipe p;
        // These few bytes fit in the pipe's buffer, so the write can finish before anyone reads.
        writeAll (p.fd[1], c.bytes.data(), c.bytes.size());
        p.closeWrite();
        std::string body;
        EXPECT_EQ (readFrame (p.fd[0], body), ReadStatus::closed);
    }
}

TEST (PipeProtocol, StopCheckEndsAWaitingRead)
{
    Pipe p;
    std::string body;
    int asked = 0;
    // Nothing is written and the write end stays open, so only the check can end this read: it
    // answers false twice and true the third time.
    EXPECT_EQ (readFrame (p.fd[0], body, [&] { return ++asked > 2; }), ReadStatus::stopped);
}
