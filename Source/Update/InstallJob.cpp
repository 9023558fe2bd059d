/*
 * Turns an install request into a verified package handed to the system, and reports the outcome
 * as one event. install() refuses what can't proceed, marks the shared core as installing and
 * starts a job. The job's run() calls work(), which takes a claim within the process and then a
 * named lock between processes, downloads unless a matching package is already there, verifies it
 * and opens it. Cancel and shutdown are flags in the core, polled between steps and inside the
 * loops. A void result means there is nothing to post.
 */
#include "InstallJob.h"

#include "SiteAddresses.h"

#include <juce_events/juce_events.h>

#include <unistd.h>

namespace duskvane
{
namespace
{
// Keeps a name or version from adding folders to the path: "Pad/One" becomes "PadOne".
juce::String withoutPathCharacters (const juce::String& s) { return s.removeCharacters ("/\\:"); }

juce::String randomHex (int digits)
{
    juce::String s;
    auto& random = juce::Random::getSystemRandom();
    for (int i = 0; i < digits; ++i)
        s << juce::String::charToString ("0123456789abcdef"[random.nextInt (16)]);
    return s;
}

/** Runs a function when the scope ends, whatever path it takes. */
struct AtEnd
{
    // Do not copy one of these: each copy would run the function again. An empty function is
    // skipped, since calling it would throw.
    std::function<void()> f;
    ~AtEnd()
    {
        if (f)
            f();
    }
};
} // namespace

// Hold lock() for every access; the list itself has no protection.
juce::StringArray& InProcessClaims::held()
{
    static juce::StringArray names;
    return names;
}

juce::CriticalSection& InProcessClaims::lock()
{
    static juce::CriticalSection mutex;
    return mutex;
}

PackageNames::PackageNames (const PluginInfo& plugin, const UpdateInfo& info, const juce::File& downloadDir)
{
    // Name "Pad One" and version "1.2" give the package "Pad One-1.2.pkg" and the claim
    // "DuskvaneUpdate-PadOne-1.2.pkg". The claim has no random part, so jobs for the same package
    // meet on it, while the random digits give each job its own part file.
    const auto fileName = withoutPathCharacters (plugin.name) + "-" + withoutPathCharacters (info.latest) + ".pkg";
    package = downloadDir.getChildFile (fileName);
    part = downloadDir.getChildFile (fileName + "." + randomHex (12) + ".part");
    claim = "DuskvaneUpdate-"
            + fileName.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-");
}

//==============================================================================
void Updater::install()
{
    UpdateInfo info;
    {
        const juce::ScopedLock sl (core->mutex);
        // Works on a copy, so the tests, the messages and the job all see the same offer even if
        // core->last changes meanwhile.
        info = core->last;
    }

    const auto& name = plugin.name;
    if (! info.ok || ! info.newer)
    {
        deliver (this, core, errorEvent ("download", "There is no newer version to install."));
        return;
    }
    if (info.osTooOld)
    {
        deliver (this,
                 core,
                 errorEvent ("os",
                             name + " " + info.latest + " needs macOS " + info.minMacOS
                                 + " or newer. This Mac has macOS " + currentMacOSVersion() + ", so " + name + " "
                                 + info.current + " stays as it is."));
        return;
    }
    if (! info.canInstall)
    {
        if (openInBrowser)
            openInBrowser (pageUrl (plugin.id));
        deliver (this,
                 core,
                 errorEvent ("download",
                             name + " " + info.latest
                                 + " can't be installed from here yet, so its page is open in your browser."));
        return;
    }

    {
        // The tests and the setting of `installing` share one lock, so two calls can't both get
        // through.
        const juce::ScopedLock sl (core->mutex);
        if (core->installing)
            return; // the running install answers for itself
        if (core->checking)
        {
            // The page shows its download card until an event ends it.
            deliver (this, core, errorEvent ("download", "An update check is running. Try again in a moment."));
            return;
        }
        core->installing = true;
        core->manualPending = false;
    }
    // Clears a cancel left from an earlier job, which would otherwise stop this one at its first
    // stopping() test.
    core->cancel = false;

    // The job is captured by value and shares ownership of the core, so it can still read the
    // flags after the Updater is gone.
    InstallJob job { core, this, info, downloadDir, verifyInstaller, openInstaller };
    startJob (core, [job] { job.run(); });
}

//==============================================================================
void InstallJob::post (juce::var event) const { Updater::deliver (updater, core, std::move (event)); }

juce::var InstallJob::stoppedEvent() const
{
    if (! core->alive)
        return {};
    return Updater::errorEvent ("download", "Stopped. Nothing was installed.");
}

void InstallJob::run() const
{
    downloadDir.createDirectory(); // a failure shows when the part file cannot be made
    const PackageNames names (core->plugin, info, downloadDir);

    auto result = work (names);

    // Holds the finished job back while `installing` is still set; a value of 5000 waits 2000 ms.
    const auto delay = environmentText ("DUSKVANE_TEST_FINISH_DELAY_MS").getIntValue();
    if (delay > 0)
        juce::Thread::sleep (juce::jmin (delay, 2000));

    {
        // Cleared before the result is posted, so a new install started in response to that event
        // isn't turned away as already running.
        const juce::ScopedLock sl (core->mutex);
        core->installing = false;
    }
    if (! result.isVoid())
        post (result);
}

juce::var InstallJob::work (const PackageNames& names) const
{
    // Claim inside the process.
    for (;;)
    {
        if (stopping())
            return stoppedEvent();
        {
            // Looking and adding happen under one lock, or two jobs could both find the name free.
            // The lock is dropped before the sleep so the holder can remove its claim.
            const juce::ScopedLock sl (InProcessClaims::lock());
            if (! InProcessClaims::held().contains (names.claim))
            {
                InProcessClaims::held().add (names.claim);
                break;
            }
        }
        juce::Thread::sleep (25);
    }
    // The guards run in reverse order on every return below: the part file is deleted, then the
    // named lock is released, then this claim.
    const AtEnd unclaim { [&names]
                          {
                              const juce::ScopedLock sl (InProcessClaims::lock());
                              InProcessClaims::held().removeString (names.claim);
                          } };

    // Then between processes.
    juce::InterProcessLock named (names.claim);
    for (;;)
    {
        if (stopping())
            return stoppedEvent();
        // Waits in short turns so that a stop is noticed between them.
        if (named.enter (200))
            break;
    }
    const AtEnd release { [&named] { named.exit(); } };
    const AtEnd partCleanup { [&names] { names.part.deleteFile(); } };

    // Tested only once both locks are held, so a job that waited can use the package the previous
    // one finished. A reused package still goes through verification below.
    const bool reuse = names.package.existsAsFile() && Updater::sha256Of (names.package) == info.sha256;
    if (! reuse)
    {
        bool stopped = false;
        auto failure = download (names, stopped);
        if (stopped)
            return stoppedEvent();
        if (! failure.isVoid())
            return failure;
    }

    if (stopping())
        return stoppedEvent();

    juce::String why;
    // Without a verifier the job ends here too, so nothing unverified is opened. The package stays
    // on disk.
    if (! verifyInstaller || ! verifyInstaller (names.package, why))
        return Updater::errorEvent (
            "verify", "Nothing was installed: " + why + ". The file is in " + downloadDir.getFullPathName() + ".");

    if (stopping())
        return stoppedEvent();

    if (openInstaller && openInstaller (names.package))
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("type", "installerOpened");
        o->setProperty ("file", names.package.getFullPathName());
        o->setProperty ("latest", info.latest);
        return juce::var (o);
    }
    return Updater::errorEvent ("open",
                                "Installer didn't open. Double-click " + names.package.getFileName()
                                    + " in Downloads/Duskvane Updates.");
}

// A void return means success only while `stopped` is false. Data goes to the part file and
// reaches the package's name only after the size and digest tests.
juce::var InstallJob::download (const PackageNames& names, bool& stopped) const
{
    const auto fail = [] (const juce::String& message) { return Updater::errorEvent ("download", message); };
    const auto& part = names.part;
    part.deleteFile();

    int status = 0;
    auto in = Updater::openStream (*core,
                                   juce::URL (info.url),
                                   15000,
                                   "User-Agent: Duskvane-" + core->plugin.name + "/" + core->plugin.version,
                                   status);
    // Comes before the null test so that a stop during opening is reported as a stop, not as a
    // failed download.
    if (stopping())
    {
        core->clearStream();
        part.deleteFile();
        stopped = true;
        return {};
    }
    if (in == nullptr)
        return fail ("The download didn't start (" + juce::String (status)
                     + "). Try again, or get it from the plugin's page.");

    const auto announced = in->getTotalLength();
    // Used only for progress. The offer's size wins; with 0 there and no announced length, the
    // total is -1.
    const juce::int64 total = info.bytes >= 1 ? info.bytes : (announced < 0 ? -1 : announced);

    auto out = std::make_unique<juce::FileOutputStream> (part, 16384);
    if (! out->openedOk())
    {
        core->clearStream();
        return fail ("Couldn't write to " + downloadDir.getFullPathName());
    }

    const auto stop = [&]
    {
        core->clearStream();
        // Closes the file before deleting it.
        out.reset();
        part.deleteFile();
        stopped = true;
        return juce::var();
    };

    juce::HeapBlock<char> buffer (65536);
    juce::int64 got = 0;
    juce::uint32 lastProgress = 0;
    for (;;)
    {
        if (! core->alive)
            return stop();

        const int n = in->read (buffer, 65536);
        // Zero or less ends the loop for a finished and a failed read alike; the tests after the
        // loop tell them apart.
        if (n <= 0)
            break;

        if (! out->write (buffer, (size_t) n))
        {
            core->clearStream();
            return fail ("The disk is full or not writable.");
        }

        got += n;
        // Counts the bytes received, so the limit of 400 MiB holds whatever length was announced.
        if (got > maxBytes)
        {
            core->clearStream();
            return fail ("The download is far bigger than expected, so it was stopped.");
        }

        const auto now = juce::Time::getMillisecondCounter();
        // Unsigned subtraction survives the counter's wrap: from 4294967200 to 50 gives 146, which
        // is over 120 and sends an event.
        if (now - lastProgress > (juce::uint32) progressIntervalMs)
        {
            auto* o = new juce::DynamicObject();
            o->setProperty ("type", "progress");
            o->setProperty ("got", (double) got);
            o->setProperty ("total", (double) total);
            post (juce::var (o));
            lastProgress = now;
        }

        if (core->cancel)
            return stop();
    }

    core->clearStream();
    out->flush();
    if (stopping())
        return stop();
    // Read before the stream is destroyed on the next line.
    const bool written = out->getStatus().wasOk();
    out.reset();
    // A short write leaves no error behind: the file's own size tells.
    if (! written || part.getSize() != got)
        return fail ("The download couldn't be saved.");

    // An offer without a size skips this test and relies on the digest.
    if (info.bytes >= 1 && part.getSize() != info.bytes)
    {
        part.deleteFile();
        return fail ("The download was cut off. Try again.");
    }

    if (Updater::sha256Of (part) != info.sha256)
    {
        part.deleteFile();
        return Updater::errorEvent (
            "verify", "The download doesn't match Duskvane's checksum, so it was deleted and nothing was installed.");
    }

    // A folder in the package's place goes only when it is empty: never its contents.
    if (names.package.isDirectory())
        ::rmdir (names.package.getFullPathName().toRawUTF8());
    else
        names.package.deleteFile();
    // A folder that wasn't empty still exists here, so the move isn't tried and work()'s guard
    // removes the part file.
    if (names.package.exists() || ! part.moveFileTo (names.package))
        return fail ("Couldn't save " + names.package.getFullPathName());

    in.reset();
    return {};
}
} // namespace duskvane
