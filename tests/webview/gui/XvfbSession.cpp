#include "XvfbSession.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

XvfbSession::XvfbSession()
{
    int fds[2];
    if (pipe2 (fds, O_CLOEXEC) != 0)
    {
        why = "pipe failed";
        return;
    }

    // Xvfb writes the display it took to fd 3 once clients can connect. It is told to
    // end with this process, so a test run killed by a timeout leaves no server behind.
    const pid_t parent = getpid();
    pid = fork();
    if (pid == 0)
    {
        prctl (PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit (1);
        dup2 (fds[1], 3);
        const int devNull = open ("/dev/null", O_WRONLY);
        dup2 (devNull, 1);
        dup2 (devNull, 2);
        execlp ("Xvfb",
                "Xvfb",
                "-displayfd",
                "3",
                "-screen",
                "0",
                "1920x1200x24",
                "-nolisten",
                "tcp",
                "-noreset",
                (char*) nullptr);
        _exit (127);
    }
    close (fds[1]);
    if (pid < 0)
    {
        pid = -1;
        close (fds[0]);
        why = "Xvfb could not be started";
        return;
    }

    std::string number;
    for (;;)
    {
        pollfd p { fds[0], POLLIN, 0 };
        if (poll (&p, 1, 15000) <= 0)
            break;
        char c = 0;
        if (read (fds[0], &c, 1) != 1 || c == '\n')
            break;
        number.push_back (c);
    }
    close (fds[0]);

    if (number.empty())
    {
        why = "Xvfb did not report a display (is the Debian package xvfb installed?)";
        kill (pid, SIGTERM);
        waitpid (pid, nullptr, 0);
        pid = -1;
        return;
    }

    name = ":" + number;
    setenv ("DISPLAY", name.c_str(), 1);
    unsetenv ("WAYLAND_DISPLAY");

    // JUCE takes the window manager's atoms only if they exist and uses them unchecked;
    // with no window manager running they are created here. Outside a JUCE application
    // nobody installs a lenient X error handler either, so one is installed too.
    if (auto* d = XOpenDisplay (name.c_str()))
    {
        for (auto* atom : { "WM_PROTOCOLS",
                            "WM_TAKE_FOCUS",
                            "WM_DELETE_WINDOW",
                            "_NET_WM_PING",
                            "WM_CHANGE_STATE",
                            "WM_STATE",
                            "_NET_WM_WINDOW_TYPE",
                            "_NET_WM_STATE",
                            "_NET_WM_STATE_HIDDEN",
                            "_NET_ACTIVE_WINDOW",
                            "_NET_WM_PID",
                            "_NET_WM_ICON",
                            "_NET_FRAME_EXTENTS",
                            "_NET_WM_WINDOW_TYPE_NORMAL",
                            "_NET_WM_STATE_SKIP_TASKBAR",
                            "_NET_WM_NAME",
                            "UTF8_STRING",
                            "_MOTIF_WM_HINTS",
                            "_NET_WM_STATE_ABOVE",
                            "_NET_WM_STATE_FULLSCREEN" })
            XInternAtom (d, atom, False);
        XSync (d, False);
        XCloseDisplay (d);
    }
    installLenientXErrorHandler();
}

XvfbSession::~XvfbSession()
{
    if (pid > 0)
    {
        kill (pid, SIGTERM);
        waitpid (pid, nullptr, 0);
    }
}

void installLenientXErrorHandler()
{
    XSetErrorHandler (
        [] (Display*, XErrorEvent* e)
        {
            std::fprintf (stderr, "X error %d (request %d) ignored\n", (int) e->error_code, (int) e->request_code);
            return 0;
        });
}
