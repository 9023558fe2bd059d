/*
 * Gives the GUI tests their means of waiting, of looking at processes through /proc and at the
 * screen through Xlib, and of starting and ending other programs. The waits for a condition rest
 * on pumpUntil, which keeps this process's message loop running while it polls. The screen and
 * window functions share one X connection and report a missing display as zero or an empty value.
 * Spawned owns a child process and reaps it, so that none outlives its object.
 */
#include "GuiSupport.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <csignal>
#include <string>
#include <unistd.h>
#include <cstdio>
#include <set>

namespace guitest
{
namespace
{
// One connection for every look at the screen: opening one per look would run the
// server out of client slots during long polls.
Display* screenConnection()
{
    // Opened on first use and then kept; a failed open is remembered as null as well, so every
    // caller checks for it.
    static Display* display = XOpenDisplay (nullptr);
    return display;
}
} // namespace

// The condition is tested before the clock, so one that already holds succeeds even with a timeout
// of 0. It runs on the calling thread between slices of message dispatch.
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        // Short dispatch slices let timers, paints and callbacks run; a plain sleep would hold up
        // the very work the condition waits for.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    return true;
}

void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

bool processAlive (int pid)
{
    const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
    if (stat.isEmpty())
        return false;
    // The program name stands in brackets and may itself contain spaces or brackets, so parsing
    // starts after the last ")": "42 (a) b) S 7" yields "S".
    const auto state = stat.fromLastOccurrenceOf (")", false, false).trimStart().substring (0, 1);
    // A zombie has already exited and only waits for its parent to collect it, so it counts as
    // gone.
    return state != "Z" && state != "X";
}

bool processStopped (int pid)
{
    const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
    // T is a process stopped by a signal, t one stopped by a tracer. A process that no longer
    // exists gives an empty state and so false.
    const auto state = stat.fromLastOccurrenceOf (")", false, false).trimStart().substring (0, 1);
    return state == "T" || state == "t";
}

// Finds direct children only; grandchildren need a further call with the child's id.
std::vector<int> childProcesses (int pid)
{
    std::vector<int> children;
    for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        const auto name = entry.getFileName();
        if (! name.containsOnly ("0123456789"))
            continue;
        const auto stat = entry.getChildFile ("stat").loadFileAsString();
        const auto fields =
            juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", "");
        // Behind the name, field 0 is the state and field 1 the parent: "42 (sh) S 7" is a child
        // of 7. A process that ends during the scan has an empty stat and drops out on the size
        // test.
        if (fields.size() > 1 && fields[1].getIntValue() == pid && processAlive (name.getIntValue()))
            children.push_back (name.getIntValue());
    }
    return children;
}

juce::String executableOf (int pid)
{
    char target[4096];
    // readlink adds no terminating zero, so n sets the string's length; a failure returns -1 and
    // becomes an empty string.
    const auto n = readlink (("/proc/" + std::to_string (pid) + "/exe").c_str(), target, sizeof (target) - 1);
    return n > 0 ? juce::String::fromUTF8 (target, (int) n) : juce::String();
}

bool allGone (const std::vector<int>& pids, int timeoutMs)
{
    // All the processes must be gone in the same pass; an empty list succeeds at once.
    return pumpUntil (
        [&]
        {
            for (auto p : pids)
                if (processAlive (p))
                    return false;
            return true;
        },
        timeoutMs);
}

int distinctColoursOnScreen (juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return 0;
    auto* display = screenConnection();
    if (display == nullptr)
        return 0;

    const auto root = DefaultRootWindow (display);
    // Reading from the root window captures what is really displayed there, including any window
    // lying on top. The area has to lie within the screen.
    auto* image = XGetImage (display,
                             root,
                             area.getX(),
                             area.getY(),
                             (unsigned) area.getWidth(),
                             (unsigned) area.getHeight(),
                             AllPlanes,
                             ZPixmap);
    std::set<unsigned long> colours;
    if (image != nullptr)
    {
        // Sampling every third pixel both ways is enough to tell a blank window from a drawn one:
        // 300 by 300 pixels need 10,000 reads instead of 90,000.
        for (int y = 0; y < area.getHeight(); y += 3)
            for (int x = 0; x < area.getWidth(); x += 3)
                colours.insert (XGetPixel (image, x, y));
        XDestroyImage (image);
    }
    return (int) colours.size();
}

juce::Colour colourOnScreen (juce::Point<int> point)
{
    auto* display = screenConnection();
    if (display == nullptr)
        return {};
    auto* image = XGetImage (display, DefaultRootWindow (display), point.x, point.y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};
    const auto p = XGetPixel (image, 0, 0);
    XDestroyImage (image);
    // Assumes eight bits per channel with red highest: 0x336699 splits into 0x33, 0x66 and 0x99,
    // the casts dropping the higher bits.
    return juce::Colour ((juce::uint8) (p >> 16), (juce::uint8) (p >> 8), (juce::uint8) p);
}

// Reads every pixel, so even a one-pixel change such as a caret counts. 0 stands for "no picture",
// which waitForSettledPicture relies on.
juce::uint64 screenDigest (juce::Rectangle<int> area)
{
    auto* display = screenConnection();
    if (area.isEmpty() || display == nullptr)
        return 0;
    auto* image = XGetImage (display,
                             DefaultRootWindow (display),
                             area.getX(),
                             area.getY(),
                             (unsigned) area.getWidth(),
                             (unsigned) area.getHeight(),
                             AllPlanes,
                             ZPixmap);
    if (image == nullptr)
        return 0;
    juce::uint64 hash = 14695981039346656037ull; // FNV-1a over the pixels
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            hash = (hash ^ (juce::uint64) XGetPixel (image, x, y)) * 1099511628211ull;
    XDestroyImage (image);
    return hash;
}

// Succeeds once the digest has stayed the same for quietMs. With quietMs at 300 and looks about
// 100 ms apart, a change seen at 500 means success at about 800 at the earliest.
bool waitForSettledPicture (juce::Rectangle<int> area, int quietMs, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    auto last = screenDigest (area);
    auto since = juce::Time::getMillisecondCounter();
    while (juce::Time::getMillisecondCounter() < end)
    {
        // Pumping rather than sleeping lets windows of this process go on painting between two
        // looks.
        pump (100);
        const auto now = screenDigest (area);
        // A digest of 0 restarts the quiet period too; otherwise repeated failed reads would pass
        // for a still picture.
        if (now != last || now == 0)
        {
            last = now;
            since = juce::Time::getMillisecondCounter();
        }
        else if (juce::Time::getMillisecondCounter() - since >= (juce::uint32) quietMs)
            return true;
    }
    return false;
}

// True only if the command started, ended in time and returned 0. The wait doesn't dispatch
// messages, so input the command produces is handled when the caller next pumps.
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

namespace guitest
{
// Compares whole titles, and only of the root's direct children, which is where top-level windows
// sit when no window manager puts a frame around them. Returns 0 if none matches.
unsigned long findTopLevelWindow (const juce::String& title)
{
    auto* display = screenConnection();
    if (display == nullptr)
        return 0;

    unsigned long found = 0;
    Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, DefaultRootWindow (display), &rootReturn, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count && found == 0; ++i)
        {
            // JUCE writes WM_NAME as UTF-8 text, other toolkits _NET_WM_NAME; read both raw.
            for (auto* property : { "WM_NAME", "_NET_WM_NAME" })
            {
                Atom type = 0;
                int format = 0;
                unsigned long items = 0, after = 0;
                unsigned char* data = nullptr;
                if (XGetWindowProperty (display,
                                        children[i],
                                        XInternAtom (display, property, False),
                                        0,
                                        1024,
                                        False,
                                        AnyPropertyType,
                                        &type,
                                        &format,
                                        &items,
                                        &after,
                                        &data)
                        == Success
                    && data != nullptr)
                {
                    // Format 8 means the items are bytes, so items is also the text's length.
                    if (format == 8 && juce::String::fromUTF8 ((const char*) data, (int) items) == title)
                        found = children[i];
                    XFree (data);
                }
            }
        }
        if (children != nullptr)
            XFree (children);
    }
    return found;
}

juce::Rectangle<int> windowScreenBounds (unsigned long window)
{
    if (window == 0)
        return {};
    auto* display = screenConnection();
    if (display == nullptr)
        return {};
    XWindowAttributes attributes {};
    int x = 0, y = 0;
    Window child = 0;
    juce::Rectangle<int> bounds;
    // The attributes give a position relative to the parent window, so the window's own origin is
    // translated to the root to get screen coordinates.
    if (XGetWindowAttributes (display, window, &attributes) != 0
        && XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child) != 0)
        bounds = { x, y, attributes.width, attributes.height };
    return bounds;
}

// Searches depth first, starting with top itself, for a window whose _NET_WM_PID equals pid. This
// also finds another process's window embedded deep inside a host's window.
unsigned long findWindowOfProcess (unsigned long top, int pid)
{
    auto* display = screenConnection();
    if (display == nullptr || top == 0)
        return 0;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool ours = false;
    if (XGetWindowProperty (display,
                            top,
                            XInternAtom (display, "_NET_WM_PID", False),
                            0,
                            1,
                            False,
                            XA_CARDINAL,
                            &type,
                            &format,
                            &items,
                            &after,
                            &data)
            == Success
        && data != nullptr)
    {
        // Xlib delivers format 32 items as C longs, eight bytes each on 64-bit Linux, hence the
        // cast to unsigned long instead of a 32-bit type.
        ours = format == 32 && items == 1 && (int) *reinterpret_cast<unsigned long*> (data) == pid;
        XFree (data);
    }
    if (ours)
        return top;

    unsigned long found = 0;
    Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, top, &rootReturn, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count && found == 0; ++i)
            found = findWindowOfProcess (children[i], pid);
        if (children != nullptr)
            XFree (children);
    }
    return found;
}

// Sends the message a title bar's close button would, so the program goes through its own closing
// code. It may take its time, so callers have to wait for the result.
void askWindowToClose (unsigned long window)
{
    auto* display = screenConnection();
    if (display == nullptr)
        return;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (display, window, False, NoEventMask, &event);
    // Without this the event could stay in Xlib's output buffer until some later request.
    XSync (display, False);
}
} // namespace guitest

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace guitest
{
// The first argument must be a path to the program, as posix_spawn doesn't search PATH. The child
// inherits this process's environment, including DISPLAY.
Spawned::Spawned (const juce::StringArray& argv)
{
    std::vector<std::string> storage;
    for (auto& a : argv)
        storage.push_back (a.toStdString());
    std::vector<char*> args;
    // Pointers are taken only after storage is complete: a growing vector moves its strings, and
    // short ones keep their text inside the object.
    for (auto& s : storage)
        args.push_back (s.data());
    args.push_back (nullptr);
    // The program starts with default signal handling, whatever this process has blocked.
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    sigset_t none, all;
    sigemptyset (&none);
    sigfillset (&all);
    posix_spawnattr_setsigmask (&attributes, &none);
    posix_spawnattr_setsigdefault (&attributes, &all);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t p = -1;
    if (! storage.empty() && posix_spawn (&p, storage[0].c_str(), nullptr, &attributes, args.data(), environ) == 0)
        processId = (int) p;
    posix_spawnattr_destroy (&attributes);
}

Spawned::~Spawned() { kill(); }

// Polls with WNOHANG so the message loop stays alive. Reaping frees the id for reuse by the
// system, so processId is cleared to keep a later kill() from hitting a stranger.
bool Spawned::waitForExit (int timeoutMs)
{
    if (processId <= 0)
        return true;
    const bool done = pumpUntil ([this] { return waitpid (processId, nullptr, WNOHANG) == processId; }, timeoutMs);
    if (done)
        processId = -1;
    return done;
}

void Spawned::kill()
{
    if (processId > 0)
    {
        ::kill (processId, SIGKILL);
        // SIGKILL ends even a stopped process, so this blocking wait is short; it removes the
        // zombie.
        waitpid (processId, nullptr, 0);
        processId = -1;
    }
}
} // namespace guitest
