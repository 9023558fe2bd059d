/*
 * Drives the updater's check directly and controls the moment at which the feed answers, so that
 * requests can be made while a check is still running. A latch stands in for the fetch: the job
 * waits in it until the test releases an answer. Quiet checks, started with true, report nothing
 * on failure, while manual ones are always to be answered unless an install is running. The stored
 * state is read back to see what a check or a skip leaves behind.
 */
#include "Update/UpdateState.h"
#include "Update/Updater.h"
#include "UpdateTestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace updatetest;
using duskvane::Updater;
using duskvane::UpdateState;

namespace
{
class Check : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env.set ("DUSKVANE_UPDATE_STATE", stateFile.getFullPathName());
        env.set ("DUSKVANE_UPDATE_URL", "https://duskvane.invalid/updates.json");
        updater.fetchText = latch.fetch();
        updater.onEvent = [this] (const juce::var& e) { events.add (e); };
    }

    void TearDown() override
    {
        // Must come before settle: a job still waiting in the fetch would keep its share of the
        // core, and settle could not succeed.
        latch.release ({});
        EXPECT_TRUE (settle());
    }

    /** Every job has ended and everything it delivered has run. */
    bool settle()
    {
        return pumpUntil ([this] { return updater.core.use_count() == 1; });
    }

    bool checking()
    {
        // Jobs change these flags on their own threads, so the tests take the core's mutex to read
        // or set them.
        const juce::ScopedLock sl (updater.core->mutex);
        return updater.core->checking;
    }

    static juce::var member (std::initializer_list<std::pair<const char*, juce::var>> properties)
    {
        auto* o = new juce::DynamicObject();
        for (const auto& [name, value] : properties)
            o->setProperty (name, value);
        return juce::var (o);
    }

    TempFolder temp;
    juce::File stateFile = temp.folder.getChildFile ("state.json");
    ScopedEnvironment env;
    FetchLatch latch;
    Updater updater { tarovin };
    // As the last member it is destroyed first, before the updater whose callback adds to it.
    // TearDown therefore has to wait until every delivery has run.
    juce::Array<juce::var> events;
};

TEST_F (Check, AManualCheckDuringAQuietOneStillWaitingForTheFeedIsAnsweredOnceAsManual)
{
    updater.runCheck (true);
    // Once the fetch has been entered, the quiet check is certain to be under way, so both manual
    // requests join it instead of starting a check of their own.
    ASSERT_TRUE (latch.waitArrived (1));
    updater.runCheck (false);
    updater.runCheck (false);
    latch.release (feedText ("1.2.0"));

    ASSERT_TRUE (settle());
    ASSERT_EQ (events.size(), 1);
    EXPECT_EQ (events[0]["type"].toString(), "info");
    EXPECT_FALSE ((bool) events[0]["auto"]);
    EXPECT_EQ (latch.count(), 1);
}

TEST_F (Check, AManualCheckAfterTheQuietJobTookItsRequestsGetsASecondAnswer)
{
    // The job's state load blocks on a pipe in the state file's place, after it has
    // taken the pending requests; the test sees that once the pipe has a reader.
    ASSERT_EQ (::mkfifo (stateFile.getFullPathName().toRawUTF8(), 0600), 0);
    updater.runCheck (true);
    latch.release (feedText ("1.2.0"));

    // A non-blocking open for writing fails as long as the pipe has no reader, so the first
    // success shows that the job has reached its state load. While this writer stays open the job
    // sees no end of file and waits, which gives the test time to add its manual requests.
    int writer = -1;
    ASSERT_TRUE (pumpUntil (
        [&] { return (writer = ::open (stateFile.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK)) >= 0; }));
    updater.runCheck (false);
    updater.runCheck (false);
    ::close (writer);

    // The save reads the pipe again: every writer that opens and closes gives it an end.
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            const int w = ::open (stateFile.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
            if (w >= 0)
                ::close (w);
            return updater.core.use_count() == 1;
        }));
    // The two late requests share one further answer. It is made from the feed text already
    // fetched, which is why the fetch count stays at 1.
    ASSERT_EQ (events.size(), 2);
    EXPECT_TRUE ((bool) events[0]["auto"]);
    EXPECT_FALSE ((bool) events[1]["auto"]);
    EXPECT_EQ (events[1]["latest"].toString(), "1.2.0");
    EXPECT_EQ (latch.count(), 1);
}

TEST_F (Check, AManualCheckDuringAFailingQuietOneGetsOnlyTheCheckError)
{
    updater.runCheck (true);
    ASSERT_TRUE (latch.waitArrived (1));
    updater.runCheck (false);
    latch.release ("not a feed");
    ASSERT_TRUE (settle());
    // The manual request turns an otherwise silent failure into an error event, and there is just
    // one, with none for the quiet check.
    ASSERT_EQ (events.size(), 1);
    EXPECT_EQ (events[0]["type"].toString(), "error");
    EXPECT_EQ (events[0]["stage"].toString(), "check");
}

TEST_F (Check, NothingHappensWhileAnInstallRuns)
{
    {
        // The inner scope gives up the lock before runCheck is called, so that a job started by
        // mistake could run and be noticed.
        const juce::ScopedLock sl (updater.core->mutex);
        updater.core->installing = true;
    }
    updater.runCheck (false);
    updater.runCheck (true);
    ASSERT_TRUE (settle());
    EXPECT_EQ (latch.count(), 0);
    EXPECT_TRUE (events.isEmpty());
    const juce::ScopedLock sl (updater.core->mutex);
    // The manual request is dropped, not kept for after the install.
    EXPECT_FALSE (updater.core->manualPending);
    EXPECT_FALSE (updater.core->checking);
    updater.core->installing = false;
}

TEST_F (Check, AQuietCheckWithoutAnswerIsSilentAndKeepsTheLastAnswer)
{
    updater.runCheck (true);
    latch.release (feedText ("1.2.0"));
    ASSERT_TRUE (settle());
    ASSERT_EQ (events.size(), 1);
    EXPECT_TRUE ((bool) events[0]["auto"]);

    // Released before the check starts, so the fetch returns its empty answer at once.
    latch.release ({});
    updater.runCheck (true);
    ASSERT_TRUE (settle());
    EXPECT_EQ (events.size(), 1);
    EXPECT_FALSE (checking());
    const juce::ScopedLock sl (updater.core->mutex);
    EXPECT_TRUE (updater.core->last.ok);
    EXPECT_EQ (updater.core->last.latest, "1.2.0");
}

TEST_F (Check, ASkippedVersionIsSkippedQuietlyButShownToAManualCheck)
{
    UpdateState::save ("tarovin", member ({ { "skip", "1.2.0" } }));
    // The latch stays open after a release, so this one answer serves both checks.
    latch.release (feedText ("1.2.0"));

    updater.runCheck (true);
    ASSERT_TRUE (settle());
    updater.runCheck (false);
    ASSERT_TRUE (settle());

    ASSERT_EQ (events.size(), 2);
    EXPECT_TRUE ((bool) events[0]["skipped"]);
    // Skipping does not change the comparison of versions: the offer is still newer, only marked
    // as skipped.
    EXPECT_TRUE ((bool) events[0]["newer"]);
    EXPECT_FALSE ((bool) events[1]["skipped"]);
    EXPECT_FALSE ((bool) events[1]["auto"]);
}

TEST_F (Check, TheStoredMemberHoldsExactlyTheAnswerItsTimeAndTheSkip)
{
    UpdateState::save ("tarovin", member ({ { "skip", "1.1.9" }, { "old", 1 } }));
    UpdateState::save ("other", member ({ { "skip", "3.0" } }));
    latch.release (feedText ("1.2.0"));

    updater.runCheck (true);
    ASSERT_TRUE (settle());

    const auto stored = UpdateState::load ("tarovin");
    juce::StringArray keys;
    for (const auto& p : stored.getDynamicObject()->getProperties())
        keys.add (p.name.toString());
    // The check rewrites the member, so the unknown property "old" is gone, while the skip is
    // carried over.
    EXPECT_EQ (keys.joinIntoString (","), "answer,checkedAt,skip");
    EXPECT_EQ (stored["skip"].toString(), "1.1.9");
    // The stored time and the one sent to the page must be the same reading of the clock, not two
    // taken moments apart.
    EXPECT_EQ ((juce::int64) (double) stored["checkedAt"], (juce::int64) (double) events[0]["checkedAt"]);
    EXPECT_EQ (UpdateState::load ("other")["skip"].toString(), "3.0");

    // The answer is the plug-in's own member alone, on one line, readable as a feed.
    const auto answer = stored["answer"].toString();
    EXPECT_FALSE (answer.containsAnyOf ("\r\n"));
    EXPECT_FALSE (answer.contains ("other"));
    EXPECT_EQ (duskvane::parseUpdates (answer, tarovin).latest, "1.2.0");

    // Skipping keeps every property and sets the version last answered.
    updater.skip();
    const auto skipped = UpdateState::load ("tarovin");
    EXPECT_EQ (skipped["skip"].toString(), "1.2.0");
    EXPECT_EQ (skipped["answer"].toString(), answer);
    EXPECT_TRUE (skipped.hasProperty ("checkedAt"));
    EXPECT_EQ (events.size(), 1); // skipping tells the page nothing
}

TEST_F (Check, SkippingWithoutAnAnswerStoresNothing)
{
    updater.skip();
    // Without a last answer there is no version to skip, and not even an empty state file may
    // appear.
    EXPECT_FALSE (stateFile.exists());
}
} // namespace
