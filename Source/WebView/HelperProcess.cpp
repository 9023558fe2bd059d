#include "HelperProcess.h"

#include "Helper/PipeProtocol.h"

#include <csignal>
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

// A helper that takes no input for this long is treated as hung.
constexpr int writeStallMs = 5000;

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
    startThread();
    return true;
}

bool HelperProcess::send (const std::string& frame)
{
    if (toHelper < 0)
        return false;

    const char* data = frame.data();
    size_t left = frame.size();
    int stalledMs = 0;
    while (left > 0)
    {
        const auto n = ::write (toHelper, data, left);
        if (n > 0)
        {
            data += n;
            left -= (size_t) n;
            stalledMs = 0;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN && stalledMs < writeStallMs)
        {
            pollfd p { toHelper, POLLOUT, 0 };
            ::poll (&p, 1, 50);
            stalledMs += 50;
            continue;
        }
        // Gone or hung: a part-written frame would garble everything after it.
        closeFd (toHelper);
        return false;
    }
    return true;
}

void HelperProcess::stop()
{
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
