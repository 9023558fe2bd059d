#include "HelperProcess.h"

#include "Helper/PipeProtocol.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace webview
{
namespace
{
// The helper sees its pipe ends as these descriptors.
constexpr int helperIn = 3;
constexpr int helperOut = 4;

// Silence shorter than this is normal: nothing to answer. Longer, and a ping asks.
constexpr int64_t pingAfterMs = 1000;

int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
}

// Stopped by a signal (or a debugger): it will not see its pipe close, nor take a SIGTERM.
bool isStoppedProcess (pid_t pid)
{
    char path[64];
    std::snprintf (path, sizeof (path), "/proc/%d/stat", (int) pid);
    FILE* f = std::fopen (path, "r");
    if (f == nullptr)
        return false;
    char line[512] = {};
    const auto n = std::fread (line, 1, sizeof (line) - 1, f);
    std::fclose (f);
    // "pid (name) S ...": the name may hold spaces and brackets, so the state follows the last ')'.
    const char* nameEnd = std::strrchr (line, ')');
    return n > 0 && nameEnd != nullptr && nameEnd[1] == ' ' && (nameEnd[2] == 'T' || nameEnd[2] == 't');
}

bool reaped (pid_t pid, int waitMs)
{
    for (int waited = 0;; waited += 10)
    {
        int status = 0;
        const auto r = waitpid (pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno == ECHILD))
            return true;
        if (waited >= waitMs)
            return false;
        juce::Thread::sleep (10);
    }
}

// Moves a descriptor above the helper's fixed numbers so that placing one end cannot
// overwrite the other.
int lifted (int fd)
{
    const int moved = fcntl (fd, F_DUPFD_CLOEXEC, 10);
    close (fd);
    return moved;
}
} // namespace

HelperProcess::HelperProcess (Listener& l)
    : juce::Thread ("web view pipe reader")
    , listener (l)
{
}

HelperProcess::~HelperProcess()
{
    stop();
    cancelPendingUpdate();
}

bool HelperProcess::start (const juce::File& executable, const juce::StringArray& extraArguments)
{
    stop();

    int in[2], out[2];
    if (pipe2 (in, O_CLOEXEC) != 0)
        return false;
    if (pipe2 (out, O_CLOEXEC) != 0)
    {
        close (in[0]);
        close (in[1]);
        return false;
    }

    int childIn = lifted (in[0]), childOut = lifted (out[1]);
    toHelper = lifted (in[1]);
    fromHelper = lifted (out[0]);

    // Big messages (presets, files) pass in fewer wake-ups with larger pipe buffers.
    fcntl (toHelper, F_SETPIPE_SZ, 1 << 20);
    fcntl (fromHelper, F_SETPIPE_SZ, 1 << 20);
    fcntl (toHelper, F_SETFL, fcntl (toHelper, F_GETFL) | O_NONBLOCK);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, childIn, helperIn);
    posix_spawn_file_actions_adddup2 (&actions, childOut, helperOut);
    // Nothing else of the host's reaches the helper, whatever the host left inheritable.
    posix_spawn_file_actions_addclosefrom_np (&actions, helperOut + 1);

    // Hosts may block or ignore signals; the helper starts with the defaults.
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    sigset_t none, defaults;
    sigemptyset (&none);
    sigemptyset (&defaults);
    for (int s : { SIGPIPE, SIGCHLD, SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM })
        sigaddset (&defaults, s);
    posix_spawnattr_setsigmask (&attributes, &none);
    posix_spawnattr_setsigdefault (&attributes, &defaults);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    juce::StringArray args { executable.getFullPathName(), "--in",     juce::String (helperIn),      "--out",
                             juce::String (helperOut),     "--parent", juce::String ((int) getpid()) };
    args.addArray (extraArguments);
    std::vector<std::string> storage;
    for (auto& a : args)
        storage.push_back (a.toStdString());
    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back (s.data());
    argv.push_back (nullptr);

    pid_t child = -1;
    const auto result = posix_spawn (&child, storage[0].c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attributes);
    close (childIn);
    close (childOut);

    if (result != 0)
    {
        closeFd (toHelper);
        closeFd (fromHelper);
        return false;
    }

    pid = child;
    {
        const juce::ScopedLock sl (queueLock);
        received.clear();
        ended = false;
    }
    answeredOnce = false;
    killedAsHung = false;
    noteLifeSign();
    lastPingMs = 0;
    startThread();
    writer = std::thread ([this] { writeFrames(); });
    return true;
}

bool HelperProcess::send (std::string frame, std::string replaceKey)
{
    if (toHelper < 0)
        return false;
    {
        const std::lock_guard<std::mutex> lock (outgoingLock);
        if (writerFailed)
            return false;
        outgoing.push (std::move (frame), std::move (replaceKey));
    }
    outgoingChanged.notify_one();
    return true;
}

void HelperProcess::noteLifeSign() { lastLifeSignMs.store (nowMs()); }

bool HelperProcess::killedForSilence()
{
    const auto limit = answeredOnce.load() ? silenceLimitMs : startLimitMs;
    if (nowMs() - lastLifeSignMs.load() <= limit)
        return false;

    // An answer already in the pipe but not yet read (this process was itself held up)
    // is no silence.
    pollfd p { fromHelper, POLLIN, 0 };
    if (::poll (&p, 1, 0) > 0)
        return false;

    killedAsHung = true;
    kill (pid, SIGKILL); // its pipe end closes with it, and the reader reports the end
    return true;
}

bool HelperProcess::writeWhole (const std::string& frame)
{
    const char* data = frame.data();
    size_t left = frame.size();
    while (left > 0)
    {
        {
            const std::lock_guard<std::mutex> lock (outgoingLock);
            if (writerShouldExit)
                return false;
        }
        const auto n = ::write (toHelper, data, left);
        if (n > 0)
        {
            // The helper takes what is written: alive, however long a big frame takes.
            noteLifeSign();
            data += n;
            left -= (size_t) n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
        {
            if (killedForSilence())
                return false;
            pollfd p { toHelper, POLLOUT, 0 };
            ::poll (&p, 1, 100);
            continue;
        }
        return false; // the helper is gone; the reader sees its end
    }
    return true;
}

void HelperProcess::writeFrames()
{
    const auto ping = pipe::FrameWriter ((uint8_t) pipe::ToHelper::ping).take();
    std::string frame;
    for (;;)
    {
        bool pinging = false, haveFrame = false;
        {
            std::unique_lock<std::mutex> lock (outgoingLock);
            outgoingChanged.wait_for (
                lock, std::chrono::milliseconds (100), [this] { return writerShouldExit || ! outgoing.empty(); });
            if (writerShouldExit)
                return;

            // Between frames, never inside one: a ping goes ahead of whatever waits.
            const auto now = nowMs();
            pinging =
                answeredOnce.load() && now - lastLifeSignMs.load() >= pingAfterMs && now - lastPingMs >= pingAfterMs;
            if (pinging)
                lastPingMs = now;
            else
                haveFrame = outgoing.pop (frame);
        }

        if (killedForSilence())
            break;
        if ((pinging || haveFrame) && ! writeWhole (pinging ? ping : frame))
            break;
    }

    const std::lock_guard<std::mutex> lock (outgoingLock);
    writerFailed = true;
    outgoing.clear();
}

void HelperProcess::stop()
{
    {
        const std::lock_guard<std::mutex> lock (outgoingLock);
        writerShouldExit = true;
    }
    outgoingChanged.notify_one();
    if (writer.joinable())
        writer.join();
    closeFd (toHelper); // the helper's cue to exit

    signalThreadShouldExit();
    stopThread (2000);
    closeFd (fromHelper);

    // A stop asked for here is no news for the listener: drop what the reader saw last.
    {
        const juce::ScopedLock sl (queueLock);
        received.clear();
        ended = false;
    }
    cancelPendingUpdate();

    if (pid > 0)
    {
        // A stopped or hung helper cannot take its cue; waiting for it would hold up the caller.
        if (killedAsHung.load() || isStoppedProcess (pid))
            kill (pid, SIGKILL);

        if (! reaped (pid, 1500))
        {
            kill (pid, SIGTERM);
            if (! reaped (pid, 500))
            {
                kill (pid, SIGKILL);
                reaped (pid, 2000);
            }
        }
        pid = -1;
    }

    const std::lock_guard<std::mutex> lock (outgoingLock);
    outgoing.clear();
    writerShouldExit = false;
    writerFailed = false;
}

void HelperProcess::closeFd (int& fd)
{
    if (fd >= 0)
        close (fd);
    fd = -1;
}

void HelperProcess::run()
{
    std::string body;
    for (;;)
    {
        const auto status = pipe::readFrame (fromHelper, body, [this] { return threadShouldExit(); });
        if (status == pipe::ReadStatus::stopped)
            return;

        if (status == pipe::ReadStatus::ok)
        {
            noteLifeSign();
            answeredOnce = true;
            if ((pipe::ToEditor) (uint8_t) body[0] == pipe::ToEditor::alive)
                continue; // for the writer's silence rule only
        }

        {
            const juce::ScopedLock sl (queueLock);
            if (status == pipe::ReadStatus::ok)
                received.push_back (std::move (body));
            else
                ended = true;
        }
        triggerAsyncUpdate();

        if (status != pipe::ReadStatus::ok)
            return;
        body = {};
    }
}

void HelperProcess::handleAsyncUpdate()
{
    // One frame per call, the next call queued first: the listener may delete this
    // object, and nothing here touches a member after the listener has run.
    std::string body;
    bool justEnded = false;
    {
        const juce::ScopedLock sl (queueLock);
        if (! received.empty())
        {
            body = std::move (received.front());
            received.pop_front();
            if (! received.empty() || ended)
                triggerAsyncUpdate();
        }
        else
        {
            justEnded = ended;
            ended = false;
        }
    }

    if (! body.empty())
        listener.helperFrameReceived (body);
    else if (justEnded)
        listener.helperEnded();
}
} // namespace webview
