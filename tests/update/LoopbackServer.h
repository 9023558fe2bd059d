/*
 * Starts a Python server as a child process and talks to it over two pipes: one is the child's
 * stdin, held open for as long as the server is wanted, the other brings back the port it listens
 * on. The constructor blocks until that line has come or the pipe ends, so isRunning() has its
 * answer at once and url() can be used when it is true.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace updatetest
{
/** The suite's HTTP server on 127.0.0.1 (loopback_server.py), serving files from a
    folder. It stops when this object closes its stdin, and by itself when idle. */
class LoopbackServer
{
public:
    explicit LoopbackServer (const juce::File& root)
    {
        int toChild[2], fromChild[2];
        if (::pipe (toChild) != 0 || ::pipe (fromChild) != 0)
            return;

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2 (&actions, fromChild[1], 1);
        // The child must not keep the write end of its own stdin: it would never see end of file
        // there.
        posix_spawn_file_actions_addclose (&actions, toChild[1]);
        posix_spawn_file_actions_addclose (&actions, fromChild[0]);

        const std::string script = UPDATE_TEST_SERVER, folder = root.getFullPathName().toStdString();
        char* argv[] = { (char*) "python3", (char*) script.c_str(), (char*) folder.c_str(), nullptr };
        const bool started = posix_spawnp (&pid, "python3", &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy (&actions);
        ::close (toChild[0]);
        ::close (fromChild[1]);
        input = toChild[1];
        if (! started)
        {
            pid = -1;
            ::close (fromChild[0]);
            return;
        }

        // The first line is the port.
        std::string line;
        char c;
        // Stops at a newline, at end of file or after 16 characters. A child that exits without a
        // word leaves the line empty, which atoi turns into port 0, so isRunning() is false.
        while (::read (fromChild[0], &c, 1) == 1 && c != '\n' && line.size() < 16)
            line += c;
        ::close (fromChild[0]);
        port = std::atoi (line.c_str());
    }

    ~LoopbackServer()
    {
        // Close before waiting: in the other order waitpid would block on a server whose stdin is
        // still open.
        if (input >= 0)
            ::close (input);
        if (pid > 0)
        {
            int status = 0;
            ::waitpid (pid, &status, 0);
        }
    }

    bool isRunning() const { return port > 0; }
    juce::String url (const juce::String& path) const { return "http://127.0.0.1:" + juce::String (port) + path; }

private:
    pid_t pid = -1;
    int input = -1;
    int port = 0;
};
} // namespace updatetest
