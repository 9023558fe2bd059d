#include "OpenForUser.h"

#if JUCE_LINUX || JUCE_BSD
# include <cerrno>
# include <csignal>
# include <fcntl.h>
# include <sys/wait.h>
# include <unistd.h>

extern char** environ;
#endif

namespace duskvane::launch
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
/** The full path of a program on PATH, found before forking (the child may only
    make async-signal-safe calls). */
std::string findOnPath (const char* program)
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/local/bin:/usr/bin:/bin");
    for (const auto& dir : juce::StringArray::fromTokens (path, ":", {}))
    {
        if (! juce::File::isAbsolutePath (dir))
            continue;
        const auto candidate = (dir + "/" + program).toStdString();
        if (::access (candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}
} // namespace

bool openForUser (const juce::String& addressOrPath)
{
    if (addressOrPath.isEmpty())
        return false;

    const auto program = findOnPath ("xdg-open");
    if (program.empty())
        return false;

    const auto argument = addressOrPath.toStdString();
    char* argv[] = { const_cast<char*> (program.c_str()), const_cast<char*> (argument.c_str()), nullptr };

    // Two forks: the opener's parent exits at once and is reaped here, so the opener
    // (which may live as long as the browser it starts) never becomes our zombie.
    const pid_t child = ::fork();
    if (child < 0)
        return false;

    if (child == 0)
    {
        const pid_t opener = ::fork();
        if (opener == 0)
        {
            sigset_t none;
            sigemptyset (&none);
            sigprocmask (SIG_SETMASK, &none, nullptr);
            const int devNull = ::open ("/dev/null", O_RDWR);
            if (devNull >= 0)
            {
                ::dup2 (devNull, 0);
                ::dup2 (devNull, 1);
                ::dup2 (devNull, 2);
            }
            for (int fd = 3; fd < 1024; ++fd)
                ::close (fd);
            ::execve (argv[0], argv, environ);
            ::_exit (127);
        }
        ::_exit (opener < 0 ? 1 : 0);
    }

    int status = 0;
    while (::waitpid (child, &status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
#else
bool openForUser (const juce::String& addressOrPath)
{
    if (addressOrPath.isEmpty())
        return false;
    if (addressOrPath.contains ("://"))
        return juce::URL (addressOrPath).launchInDefaultBrowser();
    return juce::File (addressOrPath).startAsProcess();
}
#endif
} // namespace duskvane::launch
