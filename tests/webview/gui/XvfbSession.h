#pragma once

#include <string>
#include <sys/types.h>

/** A private X server for the window tests: Xvfb on a display number it picks itself,
    exported as DISPLAY for this process and its children, ended on destruction. */
class XvfbSession
{
public:
    XvfbSession();
    ~XvfbSession();

    bool isRunning() const { return pid > 0; }
    const std::string& display() const { return name; }
    const std::string& failure() const { return why; }

private:
    pid_t pid = -1;
    std::string name, why;
};

/** Xlib's own error handler ends the process; outside a JUCE application nobody else
    installs one, so the tests put in one that reports and carries on. */
void installLenientXErrorHandler();
