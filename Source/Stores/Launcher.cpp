#include "Launcher.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

extern char** environ;

namespace launcher
{
namespace
{
/** Collects the ending of every opener started here, polling without waiting, so no
    finished child stays a zombie in the host. Lives on the message thread until JUCE
    shuts down; an opener still running then is left to the system. */
class Reaper : private juce::Timer, private juce::DeletedAtShutdown
{
public:
    static void add (pid_t pid)
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (instance == nullptr)
            instance = new Reaper();
        instance->children.push_back (pid);
        instance->startTimer (250); // Timer is safe to start from any thread
    }

    ~Reaper() override
    {
        stopTimer();
        const std::lock_guard<std::mutex> guard (lock);
        collect();
        instance = nullptr;
    }

private:
    void timerCallback() override
    {
        const std::lock_guard<std::mutex> guard (lock);
        collect();
        if (children.empty())
            stopTimer();
    }

    void collect()
    {
        std::vector<pid_t> running;
        for (auto pid : children)
        {
            int status = 0;
            const auto r = waitpid (pid, &status, WNOHANG);
            if (r == 0 || (r < 0 && errno == EINTR))
                running.push_back (pid);
        }
        children = std::move (running);
    }

    static inline std::mutex lock;
    static inline Reaper* instance = nullptr;
    std::vector<pid_t> children;
};
} // namespace

const char* opener()
{
#if JUCE_MAC
    return "open";
#else
    return "xdg-open";
#endif
}

pid_t start (const juce::String& program, const juce::StringArray& args)
{
    std::vector<std::string> storage { program.toStdString() };
    for (const auto& a : args)
        storage.push_back (a.toStdString());
    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back (s.data());
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
    // The host's pipes and sockets (the page helper's among them) stay the host's.
    posix_spawn_file_actions_addclosefrom_np (&actions, STDERR_FILENO + 1);
#endif

    // Hosts may block or ignore signals; the opener starts with the defaults, in a
    // session of its own so that it outlives a host stopped from its terminal.
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    sigset_t none, defaults;
    sigemptyset (&none);
    sigemptyset (&defaults);
    for (int s : { SIGPIPE, SIGCHLD, SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM })
        sigaddset (&defaults, s);
    posix_spawnattr_setsigmask (&attributes, &none);
    posix_spawnattr_setsigdefault (&attributes, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
    flags |= POSIX_SPAWN_SETSID;
#endif
    posix_spawnattr_setflags (&attributes, flags);

    pid_t child = -1;
    const auto result = program.containsChar ('/')
                            ? posix_spawn (&child, argv[0], &actions, &attributes, argv.data(), environ)
                            : posix_spawnp (&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attributes);
    return result == 0 ? child : -1;
}

bool openForUser (const juce::String& addressOrPath)
{
    // The opener would read a leading "-" as one of its own options.
    if (addressOrPath.isEmpty() || addressOrPath.startsWithChar ('-'))
        return false;
    const auto pid = start (opener(), { addressOrPath });
    if (pid < 0)
        return false;
    Reaper::add (pid);
    return true;
}

bool openForUser (const juce::File& fileOrFolder)
{
    return fileOrFolder != juce::File() && openForUser (fileOrFolder.getFullPathName());
}

bool reveal (const juce::File& fileOrFolder)
{
    return openForUser (fileOrFolder.isDirectory() ? fileOrFolder : fileOrFolder.getParentDirectory());
}
} // namespace launcher
