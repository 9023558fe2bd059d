#pragma once

// The framing both ends of the web-view pipe speak. Header-only and free of JUCE and
// GTK, so the plug-in and the helper executable share one definition.
//
// A frame is a 4-byte little-endian length, then that many bytes: one kind byte and
// the kind's payload. Integers inside a payload are little-endian; a "text" is a
// 4-byte length followed by its UTF-8 bytes. Payloads may be many megabytes (whole
// presets, files as Base64), so nothing here assumes a message fits a pipe buffer.

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace webview::pipe
{
/** A frame larger than this is taken as a broken peer, not as a message. */
constexpr uint32_t maxFrameBytes = 512u * 1024u * 1024u;

/** Frames from the editor to the helper. */
enum class ToHelper : uint8_t
{
    navigate = 'N',  // text url
    evaluate = 'E',  // u32 call id (0: no answer wanted), text script
    resource = 'R',  // u32 request id, u8 found, text MIME type, text bytes
    ping = 'H',      // nothing: the helper answers with alive from its main loop
    startDrag = 'D', // u32 drag id, text absolute file path: a file drag from the press in progress
    quit = 'Q'       // nothing
};

/** Frames from the helper to the editor. */
enum class ToEditor : uint8_t
{
    plugReady = 'P',       // u64 X11 window id of the GtkPlug
    pageMessage = 'M',     // text: JSON {"id": ..., "value": ...} posted by the page
    resourceRequest = 'G', // u32 request id, text path
    evaluated = 'V',       // u32 call id, u8 ok, text JSON result or error
    loaded = 'L',          // text url of the page that finished loading
    refused = 'X',         // text url of a navigation that was not allowed
    alive = 'A',           // nothing: the answer to a ping
    dragBegun = 'D'        // u32 drag id, u8 began: the answer to startDrag
};

//==============================================================================
/** Builds one frame's bytes. */
class FrameWriter
{
public:
    explicit FrameWriter (uint8_t kind)
    {
        bytes.resize (4);
        bytes.push_back ((char) kind);
    }

    FrameWriter& u8 (uint8_t v)
    {
        bytes.push_back ((char) v);
        return *this;
    }

    FrameWriter& u32 (uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back ((char) ((v >> (8 * i)) & 0xff));
        return *this;
    }

    FrameWriter& u64 (uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            bytes.push_back ((char) ((v >> (8 * i)) & 0xff));
        return *this;
    }

    FrameWriter& text (const char* data, size_t size)
    {
        u32 ((uint32_t) size);
        bytes.append (data, size);
        return *this;
    }

    FrameWriter& text (const std::string& s) { return text (s.data(), s.size()); }

    /** The finished frame, its length prefix filled in. */
    const std::string& finish()
    {
        const auto size = (uint32_t) (bytes.size() - 4);
        for (int i = 0; i < 4; ++i)
            bytes[(size_t) i] = (char) ((size >> (8 * i)) & 0xff);
        return bytes;
    }

    /** The finished frame, moved out (the writer is empty afterwards). */
    std::string take()
    {
        finish();
        return std::move (bytes);
    }

private:
    std::string bytes;
};

/** Reads the fields of one received frame; every read is bounds-checked. It refers to
    the caller's frame body, which must outlive it. */
class FrameReader
{
public:
    explicit FrameReader (const std::string& frameBody)
        : body (frameBody)
    {
    }

    uint8_t kind() const { return body.empty() ? 0 : (uint8_t) body[0]; }

    bool u8 (uint8_t& out)
    {
        if (! has (1))
            return false;
        out = (uint8_t) body[pos++];
        return true;
    }

    bool u32 (uint32_t& out)
    {
        if (! has (4))
            return false;
        out = 0;
        for (int i = 0; i < 4; ++i)
            out |= (uint32_t) (uint8_t) body[pos++] << (8 * i);
        return true;
    }

    bool u64 (uint64_t& out)
    {
        if (! has (8))
            return false;
        out = 0;
        for (int i = 0; i < 8; ++i)
            out |= (uint64_t) (uint8_t) body[pos++] << (8 * i);
        return true;
    }

    bool text (std::string& out)
    {
        uint32_t size = 0;
        if (! u32 (size) || ! has (size))
            return false;
        out.assign (body, pos, size);
        pos += size;
        return true;
    }

private:
    bool has (size_t n) const { return pos <= body.size() && body.size() - pos >= n; }

    const std::string& body;
    size_t pos = 1; // after the kind byte
};

//==============================================================================
/** Writes all bytes, retrying on interrupts and short writes. False when the peer is gone. */
inline bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto n = ::write (fd, data, size);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN)
            {
                pollfd p { fd, POLLOUT, 0 };
                ::poll (&p, 1, 100);
                continue;
            }
            return false;
        }
        data += n;
        size -= (size_t) n;
    }
    return true;
}

/** Outcome of waiting for input. */
enum class ReadStatus
{
    ok,
    closed, // end of file or a broken frame: the peer is gone
    stopped // the caller's stop check said so
};

/** Reads exactly size bytes, polling so that shouldStop is asked every 100 ms. */
template <typename StopCheck>
ReadStatus readExactly (int fd, char* data, size_t size, StopCheck&& shouldStop)
{
    while (size > 0)
    {
        if (shouldStop())
            return ReadStatus::stopped;

        pollfd p { fd, POLLIN, 0 };
        const auto ready = ::poll (&p, 1, 100);
        if (ready < 0 && errno != EINTR)
            return ReadStatus::closed;
        if (ready <= 0)
            continue;

        const auto n = ::read (fd, data, size);
        if (n == 0)
            return ReadStatus::closed;
        if (n < 0)
        {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return ReadStatus::closed;
        }
        data += n;
        size -= (size_t) n;
    }
    return ReadStatus::ok;
}

/** Reads one whole frame body (kind byte and payload) into out. */
template <typename StopCheck>
ReadStatus readFrame (int fd, std::string& out, StopCheck&& shouldStop)
{
    unsigned char prefix[4];
    if (auto s = readExactly (fd, reinterpret_cast<char*> (prefix), 4, shouldStop); s != ReadStatus::ok)
        return s;

    const uint32_t size = (uint32_t) prefix[0] | ((uint32_t) prefix[1] << 8) | ((uint32_t) prefix[2] << 16)
                          | ((uint32_t) prefix[3] << 24);
    if (size == 0 || size > maxFrameBytes)
        return ReadStatus::closed;

    out.resize (size);
    return readExactly (fd, out.data(), size, shouldStop);
}

inline ReadStatus readFrame (int fd, std::string& out)
{
    return readFrame (fd, out, [] { return false; });
}
} // namespace webview::pipe
