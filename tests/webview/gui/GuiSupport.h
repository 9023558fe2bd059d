#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace guitest
{
/** Runs the message loop until the condition holds or the time is up; true if it held. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs);

/** Runs the message loop for a while. */
void pump (int ms);

/** The process exists and is not a zombie. */
bool processAlive (int pid);

/** The process is stopped (by a signal or a tracer). */
bool processStopped (int pid);

/** Every live process whose parent is pid, found through /proc. */
std::vector<int> childProcesses (int pid);

/** The program file a process runs. */
juce::String executableOf (int pid);

/** Waits (pumping messages) until none of the processes is alive. */
bool allGone (const std::vector<int>& pids, int timeoutMs);

/** Distinct colours in the X server's picture of a screen area, counted on a grid. */
int distinctColoursOnScreen (juce::Rectangle<int> screenArea);

/** The colour the X server shows at a screen point. */
juce::Colour colourOnScreen (juce::Point<int> screenPoint);

/** A digest of every pixel the X server shows in a screen area (0 if it cannot be read). */
juce::uint64 screenDigest (juce::Rectangle<int> screenArea);

/** Waits (pumping messages) until the picture of a screen area has stayed the same for
    quietMs: WebKit under Xvfb repaints a changed page late, and in pieces. */
bool waitForSettledPicture (juce::Rectangle<int> screenArea, int quietMs, int timeoutMs);

/** Runs a program with arguments (no shell) and waits for it; true if it exited 0. */
bool run (const juce::StringArray& argv, int timeoutMs = 20000);
} // namespace guitest

namespace guitest
{
/** A top-level X window with this title, or 0. */
unsigned long findTopLevelWindow (const juce::String& title);

/** Where a window lies on the screen. */
juce::Rectangle<int> windowScreenBounds (unsigned long window);

/** Asks a window to close the way a window manager's close button does (WM_DELETE_WINDOW). */
void askWindowToClose (unsigned long window);

/** The first window at or below top (depth first) that a process made, by its
    _NET_WM_PID (which GTK writes on its windows, an embedded plug's too), or 0. */
unsigned long findWindowOfProcess (unsigned long top, int pid);
} // namespace guitest

namespace guitest
{
/** A child program started without a shell; killed on destruction if still running. */
class Spawned
{
public:
    explicit Spawned (const juce::StringArray& argv);
    Spawned (const Spawned&) = delete;
    Spawned& operator= (const Spawned&) = delete;
    ~Spawned();

    int pid() const { return processId; }
    /** Waits (pumping messages) for it to exit; true if it did. */
    bool waitForExit (int timeoutMs);
    void kill();

private:
    int processId = -1;
};
} // namespace guitest
