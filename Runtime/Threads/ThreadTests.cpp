/*
 * Drives Thread through start, quit request, join and restart, and checks what ThreadEntry sets up
 * around the entry function: name, temporary allocator and priority. Gated tests give the thread
 * an entry blocked on a semaphore, so that its running state can be examined; the signal must come
 * before the join, or the join would wait for ever. Plain variables written by the thread are read
 * after a join or a semaphore wait, while values polled during the run are atomic. Checks on the
 * time after ThreadEntry use destructors of thread_local objects, which run later in the thread's
 * exit.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/Temporary/StackAllocator.h"
#include "Runtime/Allocator/Temporary/TLSAllocator.h"
#include "Runtime/Jobs/JobTestHelpers.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/WaitUntil.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// Signals a semaphore from the thread's exit, after ThreadEntry has returned.
struct ExitSignal
{
    // Set by the thread itself once the object exists; while it is null the destructor signals
    // nobody.
    Semaphore* semaphore = nullptr;
    ~ExitSignal()
    {
        if (semaphore != nullptr)
            semaphore->Signal();
    }
};

std::string CurrentThreadName()
{
    // Ample room: the names seen here have at most 15 bytes and a terminator.
    char name[64] = "";
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return name;
}

// An entry that holds until the test releases it, and counts its runs.
struct GatedEntry
{
    // Has to be set before Start, because Run uses it without a null check.
    Thread* thread = nullptr;
    Semaphore release;
    std::atomic<int> runs = 0;
    std::atomic<bool> sawQuitRequest = false;

    static void* Run(void* userData)
    {
        GatedEntry* entry = static_cast<GatedEntry*>(userData);
        entry->release.Wait();
        // Sampled after the release, so a request made before the signal is certain to be seen.
        entry->sawQuitRequest = entry->thread->IsQuitRequested();
        // Counted before the return, so the new count is visible to whoever sees the running flag
        // cleared.
        entry->runs++;
        return nullptr;
    }
};

// An entry that runs until it is asked to quit.
void* RunUntilQuitRequested(void* userData)
{
    Thread* thread = static_cast<Thread*>(userData);
    WaitUntil([thread]() { return thread->IsQuitRequested(); });
    return nullptr;
}
}

TEST(Thread, NewRecordHasDefaults)
{
    Thread thread;
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.IsQuitRequested());
    EXPECT_EQ(kNormalPriority, thread.GetPriority());
    EXPECT_EQ(65536u, thread.m_TempAllocatorBlockSize);
    EXPECT_EQ(nullptr, thread.m_Name);
    EXPECT_FALSE(thread.GetPlatformThread().HasThread());
}

TEST(Thread, RunsUntilEntryReturnsAndCanBeStartedAgainAfterJoin)
{
    Thread thread;
    GatedEntry entry;
    entry.thread = &thread;
    // The second round reuses the same record, which relies on Start setting the flags afresh and
    // on Join having given up the old platform thread.
    for (int round = 1; round <= 2; ++round)
    {
        ASSERT_EQ(0, thread.Start(&GatedEntry::Run, &entry));
        EXPECT_TRUE(thread.IsRunning());
        EXPECT_TRUE(thread.GetPlatformThread().HasThread());

        entry.release.Signal();
        // The thread clears its own running flag when the entry returns, before any join.
        EXPECT_TRUE(WaitUntil([&]() { return !thread.IsRunning(); }));
        EXPECT_EQ(round, entry.runs.load());

        // The running flag is already clear, so this join makes no quit request; it is needed to
        // give up the platform thread before the next Start.
        thread.Join(true);
        EXPECT_FALSE(thread.IsRunning());
        EXPECT_FALSE(thread.GetPlatformThread().HasThread());
    }
}

TEST(Thread, JoinWithQuitRequestStopsAPollingEntry)
{
    Thread thread;
    ASSERT_EQ(0, thread.Start(&RunUntilQuitRequested, &thread));
    // Start raises the running flag before it creates the thread, so the request is made even if
    // the entry function has not begun yet, and the entry finds it on its first poll.
    thread.Join(true);
    EXPECT_TRUE(thread.IsQuitRequested());
    EXPECT_FALSE(thread.IsRunning());

    // The next start clears the request.
    GatedEntry entry;
    entry.thread = &thread;
    ASSERT_EQ(0, thread.Start(&GatedEntry::Run, &entry));
    EXPECT_FALSE(thread.IsQuitRequested());
    entry.release.Signal();
    thread.Join(false);
}

TEST(Thread, JoinWithoutQuitRequestWaitsForEntryAndLeavesFlagClear)
{
    Thread thread;
    GatedEntry entry;
    entry.thread = &thread;
    ASSERT_EQ(0, thread.Start(&GatedEntry::Run, &entry));
    entry.release.Signal();
    thread.Join(false);
    EXPECT_EQ(1, entry.runs.load());
    EXPECT_FALSE(entry.sawQuitRequest.load());
    EXPECT_FALSE(thread.IsQuitRequested());
}

TEST(Thread, RequestQuitIsSeenByTheEntry)
{
    Thread thread;
    GatedEntry entry;
    entry.thread = &thread;
    ASSERT_EQ(0, thread.Start(&GatedEntry::Run, &entry));
    // Made while the entry is still blocked or not yet there. The join below passes false, so this
    // call is the one source of the request.
    thread.RequestQuit();
    entry.release.Signal();
    thread.Join(false);
    EXPECT_TRUE(entry.sawQuitRequest.load());
}

TEST(Thread, PlatformThreadIsNamedWithAtMostFifteenBytesOfTheName)
{
    struct NameCase
    {
        const char* name;
        std::string expected;  // empty: the creator's name is inherited
    };
    // The first name has 20 bytes and loses its last five; the third has exactly 15 and must come
    // through whole.
    const NameCase cases[] = {
        { "VorelGfxDeviceWorker", "VorelGfxDeviceW" },
        { "Worker Thread", "Worker Thread" },
        { "CloudJobSchedul", "CloudJobSchedul" },
        { nullptr, "" },
    };
    for (const NameCase& nameCase : cases)
    {
        std::string seenName;
        Thread thread;
        thread.m_Name = nameCase.name;
        // The lambda captures nothing, which lets it convert to an EntryFunction; the string to
        // fill therefore travels through userData.
        auto recordName = [](void* userData) -> void* {
            *static_cast<std::string*>(userData) = CurrentThreadName();
            return nullptr;
        };
        ASSERT_EQ(0, thread.Start(recordName, &seenName));
        thread.Join(true);
        std::string expected = nameCase.expected.empty() ? CurrentThreadName() : nameCase.expected;
        EXPECT_EQ(expected, seenName);
        // Compares pointers: the shortened name goes to the platform, and the record keeps the one
        // it was given.
        EXPECT_EQ(nameCase.name, thread.m_Name);
    }
}

TEST(Thread, SelfJoinLogsBothErrorsAndReturns)
{
    struct SelfJoin
    {
        Thread thread;
        Semaphore started;
        Semaphore exited;
        // Starts as the opposite of the expected value, so an entry that never got past its join
        // would fail the test.
        bool hadThreadAfterJoin = true;

        static void* Run(void* userData)
        {
            SelfJoin* self = static_cast<SelfJoin*>(userData);
            // Destroyed when the thread exits, after ThreadEntry has cleared the running flag and
            // detached, so its signal marks the end of the thread's work on the record.
            thread_local ExitSignal exitSignal;
            exitSignal.semaphore = &self->exited;
            self->started.Wait();
            self->thread.Join(false);
            self->hadThreadAfterJoin = self->thread.GetPlatformThread().HasThread();
            return nullptr;
        }
    };

    ConsoleCapture capture;
    SelfJoin selfJoin;
    selfJoin.thread.m_Name = "VorelPreload";
    ASSERT_EQ(0, selfJoin.thread.Start(&SelfJoin::Run, &selfJoin));
    selfJoin.started.Signal();
    // Stands in for a join: the thread's join on itself has dropped the handle, so the creator has
    // nothing left to join.
    selfJoin.exited.Wait();

    EXPECT_FALSE(selfJoin.hadThreadAfterJoin);
    std::string::size_type selfJoinLine = capture.Text().find("***Thread 'VorelPreload' tried to join itself!***");
    // pthread_join reports EDEADLK when a thread names itself.
    std::string::size_type errorLine = capture.Text().find("Error joining threads: " + std::to_string(EDEADLK));
    ASSERT_NE(std::string::npos, selfJoinLine);
    ASSERT_NE(std::string::npos, errorLine);
    // The readable message with the thread's name has to come before the error code.
    EXPECT_LT(selfJoinLine, errorLine);
    EXPECT_EQ("00", capture.Levels());  // both errors

    // The handle is gone, so a later join from the creator does nothing.
    selfJoin.thread.Join(true);
    EXPECT_EQ("00", capture.Levels());
}

TEST(Thread, EntryRunsAttachedToTheMemoryManagerAndDetachesAtTheEnd)
{
    struct TempAllocatorProbe
    {
        // The starting values are all the opposite of what the test expects, so a probe that did
        // not run cannot pass.
        bool usableInEntry = false;
        MemLabelId overflowLabel = kMemTempAlloc;
        bool usableAfterEntry = true;
    };
    struct ExitProbe
    {
        TempAllocatorProbe* probe = nullptr;
        ~ExitProbe()
        {
            if (probe != nullptr)
                probe->usableAfterEntry = GetMemoryManager().GetAllocator(kMemTempAlloc)->IsUsableOnThisThread();
        }
    };
    auto probeEntry = [](void* userData) -> void* {
        TempAllocatorProbe* probe = static_cast<TempAllocatorProbe*>(userData);
        BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemTempAlloc);
        probe->usableInEntry = allocator->IsUsableOnThisThread();
        // The cast is unchecked and depends on the temporary label being served by a per-thread
        // allocator of StackAllocators.
        StackAllocator* stack = static_cast<TLSAllocator<StackAllocator>*>(allocator)->GetCurrentAllocator();
        if (stack != nullptr)
            probe->overflowLabel = stack->GetOverflowLabel();
        // Created the first time this thread gets here and destroyed after ThreadEntry returns,
        // which is after DetachThread; its destructor therefore sees the detached state.
        thread_local ExitProbe exitProbe;
        exitProbe.probe = probe;
        return nullptr;
    };

    // A thread that did not come through ThreadEntry has no temporary stack.
    bool usableOnPlainThread = true;
    std::thread([&]() { usableOnPlainThread = GetMemoryManager().GetAllocator(kMemTempAlloc)->IsUsableOnThisThread(); }).join();
    EXPECT_FALSE(usableOnPlainThread);

    TempAllocatorProbe probe;
    Thread thread;
    // Differs from the 64 KB default, so the entry runs on a temporary stack of a size the creator
    // chose.
    thread.m_TempAllocatorBlockSize = 256 * 1024;
    ASSERT_EQ(0, thread.Start(probeEntry, &probe));
    thread.Join(true);
    EXPECT_TRUE(probe.usableInEntry);
    EXPECT_EQ(kMemTempOverflow, probe.overflowLabel);
    EXPECT_FALSE(probe.usableAfterEntry);
}

TEST(Thread, SetPriorityStoresLevelAndAppliesItOnlyWhileRunning)
{
    Thread thread;
    thread.SetPriority(kHighPriority);
    EXPECT_EQ(kHighPriority, thread.GetPriority());
    // The same level again takes SetPriority's early return.
    thread.SetPriority(kHighPriority);
    EXPECT_EQ(kHighPriority, thread.GetPriority());

    GatedEntry entry;
    entry.thread = &thread;
    ASSERT_EQ(0, thread.Start(&GatedEntry::Run, &entry));
    // Every level maps onto the one priority this scheduler policy has, so each is granted.
    for (int32_t level : { kLowPriority, kBelowNormalPriority, kAboveNormalPriority, kRealtimePriority, kNormalPriority })
    {
        // The gate keeps the thread running, so a change of level goes on to ApplyPriority and is
        // not merely stored.
        thread.SetPriority(level);
        EXPECT_EQ(level, thread.GetPriority());
    }
    entry.release.Signal();
    thread.Join(true);
}

TEST(Thread, StartsWithEitherStackSizeOrQualityOfServiceClassAtAnyLevel)
{
    struct StartCase
    {
        // 0 leaves the stack size to the platform.
        uint32_t stackSize;
        int32_t level;
        int32_t processorMask;
    };
    const StartCase cases[] = {
        { 0, kLowPriority, -1 },
        { 0, kRealtimePriority, 1 },
        { 0, 17, -1 },
        { 256 * 1024, kNormalPriority, -1 },
        { 256 * 1024, kHighPriority, 3 },
    };
    for (const StartCase& startCase : cases)
    {
        Thread thread;
        // No thread runs yet, so the level is only stored here and takes effect at creation.
        // SetPriority does no range check: 17 is kept as it is.
        thread.SetPriority(startCase.level);
        GatedEntry entry;
        entry.thread = &thread;
        ASSERT_EQ(0, thread.Start(&GatedEntry::Run, &entry, startCase.stackSize, startCase.processorMask));
        EXPECT_EQ(startCase.level, thread.GetPriority());
        EXPECT_EQ(startCase.processorMask, thread.GetPlatformThread().GetProcessorMask());
        entry.release.Signal();
        thread.Join(true);
        EXPECT_EQ(1, entry.runs.load());
    }
}

TEST(Thread, StartSucceedsEvenWhenTheThreadHasAlreadyEnded)
{
    // Many threads that end at once: some are gone before Start reads their scheduling.
    auto returnAtOnce = [](void*) -> void* { return nullptr; };
    int failures = 0;
    for (int round = 0; round < 200; ++round)
    {
        Thread thread;
        // Even rounds keep the default level and odd rounds start with a changed one, so both ways
        // of creating the thread are repeated 100 times.
        thread.SetPriority(round % 2 == 0 ? kNormalPriority : kLowPriority);
        // Counted, not asserted, so a failure does not cut the remaining rounds short.
        if (thread.Start(returnAtOnce, nullptr) != 0)
            ++failures;
        thread.Join(true);
    }
    EXPECT_EQ(0, failures);
}

// The wait ends once the new thread has attached its temporary stack, while its entry function
// is still blocked, so the shared totals read next count it.
TEST(Thread, WaitForStartingThreadsReturnsOnceTheThreadHasAttached)
{
    // Lets threads started earlier finish attaching, so that their stacks are in the baseline and
    // not mistaken for this thread's.
    Thread::WaitForStartingThreads();
    BaseAllocator* temporary = GetMemoryManager().GetAllocator(kMemTempAlloc);
    const uint64_t reservedBefore = temporary->GetReservedBytes();
    Semaphore release;
    Thread thread;
    // An unusual size, 98304 bytes, which must appear exactly in the difference of the totals.
    thread.m_TempAllocatorBlockSize = 96 * 1024;
    ASSERT_EQ(thread.Start([](void* semaphore) -> void* {
        static_cast<Semaphore*>(semaphore)->Wait();
        return nullptr;
    }, &release), 0);
    Thread::WaitForStartingThreads();
    EXPECT_EQ(temporary->GetReservedBytes(), reservedBefore + 96 * 1024);
    // The entry is still waiting; without this signal the join would not return.
    release.Signal();
    thread.Join(false);
}

namespace
{
// Sets its own thread's priority first thing, as the GI workers do, and reports what it reads.
struct SelfPriorityEntry
{
    Thread* thread = nullptr;
    // -1 stands for not reported yet, and the creator polls for the change.
    std::atomic<int32_t> seen { -1 };

    static void* Run(void* userData)
    {
        SelfPriorityEntry& entry = *static_cast<SelfPriorityEntry*>(userData);
        // Runs only after Start has raised m_Created, so the creator's own setting of the priority
        // is already over.
        entry.thread->SetPriority(kBelowNormalPriority);
        entry.seen.store(entry.thread->GetPriority());
        return nullptr;
    }
};
}

// The creator applies the level the thread was started with while the new thread may already
// run: the thread's own change comes after the creator's, on a machine with no idle core too.
TEST(Thread, AThreadSettingItsOwnPriorityAsItStartsRunsAfterItsCreatorIsDoneWithIt)
{
    JobTestHelpers::BusyThreads busy;
    for (int32_t round = 0; round < 20; ++round)
    {
        Thread thread;
        SelfPriorityEntry entry;
        entry.thread = &thread;
        // The level the creator starts the thread with; reading it back later would mean that the
        // thread's own change had been overwritten.
        thread.SetPriority(kLowPriority);
        ASSERT_EQ(thread.Start(SelfPriorityEntry::Run, &entry), 0) << round;
        ASSERT_TRUE(WaitUntil([&] { return entry.seen.load() != -1; })) << round;
        thread.Join(false);
        EXPECT_NE(entry.seen.load(), int32_t(kLowPriority)) << round;
        // Read after the join, when neither thread can change the level any more.
        EXPECT_EQ(thread.GetPriority(), entry.seen.load()) << round;
    }
}
