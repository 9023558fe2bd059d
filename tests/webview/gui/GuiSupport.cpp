#include "GuiSupport.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <set>

namespace guitest
{
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

bool processAlive (int pid)
{
    const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
    if (stat.isEmpty())
        return false;
    const auto state = stat.fromLastOccurrenceOf (")", false, false).trimStart().substring (0, 1);
    return state != "Z" && state != "X";
}

std::vector<int> childProcesses (int pid)
{
    std::vector<int> children;
    for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        const auto name = entry.getFileName();
        if (! name.containsOnly ("0123456789"))
            continue;
        const auto stat = entry.getChildFile ("stat").loadFileAsString();
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", "");
        if (fields.size() > 1 && fields[1].getIntValue() == pid && processAlive (name.getIntValue()))
            children.push_back (name.getIntValue());
    }
    return children;
}

bool allGone (const std::vector<int>& pids, int timeoutMs)
{
    return pumpUntil ([&]
    {
        for (auto p : pids)
            if (processAlive (p))
                return false;
        return true;
    }, timeoutMs);
}

int distinctColoursOnScreen (juce::Rectangle<int> area)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr || area.isEmpty())
        return 0;

    const auto root = DefaultRootWindow (display);
    auto* image = XGetImage (display, root, area.getX(), area.getY(), (unsigned) area.getWidth(),
                             (unsigned) area.getHeight(), AllPlanes, ZPixmap);
    std::set<unsigned long> colours;
    if (image != nullptr)
    {
        for (int y = 0; y < area.getHeight(); y += 3)
            for (int x = 0; x < area.getWidth(); x += 3)
                colours.insert (XGetPixel (image, x, y));
        XDestroyImage (image);
    }
    XCloseDisplay (display);
    return (int) colours.size();
}

bool run (const juce::StringArray& argv, int timeoutMs)
{
    juce::ChildProcess child;
    if (! child.start (argv, 0))
        return false;
    if (! child.waitForProcessToFinish (timeoutMs))
    {
        child.kill();
        return false;
    }
    return child.getExitCode() == 0;
}
} // namespace guitest
