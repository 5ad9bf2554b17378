/*
 * Runs the handler's dispatcher against a loopback HTTP server and checks which requests arrive,
 * in what order, and what stays on disk. Tests mostly write archived blocks straight into the
 * handler's archive folder, then call Configure, after which the worker scans the folder and
 * sends. The fixture pumps main-thread jobs while it polls, so a test that stops pumping can stall
 * the dispatcher. Time comes from a fixed block clock and, where delays matter, from held uptime
 * that the test advances by hand. The later tests also cover entries queued in a live session, a
 * file system that refuses deletion, and two child processes sharing one sandbox.
 */
#include "Modules/CloudWebServices/DataDispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "Modules/CloudWebServices/CloudServiceEvent.h"
#include "Modules/CloudWebServices/CloudServiceHandler.h"
#include "Modules/CloudWebServices/CloudWebServicesManager.h"
#include "Modules/CloudWebServices/LoopbackSandboxTest.h"
#include "Platform/iOS/Network/NSURLConnection.h"
#include "Platform/iOS/System/Sandbox.h"
#include "Platform/iOS/System/Uptime.h"
#include "PlatformDependent/iPhonePlayer/System/TimeBase.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/File/LocalFileSystemiPhone.h"
#include "Runtime/Math/Hash/SpookyHash.h"
#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Testing/FakeFileSystemHandler.h"
#include "Runtime/Testing/Network/LoopbackServer.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Testing/WaitUntil.h"

using namespace VorelEngine::CloudWebService;

namespace
{
// Block ids in these tests are this second, shifted by a few, times 100000, so an id divided by
// 100000 gives the creation time back.
const uint32_t kNow = 1800000000;

uint32_t FixedClock()
{
    return kNow;
}

std::string Reply(int status)
{
    const char* reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Service Unavailable";
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: 0\r\n\r\n";
}

// Builds the id the dispatcher is expected to send for a body: the 128-bit hash of the body as 32
// hex digits. Equal bodies therefore give equal ids, which is what the retry and restart tests
// rely on.
std::string BlockId(const std::string& body)
{
    uint64_t halves[2] = { 0, 0 };
    SpookyHash::Hash128(body.data(), body.size(), &halves[0], &halves[1]);
    std::string hex;
    char byte[3];
    for (uint64_t half : halves)
    {
        // Bytes go out lowest first within each half, so a half of 0x0102030405060708 prints as
        // 0807060504030201, whatever the byte order of the machine.
        for (int index = 0; index < 8; ++index)
        {
            snprintf(byte, sizeof(byte), "%02x", unsigned((half >> (index * 8)) & 0xff));
            hex += byte;
        }
    }
    return hex;
}

// A service whose answers are scripted per request (200 once the script runs out); a request
// may be held until the test lets it through.
class ScriptedService
{
public:
    ScriptedService()
        : m_Server([this](const LoopbackServer::Request&) {
            std::unique_lock<std::mutex> lock(m_Mutex);
            // Requests are numbered from 0 in order of arrival, and the number is taken under the
            // lock before any waiting. Notifying at this point lets WaitUntilHeld see that the
            // held request has come in.
            const size_t number = m_Answered++;
            m_Changed.notify_all();
            // The wait gives the mutex up, so other requests can still be numbered and answered
            // while one is held.
            m_Changed.wait(lock, [&] { return number != m_HoldAt || m_Released; });
            return Reply(number < m_Statuses.size() ? m_Statuses[number] : 200);
        })
    {
    }
    // A request still held would keep its server callback waiting while the server is being
    // destroyed, so it is let through first.
    ~ScriptedService() { Release(); }

    // Replaces the list but not the request count. After five requests, a new list is read from
    // its sixth entry on, so the first five have to be repeated or padded.
    void Script(std::vector<int> statuses) { m_Statuses = statuses; }
    void HoldRequest(size_t number) { m_HoldAt = number; }
    // The count exceeds the held number as soon as that request is numbered: holding request 1 is
    // satisfied when the count reaches 2. Returns false after ten seconds.
    bool WaitUntilHeld()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_Answered > m_HoldAt; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Stays set for the life of the service, so a later HoldRequest no longer holds anything.
        m_Released = true;
        m_Changed.notify_all();
    }
    std::string Url(const char* path) const { return m_Server.Url(path); }
    std::vector<LoopbackServer::Request> Requests() const { return m_Server.Requests(); }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<int> m_Statuses;
    size_t m_Answered = 0;
    // The largest size_t, a number no request reaches, so nothing is held by default.
    size_t m_HoldAt = ~size_t(0);
    bool m_Released = false;
    // Declared last so that it is built after, and destroyed before, the mutex, condition and
    // script its callback uses.
    LoopbackServer m_Server;
};

class DataDispatcherTest : public LoopbackSandboxTest
{
protected:
    // Starts the handler and fills in a configuration but does not apply it. That leaves each test
    // free to archive blocks and change limits before Configure sets the dispatcher going.
    void SetUp() override
    {
        LoopbackSandboxTest::SetUp();
        SetBlockClock(FixedClock);
        m_Handler = m_Manager.Get().GetCloudServiceHandler(kCloudServiceAnalytics);
        ASSERT_TRUE(m_Handler->Start(core::string("dispatch"), 0));
        m_Config.form1Url = m_Service.Url("/v1/events").c_str();
        m_Config.form2Url = m_Service.Url("/v1/new").c_str();
        // With 0 the entries of a block are not split by count; the tests below get two valid
        // entries in one request under this setting.
        m_Config.eventsPerRequest = 0;
    }
    void TearDown() override
    {
        // The handler is stopped before the clock is put back, so that it does not run on with a
        // different clock.
        m_Handler->Stop();
        SetBlockClock(nullptr);
        LoopbackSandboxTest::TearDown();
    }

    // An archived block as an earlier run left it.
    std::string Archive(uint64_t id, const char* header, const char* groupKey, std::vector<std::string> texts)
    {
        DataBlock block;
        block.folder = m_Handler->GetArchiveFolder();
        block.id = id;
        // For an id of (kNow - 10) * 100000 this gives kNow - 10. Up to 99999 can be added to the
        // id without changing the time.
        block.creationTime = uint32_t(id / 100000);
        block.headerText = header;
        block.groupKey = groupKey;
        block.headerDue = 1;
        for (const std::string& text : texts)
        {
            EventEntry* entry = CreateEventEntry(core::string(text.c_str()), 0, kEventEntryDefaultForm);
            block.AddEntry(entry);
            // Gives up the creator's reference; the entry has to live on through the block, which
            // is saved only after the loop.
            EntryRelease(entry);
        }
        // The name depends on the header as well as the id, so two blocks with one id and
        // different headers get different folders.
        block.name = MakeBlockName(id, block.headerText);
        EXPECT_TRUE(SaveBlock(block));
        return block.name.c_str();
    }
    std::string ArchivePath(const std::string& name) const
    {
        return std::string(m_Handler->GetArchiveFolder().c_str()) + "/" + name;
    }
    // Applies m_Config as it stands at the time of the call, so limits must be set beforehand. The
    // X-Client header given here is expected at the front of the checked headers on each request.
    void Configure() { ASSERT_TRUE(m_Handler->Configure(m_Config, { { core::string("X-Client"), core::string("test") } })); }
    // The test thread plays the main loop here: it runs the jobs waiting for the main thread, then
    // updates the handlers.
    void Pump()
    {
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        m_Manager.Get().UpdateHandlers();
    }
    // Returns once the server has seen the given number of requests since the fixture was built,
    // not since the last call. It says nothing about whether the last answer has been handled.
    bool WaitForRequests(size_t count)
    {
        return WaitUntil([&] {
            Pump();
            return m_Service.Requests().size() >= count;
        });
    }
    // Idle, and the worker's queued jobs run too: the dispatcher turns idle before the scan that
    // follows a finished batch, and a block the test archives meanwhile could be read half-made.
    bool WaitForIdle(size_t requests)
    {
        return WaitUntil([&] {
            Pump();
            return m_Service.Requests().size() >= requests && m_Handler->GetDispatcher().IsIdle();
        }) && Drain();
    }
    // Waits until the jobs scheduled so far on the handler's worker have run.
    bool Drain()
    {
        std::atomic<bool> reached { false };
        // The job takes a plain function pointer, so the lambda captures nothing and gets the flag
        // through userData.
        m_Handler->GetScheduler().ScheduleJob([](void* userData) { static_cast<std::atomic<bool>*>(userData)->store(true); }, &reached);
        return WaitUntil([&] { return reached.load(); });
    }
    // Does not pump, so the delay has to come from the worker alone. Any value but 0 counts,
    // including the pause after a long run of requests.
    bool WaitForRetryDelay()
    {
        return WaitUntil([&] { return m_Handler->GetDispatcher().GetRetryDelay() != 0; });
    }

    // Declared before the manager, so the server outlives the handlers that may still be talking
    // to it.
    ScriptedService m_Service;
    ScopedManager<CloudWebServicesManager, kCloudWebServicesManagerSlot> m_Manager;
    CloudServiceHandler* m_Handler = nullptr;
    DispatchConfig m_Config;
};
}

TEST_F(DataDispatcherTest, ABlockGoesOutInRequestsOfTheConfiguredSizeWithItsHeadersThenLeavesTheDisk)
{
    const std::string name = Archive(uint64_t(kNow - 10) * 100000, "{\"h\":1}", "", { "{\"e\":0}", "{\"e\":1}", "{\"e\":2}", "{\"e\":3}", "{\"e\":4}" });
    // Five entries at two per request make batches of 2, 2 and 1, and each batch repeats the
    // block's header.
    m_Config.eventsPerRequest = 2;
    Configure();
    ASSERT_TRUE(WaitForIdle(3));
    EXPECT_FALSE(std::filesystem::exists(ArchivePath(name)));

    const std::vector<LoopbackServer::Request> received = m_Service.Requests();
    ASSERT_EQ(received.size(), 3u);
    const char* const counts[] = { "2", "2", "1" };
    const char* const bodies[] = {
        "{\"header\":{\"h\":1},\"events\":[{\"e\":0},{\"e\":1}]}",
        "{\"header\":{\"h\":1},\"events\":[{\"e\":2},{\"e\":3}]}",
        "{\"header\":{\"h\":1},\"events\":[{\"e\":4}]}",
    };
    const char* const order[] = { "X-Client", "Accept", "Content-Type", "event_count", "data_block_id", "expired_session_dropped", "data_retry_count", "continuous_request" };
    for (size_t index = 0; index < received.size(); ++index)
    {
        const LoopbackServer::Request& request = received[index];
        EXPECT_EQ(request.requestLine, "POST /v1/events HTTP/1.1");
        EXPECT_EQ(request.body, bodies[index]);
        EXPECT_EQ(request.Header("event_count"), counts[index]);
        EXPECT_EQ(request.Header("data_block_id"), BlockId(request.body));
        EXPECT_EQ(request.Header("Accept"), "*/*");
        EXPECT_EQ(request.Header("Content-Type"), "application/json");
        EXPECT_EQ(request.Header("expired_session_dropped"), "0");
        // The count includes the current attempt, so a first try carries 1.
        EXPECT_EQ(request.Header("data_retry_count"), "1");
        // Counts requests sent one after another without a pause: 1, 2 and 3 here.
        EXPECT_EQ(request.Header("continuous_request"), std::to_string(index + 1));
        // Walks the received headers once and moves on only when the next expected name turns up.
        // Headers not in the list may stand between them, but a missing or misplaced one leaves
        // next short of 8.
        size_t next = 0;
        for (const auto& header : request.headers)
        {
            if (next < std::size(order) && strcasecmp(header.first.c_str(), order[next]) == 0)
                ++next;
        }
        EXPECT_EQ(next, std::size(order)) << "headers out of order in request " << index;
    }
}

TEST_F(DataDispatcherTest, EachFormWritesItsBodyAndInvalidEntriesAreLeftOut)
{
    struct Case
    {
        const char* header;
        const char* groupKey;
        std::vector<std::string> texts;
        const char* path;
        const char* body;
        const char* eventCount;
    };
    // An empty group key selects the first form, one JSON object with an events array; "2" selects
    // the second, one JSON object per line with the header as a first "common" line. An empty
    // header is left out of either form. Text that is not JSON and JSON that is not an object,
    // such as [1], are dropped and not counted.
    const Case cases[] = {
        { "", "", { "{\"a\":1}" }, "/v1/events", "{\"events\":[{\"a\":1}]}", "1" },
        { "{\"h\":1}", "2", { "{\"a\":1}", "not json", "{\"a\":2}" }, "/v1/new", "{\"common\":{\"h\":1}}\n{\"a\":1}\n{\"a\":2}\n", "2" },
        { "", "2", { "{\"a\":1}" }, "/v1/new", "{\"a\":1}\n", "1" },
        { "{\"h\":1}", "", { "[1]", "{\"a\":1}" }, "/v1/events", "{\"header\":{\"h\":1},\"events\":[{\"a\":1}]}", "1" },
    };
    std::vector<std::string> names;
    for (size_t index = 0; index < std::size(cases); ++index)
        names.push_back(Archive(uint64_t(kNow - 100 + index) * 100000, cases[index].header, cases[index].groupKey, cases[index].texts));
    // Ten minutes of reasoning saved: this id is later than those of the table, so the block's
    // turn comes after theirs.
    const std::string onlyInvalid = Archive(uint64_t(kNow - 50) * 100000, "", "", { "broken", "" });
    Configure();
    ASSERT_TRUE(WaitForIdle(std::size(cases)));

    const std::vector<LoopbackServer::Request> received = m_Service.Requests();
    ASSERT_EQ(received.size(), std::size(cases));
    for (size_t index = 0; index < std::size(cases); ++index)
    {
        EXPECT_EQ(received[index].requestLine, std::string("POST ") + cases[index].path + " HTTP/1.1") << index;
        EXPECT_EQ(received[index].body, cases[index].body) << index;
        EXPECT_EQ(received[index].Header("event_count"), cases[index].eventCount) << index;
        EXPECT_FALSE(std::filesystem::exists(ArchivePath(names[index]))) << index;
    }
    // The block without a valid entry goes last, unsent.
    EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(ArchivePath(onlyInvalid)); }));
    EXPECT_EQ(m_Service.Requests().size(), std::size(cases));
}

TEST_F(DataDispatcherTest, RefusedBatchesAreDroppedAndFailedOnesRetriedAfterGrowingDelays)
{
    HoldUptime();
    const double now = GetSecondsSinceStart();
    // Moves uptime to a quarter past a whole second: 12.6 becomes 13.25. Later steps of whole
    // seconds then keep that fraction, so rounding cannot push a delay check across a second
    // boundary.
    AdvanceHeldUptime(std::ceil(now) - now + 0.25);
    const std::string refused = Archive(uint64_t(kNow - 20) * 100000, "", "", { "{\"refused\":1}" });
    const std::string retried = Archive(uint64_t(kNow - 10) * 100000, "", "", { "{\"retried\":1}" });
    m_Config.retryDelays = { 10, 20, 40 };
    // Request 0, for the older block, is refused for good with 404; requests 1 to 3 fail with 503
    // and request 4 succeeds, all for the second block.
    m_Service.Script({ 404, 503, 503, 503, 200 });
    Configure();

    ASSERT_TRUE(WaitForRequests(2));
    // The second request belongs to the next block, so by then the refused one must already be
    // gone.
    EXPECT_FALSE(std::filesystem::exists(ArchivePath(refused)));
    // A failure steps on in the list before its delay is taken, so the first wait is 20, not 10.
    // The last delay then repeats: 20, 40, 40.
    const uint32_t expectedDelays[] = { 20, 40, 40 };
    for (size_t failure = 0; failure < std::size(expectedDelays); ++failure)
    {
        ASSERT_TRUE(WaitForRetryDelay()) << failure;
        EXPECT_EQ(m_Handler->GetDispatcher().GetRetryDelay(), expectedDelays[failure]) << failure;
        // One second short of the delay nothing may be sent: at 19 of 20 seconds the wait still
        // stands, and the last second releases request 3.
        AdvanceHeldUptime(expectedDelays[failure] - 1);
        Pump();
        EXPECT_EQ(m_Handler->GetDispatcher().GetRetryDelay(), expectedDelays[failure]) << failure;
        AdvanceHeldUptime(1);
        ASSERT_TRUE(WaitForRequests(3 + failure)) << failure;
    }
    ASSERT_TRUE(WaitForIdle(5));

    // After a reset, a pending wait takes the first delay.
    Archive(uint64_t(kNow - 5) * 100000, "", "", { "{\"again\":1}" });
    // Five requests are already counted, so the first five statuses are only padding. The new
    // block gets the 503 at index 5, and its retry runs past the end of the list and gets 200.
    m_Service.Script({ 404, 503, 503, 503, 200, 503 });
    ASSERT_TRUE(m_Handler->FlushNow());
    ASSERT_TRUE(WaitForRetryDelay());
    // The earlier success put the list back to its start, so a new failure waits 20 again and not
    // 40.
    EXPECT_EQ(m_Handler->GetDispatcher().GetRetryDelay(), 20u);
    m_Handler->ResetRetryDelay();
    // The shortened delay is read only after the worker's queued jobs have run.
    ASSERT_TRUE(Drain());
    EXPECT_EQ(m_Handler->GetDispatcher().GetRetryDelay(), 10u);
    AdvanceHeldUptime(10);
    ASSERT_TRUE(WaitForIdle(7));
    ReleaseUptime();
    EXPECT_FALSE(std::filesystem::exists(ArchivePath(retried)));

    const std::vector<LoopbackServer::Request> received = m_Service.Requests();
    ASSERT_EQ(received.size(), 7u);
    // Attempts 1 to 4 are the same batch: the retry count grows from 1 to 4 while body and id stay
    // the same.
    for (size_t attempt = 1; attempt < 5; ++attempt)
    {
        EXPECT_EQ(received[attempt].body, "{\"events\":[{\"retried\":1}]}");
        EXPECT_EQ(received[attempt].Header("data_retry_count"), std::to_string(attempt));
        EXPECT_EQ(received[attempt].Header("data_block_id"), received[1].Header("data_block_id"));
    }
}

TEST_F(DataDispatcherTest, ALongRunOfRequestsPausesAndExpiredBlocksAreDroppedAndCounted)
{
    HoldUptime();
    // The creation time is exactly 2592000 seconds before the clock, which already counts as
    // expired. The added 5 disappears in the division by 100000.
    const std::string expired = Archive(uint64_t(kNow - 2592000) * 100000 + 5, "", "", { "{\"old\":1}" });
    for (int number = 0; number < 4; ++number)
        Archive(uint64_t(kNow - 10 + number) * 100000, "", "", { "{\"n\":" + std::to_string(number) + "}" });
    // Four live blocks against a limit of three: the fourth has to wait out the 60 second pause,
    // which is reported through GetRetryDelay like a retry wait.
    m_Config.continuousRequestLimit = 3;
    m_Config.continuousRequestPause = 60;
    Configure();

    ASSERT_TRUE(WaitForRequests(3));
    ASSERT_TRUE(WaitForRetryDelay());
    EXPECT_EQ(m_Handler->GetDispatcher().GetRetryDelay(), 60u);
    EXPECT_EQ(m_Service.Requests().size(), 3u);
    AdvanceHeldUptime(60);
    ASSERT_TRUE(WaitForIdle(4));
    ReleaseUptime();

    const std::vector<LoopbackServer::Request> received = m_Service.Requests();
    ASSERT_EQ(received.size(), 4u);
    EXPECT_FALSE(std::filesystem::exists(ArchivePath(expired)));
    // The dropped block is reported with the first request sent, and the count starts again from 0
    // for the next.
    EXPECT_EQ(received[0].Header("expired_session_dropped"), "1");
    EXPECT_EQ(received[1].Header("expired_session_dropped"), "0");
    EXPECT_EQ(received[0].body, "{\"events\":[{\"n\":0}]}");
    EXPECT_EQ(received[2].Header("continuous_request"), "3");
    // The pause ends the run, so the fourth request counts as the first of a new one.
    EXPECT_EQ(received[3].Header("continuous_request"), "1");
    EXPECT_EQ(received[3].body, "{\"events\":[{\"n\":3}]}");
}

TEST_F(DataDispatcherTest, AScanListsTheFolderAtMostTwiceAndTakesOneOfTwoBlocksSharingANumber)
{
    // A folder that is not a block and a loose file give the scan something to list although there
    // is nothing to send.
    std::filesystem::create_directories(ArchivePath("junk"));
    m_Folder.WriteFile("Documents/Vorel/dispatch/Analytics/ArchivedEvents/loose-file", "x");
    Configure();
    ASSERT_TRUE(Drain());
    // The first drain covers the jobs queued so far; the second covers those they queued in turn.
    ASSERT_TRUE(Drain());
    EXPECT_TRUE(m_Handler->GetDispatcher().IsIdle());
    EXPECT_EQ(m_Handler->GetDispatcher().GetListingCount(), 2u);
    EXPECT_FALSE(std::filesystem::exists(ArchivePath("junk")));

    const uint64_t id = uint64_t(kNow - 5) * 100000;
    const std::string first = Archive(id, "{\"a\":1}", "", { "{\"first\":1}" });
    const std::string second = Archive(id, "{\"b\":2}", "", { "{\"second\":1}" });
    ASSERT_NE(first, second);
    ASSERT_TRUE(m_Handler->FlushNow());
    ASSERT_TRUE(WaitForIdle(2));
    const std::vector<LoopbackServer::Request> received = m_Service.Requests();
    ASSERT_EQ(received.size(), 2u);
    // Either block may go first, so only the difference is checked, together with both folders
    // being gone.
    EXPECT_NE(received[0].body, received[1].body);
    EXPECT_FALSE(std::filesystem::exists(ArchivePath(first)));
    EXPECT_FALSE(std::filesystem::exists(ArchivePath(second)));
}

TEST_F(DataDispatcherTest, AResponseArrivingWhilePausedSettlesTheBatchAndParksTheRest)
{
    const std::string name = Archive(uint64_t(kNow - 10) * 100000, "{\"h\":1}", "", { "{\"e\":0}", "{\"e\":1}", "{\"e\":2}" });
    m_Config.eventsPerRequest = 1;
    // Holding the first request ensures the pause comes while a batch is still under way.
    m_Service.HoldRequest(0);
    Configure();
    ASSERT_TRUE(m_Service.WaitUntilHeld());
    EXPECT_TRUE(m_Handler->PauseDispatch());
    m_Service.Release();
    // WaitForIdle is not needed here: no further request is expected, and only the dispatcher
    // coming to rest matters.
    ASSERT_TRUE(WaitUntil([&] {
        Pump();
        return m_Handler->GetDispatcher().IsIdle();
    }));
    // The answered entry is gone and the two unsent ones are back in the block's "e" file, one per
    // line.
    EXPECT_EQ(m_Folder.ReadFile("Documents/Vorel/dispatch/Analytics/ArchivedEvents/" + name + "/e"), "{\"e\":1}\n{\"e\":2}\n");
    EXPECT_EQ(m_Service.Requests().size(), 1u);

    // Configuring again resumes sending. The two parked entries still go out with the block's
    // header, one per request, which makes three requests in total.
    Configure();
    ASSERT_TRUE(WaitForIdle(3));
    const std::vector<LoopbackServer::Request> received = m_Service.Requests();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[1].body, "{\"header\":{\"h\":1},\"events\":[{\"e\":1}]}");
    EXPECT_EQ(received[2].body, "{\"header\":{\"h\":1},\"events\":[{\"e\":2}]}");
}

TEST_F(DataDispatcherTest, ABatchCutOffByStopIsSentAgainWithTheSameIdAndDeliveredEntriesAreNot)
{
    const std::string name = Archive(uint64_t(kNow - 10) * 100000, "", "", { "{\"e\":0}", "{\"e\":1}", "{\"e\":2}" });
    m_Config.eventsPerRequest = 1;
    // Request 0 is answered and request 1 is held, so the stop falls between a delivered entry and
    // an undecided one.
    m_Service.HoldRequest(1);
    Configure();
    ASSERT_TRUE(m_Service.WaitUntilHeld());
    ASSERT_TRUE(m_Handler->Stop());
    m_Service.Release();
    // Read straight after Stop, so the file must be up to date when Stop returns. Entry 1 is kept
    // because its answer was not received; entry 0 is not.
    EXPECT_EQ(m_Folder.ReadFile("Documents/Vorel/dispatch/Analytics/ArchivedEvents/" + name + "/e"), "{\"e\":1}\n{\"e\":2}\n");

    ASSERT_TRUE(m_Handler->Start(core::string("dispatch"), 0));
    Configure();
    // Four requests in all: entry 0, entry 1 cut off, entry 1 again, entry 2.
    ASSERT_TRUE(WaitForIdle(4));
    const std::vector<LoopbackServer::Request> received = m_Service.Requests();
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[2].body, received[1].body);
    EXPECT_EQ(received[2].Header("data_block_id"), received[1].Header("data_block_id"));
    EXPECT_EQ(received[3].body, "{\"events\":[{\"e\":2}]}");
    EXPECT_FALSE(std::filesystem::exists(ArchivePath(name)));
}

TEST_F(DataDispatcherTest, AnArchivedBlockNamingItsOwnEndpointIsSentOnlyToTheServiceHosts)
{
    const std::string own = std::string("3|") + m_Service.Url("/v1/other");
    // Takes the port from the end of the service's URL, so this address shares the port with the
    // service and differs in its host name.
    const std::string foreign = std::string("3|http://other.test:") + m_Service.Url("").substr(m_Service.Url("").rfind(':') + 1) + "/steal";
    const std::string sent = Archive(uint64_t(kNow - 20) * 100000, "{\"h\":1}", own.c_str(), { "{\"single\":1}", "{\"single\":2}" });
    const std::string dropped = Archive(uint64_t(kNow - 10) * 100000, "{\"h\":1}", foreign.c_str(), { "{\"secret\":1}" });
    Configure();
    ASSERT_TRUE(WaitForIdle(2));
    const std::vector<LoopbackServer::Request> received = m_Service.Requests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].requestLine, "POST /v1/other HTTP/1.1");
    // Under a "3|" key each entry is a request of its own and its text is the whole body: the
    // header is left out and no events array is added, although no request size is set.
    EXPECT_EQ(received[0].body, "{\"single\":1}");
    EXPECT_EQ(received[1].body, "{\"single\":2}");
    EXPECT_FALSE(std::filesystem::exists(ArchivePath(sent)));
    EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(ArchivePath(dropped)); }));
    EXPECT_EQ(m_Service.Requests().size(), 2u);
}

TEST_F(DataDispatcherTest, EntriesQueuedInASessionReachTheServiceInTheirBlocks)
{
    Configure();
    ASSERT_TRUE(Drain());
    ASSERT_TRUE(Drain());
    // Blocks close at two entries. The 300 second flush time is too long to play a part, so only
    // the limit and FlushNow close blocks here.
    ASSERT_TRUE(m_Handler->StartSession(core::string("{\"s\":1}"), 2, 300));
    for (int number = 0; number < 3; ++number)
    {
        EventEntry* entry = CreateEventEntry(core::string(("{\"q\":" + std::to_string(number) + "}").c_str()), 0, kEventEntryDefaultForm);
        EXPECT_TRUE(m_Handler->QueueEntry(entry));
        // QueueEntry takes its own reference, so the creator's can go at once.
        EntryRelease(entry);
    }
    ASSERT_TRUE(WaitForRequests(1));
    // The third entry sits alone in an open block and would wait for a second one without this
    // flush.
    ASSERT_TRUE(m_Handler->FlushNow());
    ASSERT_TRUE(WaitForIdle(2));
    const std::vector<LoopbackServer::Request> received = m_Service.Requests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].body, "{\"header\":{\"s\":1},\"events\":[{\"q\":0},{\"q\":1}]}");
    EXPECT_EQ(received[1].body, "{\"header\":{\"s\":1},\"events\":[{\"q\":2}]}");
}

namespace
{
// The local disk, except that one block's directory and its "e" file refuse to be deleted.
class StubbornFileSystem : public LocalFileSystemiPhone
{
public:
    explicit StubbornFileSystem(const std::string& blockName) : m_BlockName(blockName) {}

    // Claims only paths that contain the block's name, so other blocks and files are outside its
    // reach.
    bool IsHandledPath(const char* path) override { return path != nullptr && strstr(path, m_BlockName.c_str()) != nullptr; }
    bool Delete(FileEntry& entry, bool recursive) override
    {
        const std::string path = entry.path;
        const size_t at = path.find(m_BlockName);
        const std::string rest = path.substr(at + m_BlockName.size());
        // What follows the block's name decides: nothing or "/" is the directory itself and "/e"
        // its entry file. Others, such as "/s", are deleted normally, so the block ends up half
        // deleted.
        if (rest.empty() || rest == "/" || rest == "/e")
            return false;
        return LocalFileSystemiPhone::Delete(entry, recursive);
    }

private:
    std::string m_BlockName;
};
}

TEST_F(DataDispatcherTest, ABlockThatCannotBeDeletedIsReportedOnceMarkedAndLaterOnlyDeleted)
{
    const std::string name = Archive(uint64_t(kNow - 10) * 100000, "", "", { "{\"e\":0}" });
    StubbornFileSystem stubborn(name);
    ScopedMount mount(stubborn);
    Configure();
    // One request carries the entry and the second carries the report about the failed deletion.
    ASSERT_TRUE(WaitForIdle(2));
    ASSERT_TRUE(Drain());

    std::vector<LoopbackServer::Request> received = m_Service.Requests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].body, "{\"events\":[{\"e\":0}]}");
    // The report lists both files with their outcome: result 0 for "e", which was refused, and 1
    // for "s", which was removed.
    const std::string report = "{\"events\":[{\"type\":\"error\",\"ts\":0,\"name\":\"delete_failed\",\"custom_params\":{\"path\":\""
        + std::string(m_Handler->GetArchiveFolder().c_str()) + "\",\"folder\":\"" + name
        + "\",\"files\":[{\"name\":\"e\",\"result\":0,\"locked\":0},{\"name\":\"s\",\"result\":1,\"locked\":0}]}}]}";
    EXPECT_EQ(received[1].body, report);
    EXPECT_EQ(received[1].Header("event_count"), "1");
    EXPECT_TRUE(std::filesystem::exists(ArchivePath(name) + "/d"));

    // After the report, every walk of a scan tries the deletion again (a scan walks twice);
    // nothing more is sent. The map belongs to the worker, so it is read there.
    const core::string key(name.c_str());
    // Fetches the block's failure count through a job on the worker and waits for it. A block
    // without an entry in the map reads as 0.
    auto failures = [&] {
        std::atomic<uint32_t> count { 0 };
        std::atomic<bool> read { false };
        struct Reading { DataDispatcher* dispatcher; const core::string* key; std::atomic<uint32_t>* count; std::atomic<bool>* read; };
        Reading reading { &m_Handler->GetDispatcher(), &key, &count, &read };
        m_Handler->GetScheduler().ScheduleJob([](void* userData) {
            Reading* job = static_cast<Reading*>(userData);
            const auto& map = job->dispatcher->GetDeletionFailures();
            auto found = map.find(*job->key);
            job->count->store(found != map.end() ? found->second : 0);
            // Set after the count, so the waiting thread cannot return before the count has been
            // stored.
            job->read->store(true);
        }, &reading);
        WaitUntil([&] { return read.load(); });
        return count.load();
    };
    ASSERT_TRUE(WaitUntil([&] { return failures() == 3; }));
    ASSERT_TRUE(m_Handler->FlushNow());
    // One more scan of two walks takes the count from 3 to 5. It is read without polling, so that
    // scan has to run on the worker ahead of the reading job.
    EXPECT_EQ(failures(), 5u);
    EXPECT_EQ(m_Service.Requests().size(), 2u);
}

// Started twice by the test below in its sandbox, as two runs of the player within one second:
// each queues three entries of its own in a session, under the same header, and quits with its
// blocks on disk unsent.
TEST(DataDispatcherChild, DISABLED_ARunSavesItsEntriesAndQuits)
{
    // Does nothing when disabled tests are run directly, since the sandbox folder and run number
    // come from the parent's command line.
    if (!IsChildTestProcess())
        return;
    SetSandboxRoot(GetCommandLineArgumentValue("test-data-folder").c_str());
    SetBlockClock(FixedClock);
    const core::string run = GetCommandLineArgumentValue("test-run");
    // Built without a manager and not configured, so its blocks are only saved. Three entries at
    // two per block leave two blocks on disk.
    CloudServiceHandler handler(nullptr, kCloudServiceAnalytics);
    ASSERT_TRUE(handler.Start(core::string("dispatch"), 0));
    ASSERT_TRUE(handler.StartSession(core::string("{\"s\":1}"), 2, 300));
    for (int number = 0; number < 3; ++number)
    {
        EventEntry* entry = CreateEventEntry(FormatString("{\"run\":%s,\"n\":%d}", run.c_str(), number), 0, kEventEntryDefaultForm);
        EXPECT_TRUE(handler.QueueEntry(entry));
        EntryRelease(entry);
    }
    EXPECT_TRUE(handler.Stop());
}

TEST_F(DataDispatcherTest, TwoRunsSavingInTheSameSecondHaveEveryEntrySentOnce)
{
    // The children run one after the other, and the parent configures its handler only once both
    // have exited, so the scan finds finished blocks.
    for (const char* run : { "1", "2" })
    {
        const ChildProcessResult child = RunTestInChildProcess("DataDispatcherChild.DISABLED_ARunSavesItsEntriesAndQuits",
            { "-test-data-folder", m_Folder.Path().c_str(), "-test-run", run });
        ASSERT_EQ(child.exitCode, 0) << child.output;
    }
    Configure();
    // Two runs of two blocks each make four requests.
    ASSERT_TRUE(WaitForIdle(4)) << m_Service.Requests().size() << " requests";

    std::string bodies;
    for (const LoopbackServer::Request& request : m_Service.Requests())
        bodies += request.body;
    for (const char* run : { "1", "2" })
    {
        for (int number = 0; number < 3; ++number)
        {
            const std::string entry = std::string("{\"run\":") + run + ",\"n\":" + std::to_string(number) + "}";
            const size_t first = bodies.find(entry);
            EXPECT_NE(first, std::string::npos) << entry << " was never sent";
            // The second search starts one past the first hit. If there was no hit, npos + 1 wraps
            // to 0 and finds nothing either, so only the check above fails.
            EXPECT_EQ(bodies.find(entry, first + 1), std::string::npos) << entry << " was sent twice";
        }
    }
    EXPECT_EQ(m_Service.Requests().size(), 4u);
    EXPECT_TRUE(std::filesystem::is_empty(m_Handler->GetArchiveFolder().c_str()));
}
