/*
 * Checks the feed on the pool and sends the outcome to the page. runCheck sets the flags and
 * queues checkJob, which fetches, judges, saves and delivers; openStream and readText do the
 * reading. Jobs share ownership of the core and may outlive the Updater, so the raw Updater
 * pointer they carry is used only on the message thread, after alive is found true; the Updater
 * must therefore be destroyed on that thread too. The core's mutex guards the check flags and the
 * last answer, and is not held while fetching, saving or delivering.
 */
#include "Updater.h"

#include "InstallerChecks.h"
#include "OpenForUser.h"
#include "Redirects.h"
#include "SharedPool.h"
#include "SiteAddresses.h"
#include "Common/StateJson.h"
#include "Stores/UserFolders.h"
#include "UpdateState.h"

#include <juce_cryptography/juce_cryptography.h>
#include <juce_events/juce_events.h>

#include <sys/stat.h>

namespace duskvane
{
namespace
{
// UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts characters:
// C3 A9 is one. A character split between two reads still counts once.
bool isContinuationByte (char c) { return (static_cast<unsigned char> (c) & 0xC0) == 0x80; }

juce::String userAgent (const PluginInfo& p) { return "User-Agent: Duskvane-" + p.name + "/" + p.version; }
} // namespace

Updater::Updater (PluginInfo info)
    : plugin (std::move (info))
    , core (std::make_shared<Core> (plugin))
{
    downloadDir = userfolders::downloads().getChildFile ("Duskvane Updates");
    verifyInstaller = checkInstallerSignature;
    openInstaller = openPackage;
    openInBrowser = [] (const juce::String& address)
    {
        // The site address can come from the environment: only a web page is opened.
        return isWebAddress (address) && launch::openForUser (address);
    };

    // Holds the core weakly, so a copy of this function does not keep it alive; the lock inside
    // keeps it for the length of one fetch.
    fetchText = [weak = std::weak_ptr<Core> (core),
                 headers = "Cache-Control: no-cache\r\n" + userAgent (plugin)] (const juce::URL& url) -> juce::String
    {
        auto c = weak.lock();
        if (c == nullptr)
            return {};

        int status = 0;
        auto in = openStream (*c, url, 6000, headers, status);
        if (in == nullptr)
            return {};

        auto text = readText (*in, maxFeedChars);
        // core.stream points at this stream without owning it, so it is cleared before the stream
        // is destroyed on return.
        c->clearStream();
        return text;
    };
}

Updater::~Updater()
{
    // alive must be cleared before the stream is looked at. openStream tests it under the same
    // mutex, so it either registers nothing or has registered a stream that is seen below.
    core->alive = false;
    core->cancel = true;

    bool streamOpen = false;
    {
        const juce::ScopedLock sl (core->mutex);
        streamOpen = core->stream != nullptr;
    }

    // Cancelling can wait on the stream's own lock; it happens on the pool's thread,
    // which shutdown waits for, so the destructor returns at once.
    if (streamOpen)
        SharedPool::getInstance()->addCancelWork ([c = core] { c->cancelStream(); });
}

//==============================================================================
void Updater::runCheck (bool quiet)
{
    {
        // The order of these tests matters. A click during an install leaves no pending flag
        // behind, while a click during a running check is noted before the early return, so that
        // check answers it.
        const juce::ScopedLock sl (core->mutex);
        if (core->installing)
            return;
        if (! quiet)
            core->manualPending = true;
        if (core->checking)
            return;
        core->checking = true;
    }

    // The job gets copies of the callback and the plug-in data, so it never reads the Updater's
    // members from a pool thread.
    startJob (core, [updater = this, c = core, fetch = fetchText, p = plugin] { checkJob (updater, c, fetch, p); });
}

void Updater::checkJob (Updater* updater,
                        std::shared_ptr<Core> core,
                        std::function<juce::String (const juce::URL&)> fetch,
                        PluginInfo plugin)
{
    const juce::URL address (feedAddress());
    juce::String text;
    // The job may have waited in the queue until its window was closed, so alive is tested before
    // any network use.
    if (fetch && core->alive)
        text = fetch (address);

    if (! core->alive)
    {
        const juce::ScopedLock sl (core->mutex);
        core->checking = false;
        return;
    }

    auto info = parseUpdates (text, plugin);

    // Read after the fetch, so a click made while it ran counts as manual. Clearing the flag at
    // the same time lets a still later click be told apart below.
    bool manual = false;
    {
        const juce::ScopedLock sl (core->mutex);
        manual = core->manualPending;
        core->manualPending = false;
    }

    if (info.ok)
    {
        const auto old = UpdateState::load (plugin.id);
        // The save below replaces the whole entry, so the skipped version has to be carried over
        // or it would be offered again.
        const auto skipText = textOf (old["skip"]);

        // The answer is kept as a feed of one member, so it is judged again later
        // exactly like a fresh feed.
        auto* answer = new juce::DynamicObject();
        const auto feed = parseOutsideJson (text);
        if (auto* members = feed.getDynamicObject())
            answer->setProperty (plugin.id, members->getProperty (plugin.id));

        auto* entry = new juce::DynamicObject();
        entry->setProperty ("answer", juce::JSON::toString (juce::var (answer), true));
        entry->setProperty ("checkedAt", (double) info.checkedAt);
        entry->setProperty ("skip", skipText);
        UpdateState::save (plugin.id, juce::var (entry));

        // A skip covers that exact text only: with "1.2.0" skipped, "1.2.1" is offered.
        info.skipped = skipText == info.latest;
    }

    // Taking the late click and ending the check under one lock leaves no gap: a click before this
    // block is answered here, and one after it finds checking false and starts its own check. A
    // failed check keeps the previous last answer.
    bool late = false;
    {
        const juce::ScopedLock sl (core->mutex);
        if (info.ok)
            core->last = info;
        late = core->manualPending;
        core->manualPending = false;
        core->checking = false;
    }

    auto first = answerEvent (info, manual, plugin);
    if (! first.isVoid())
        deliver (updater, core, first);

    // The quiet event, if there was one, has already gone out. The click still needs its own, with
    // "auto" false and the skip lifted, or the error if the check failed. Had manual been true,
    // the first event would have answered it.
    if (late && ! manual)
    {
        auto second = answerEvent (info, true, plugin);
        if (! second.isVoid())
            deliver (updater, core, second);
    }
}

juce::var Updater::answerEvent (const UpdateInfo& info, bool manual, const PluginInfo& plugin)
{
    if (info.ok)
    {
        auto shown = info;
        // Changes the copy only; the info that was stored as the last answer keeps its skipped
        // flag.
        if (manual)
            shown.skipped = false;
        auto event = shown.toVar();
        event.getDynamicObject()->setProperty ("auto", ! manual);
        return event;
    }
    if (manual)
        return errorEvent ("check", "The Duskvane site didn't answer. " + plugin.name + " keeps working as it is.");
    return {};
}

void Updater::skip()
{
    juce::String version;
    {
        const juce::ScopedLock sl (core->mutex);
        version = core->last.latest;
    }
    if (version.isEmpty())
        return;

    const auto old = UpdateState::load (plugin.id);
    auto* entry = new juce::DynamicObject();
    // Saving replaces the whole entry, so the stored answer and its time are copied over before
    // "skip" is set.
    if (auto* oldObject = old.getDynamicObject())
        for (const auto& property : oldObject->getProperties())
            entry->setProperty (property.name, property.value);
    entry->setProperty ("skip", version);
    UpdateState::save (plugin.id, juce::var (entry));
}

//==============================================================================
juce::String Updater::sha256Of (const juce::File& file)
{
    // Only a regular file: a pipe or a device in the package's place would block or never end.
    struct stat info
    {
    };
    // stat follows symbolic links, so a link to a regular file is accepted.
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return {};

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};
    return juce::SHA256 (in).toHexString().toLowerCase();
}

void Updater::deliver (Updater* updater, const std::shared_ptr<Core>& core, juce::var event)
{
    // When the message loop is gone the call is not posted and the event is dropped.
    juce::MessageManager::callAsync (
        [updater, core, event]
        {
            // The core is captured by shared pointer so that alive can still be read after the
            // Updater is gone; it must be tested before updater is touched.
            if (core->alive && updater->onEvent)
                updater->onEvent (event);
        });
}

void Updater::runOnPool (std::function<void()> job) { SharedPool::getInstance()->addJob (std::move (job)); }

void Updater::startJob (const std::shared_ptr<Core>& core, std::function<void()> job)
{
    // Tracked before it is queued, so shutdown can find the core as soon as its job can open a
    // stream.
    SharedPool::getInstance()->track (core);
    runOnPool (std::move (job));
}

juce::var Updater::errorEvent (const juce::String& stage, const juce::String& message)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("type", "error");
    o->setProperty ("stage", stage);
    o->setProperty ("message", message);
    return juce::var (o);
}

//==============================================================================
std::unique_ptr<juce::InputStream>
Updater::openStream (Core& core, const juce::URL& url, int timeoutMs, const juce::String& extraHeaders, int& status)
{
    status = 0;

    if (url.isLocalFile())
    {
        auto in = std::make_unique<juce::FileInputStream> (url.getLocalFile());
        if (! in->openedOk())
            return nullptr;
        return in;
    }

    // The argument true keeps the query parameters in the address.
    auto address = url.toString (true);
    // Counts redirects already followed: with a limit of 3 there are at most four requests, and a
    // redirect status on the fourth ends in nullptr.
    for (int redirects = 0;; ++redirects)
    {
        if (! isWebAddress (address))
            return nullptr;

        auto web = std::make_unique<juce::WebInputStream> (juce::URL (address), false);
        // JUCE's own redirect handling is turned off so that each hop passes through
        // redirectTarget and its scheme checks.
        web->withConnectionTimeout (timeoutMs).withNumRedirectsToFollow (0).withExtraHeaders (extraHeaders);

        {
            // Registered before connecting, so that cancelling can also reach a connection still
            // being made.
            const juce::ScopedLock sl (core.mutex);
            if (! core.alive)
                return nullptr;
            core.stream = web.get();
        }

        const bool connected = web->connect (nullptr) && ! web->isError();
        status = juce::jmax (0, web->getStatusCode());

        // A connected stream that reports no status code is accepted like a 200; any other code
        // either redirects or fails.
        if (connected && (status == 200 || status == 0))
            return web;

        // Must come before web is destroyed, by a return or by the next round, or the core would
        // keep a dangling pointer.
        core.clearStream();

        if (! connected || ! isRedirectStatus (status) || redirects >= maxRedirects)
            return nullptr;

        // Resolved against the latest hop, not the first address. A refused redirect gives an
        // empty address, which the test at the top of the loop turns into nullptr, with status
        // still holding the redirect's code.
        address = redirectTarget (address, web->getResponseHeaders()["Location"]);
    }
}

juce::String Updater::readText (juce::InputStream& in, int maxChars)
{
    std::string bytes;
    juce::int64 chars = 0;
    char buffer[65536];

    // The limit is tested between reads, so the last buffer may run past it; the final substring
    // cuts the surplus. Longer text is returned shortened, not reported as a failure.
    while (chars <= maxChars)
    {
        const int n = in.read (buffer, (int) sizeof (buffer));
        if (n <= 0)
            break;
        bytes.append (buffer, (size_t) n);
        for (int i = 0; i < n; ++i)
            if (! isContinuationByte (buffer[i]))
                ++chars;
    }

    // Network bytes may be anything; JUCE's UTF-8 reader must only see valid text.
    const auto valid = statejson::validUtf8 (bytes);
    return juce::String::fromUTF8 (valid.data(), (int) valid.size()).substring (0, maxChars);
}
} // namespace duskvane
