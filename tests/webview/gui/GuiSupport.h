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

/** Every live process whose parent is pid, found through /proc. */
std::vector<int> childProcesses (int pid);

/** Waits (pumping messages) until none of the processes is alive. */
bool allGone (const std::vector<int>& pids, int timeoutMs);

/** Distinct colours in the X server's picture of a screen area, counted on a grid. */
int distinctColoursOnScreen (juce::Rectangle<int> screenArea);

/** Runs a program with arguments (no shell) and waits for it; true if it exited 0. */
bool run (const juce::StringArray& argv, int timeoutMs = 20000);
} // namespace guitest
