/*
 * Exercises AsyncReadManager with real files in a temporary folder and with fake file systems
 * mounted under their own path prefixes. Queued reads go through Request and WaitForCompletion, or
 * through polling of the status, while ReadNow runs on the test's own thread. Where timing
 * matters, a handler holds the worker inside Open until the test signals it, so shutdown and
 * immediate reads meet a worker that is known to be busy. The last test drives OpenFileCache
 * directly and follows its use stamps.
 */
#include "Runtime/Misc/Loading/AsyncReadManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/FakeFileSystemHandler.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Testing/WaitUntil.h"

struct AsyncReadManagerTestAccess
{
    // Lets a test hold the manager's own lock from outside, which the public interface does not
    // allow.
    static Mutex& ManagerMutex(AsyncReadManager& manager) { return manager.m_Mutex; }
};

namespace
{
// Opens nothing; an Open waits until the test lets it go, so the worker can be held inside
// its file access.
class BlockingHandler : public FakeFileSystemHandler
{
public:
    BlockingHandler() : FakeFileSystemHandler("block:") {}

    bool Open(FileEntry& entry, FileOpenMode mode, uint32_t flags) override
    {
        // Set before the wait, so a test that sees the flag knows the worker is already inside
        // Open. Each Open uses up one signal of release, so a test must signal once for every open
        // it lets through.
        entered.store(true);
        release.Wait();
        return FakeFileSystemHandler::Open(entry, mode, flags);
    }

    std::atomic<bool> entered{ false };
    Semaphore release;
};

void Prepare(ReadRequest& request, const std::string& path, void* buffer, uint64_t size, uint64_t offset = 0)
{
    request.path = core::string(path.c_str());
    request.buffer = buffer;
    request.size = size;
    request.offset = offset;
}

class AsyncReadManagerTest : public ::testing::Test
{
protected:
    TemporaryFolder m_Folder;
    // The initialiser uses m_Folder, so m_Folder has to stay declared above it. The file's ten
    // bytes equal their own offsets, which lets expected results be read off directly: 4 bytes at
    // offset 2 are "2345".
    std::string m_File = m_Folder.WriteFile("data.bin", "0123456789");
};
}

TEST_F(AsyncReadManagerTest, WorkerReadsQueuedRequests)
{
    AsyncReadManager manager;
    EXPECT_STREQ("AsyncReadManager", manager.GetThread().m_Name);
    EXPECT_TRUE(manager.GetThread().IsRunning());

    char first[4];
    char second[3];
    ReadRequest a;
    ReadRequest b;
    Prepare(a, m_File, first, 4, 2);
    // This range ends exactly at the end of the file, 7 + 3 = 10, and still counts as a full read.
    Prepare(b, m_File, second, 3, 7);
    manager.Request(a);
    manager.Request(b);
    manager.WaitForCompletion(a);
    manager.WaitForCompletion(b);

    EXPECT_EQ(kReadRequestCompleted, a.GetStatus());
    EXPECT_EQ("2345", std::string(first, 4));
    EXPECT_EQ(kReadRequestCompleted, b.GetStatus());
    EXPECT_EQ("789", std::string(second, 3));
}

// A requester that polls the status lets its request go the moment it completes (a request on
// the stack, as the file cacher's): the worker must not touch the request after the status.
TEST_F(AsyncReadManagerTest, APolledRequestMayGoAsSoonAsItsStatusSaysItIsDone)
{
    AsyncReadManager manager;
    // A late access to the request would show only in some interleavings, so the exchange is
    // repeated with a fresh heap allocation each round.
    for (int32_t round = 0; round < 200; ++round)
    {
        auto request = std::make_unique<ReadRequest>();
        char buffer[4] = {};
        Prepare(*request, m_File, buffer, 4, 2);
        manager.Request(*request);
        ASSERT_TRUE(WaitUntil([&] { return request->GetStatus() != kReadRequestInProgress; })) << round;
        EXPECT_EQ(request->GetStatus(), kReadRequestCompleted) << round;
        EXPECT_EQ(std::string(buffer, 4), "2345") << round;
        // Freed straight after the status was seen to change, with no WaitForCompletion in
        // between. From here on a worker access to the request would be a use after free.
        request.reset();
    }
}

TEST_F(AsyncReadManagerTest, ReadRunningPastTheEndFails)
{
    AsyncReadManager manager;
    char buffer[8];
    ReadRequest request;
    // Only 5 of the 8 bytes asked for exist from offset 5 of the ten-byte file, so a partial read
    // has to be reported as a failure.
    Prepare(request, m_File, buffer, 8, 5);
    manager.Request(request);
    manager.WaitForCompletion(request);
    EXPECT_EQ(kReadRequestFailed, request.GetStatus());
}

TEST_F(AsyncReadManagerTest, SkippedRequestFailsWithoutTouchingTheFile)
{
    FakeFileSystemHandler handler("fake:");
    ScopedMount mount(handler);
    AsyncReadManager manager;
    char buffer[1];
    ReadRequest request;
    Prepare(request, "fake:/x", buffer, 1);
    request.skip = 1;
    manager.Request(request);
    manager.WaitForCompletion(request);

    EXPECT_EQ(kReadRequestFailed, request.GetStatus());
    // The status alone would not prove the skip, since opening this path could fail as well; the
    // handler's count shows that no open was tried.
    EXPECT_EQ(0, handler.openAttempts);
}

TEST_F(AsyncReadManagerTest, MissingFileFailsAndLogsTheError)
{
    AsyncReadManager manager;
    std::string missing = m_Folder.Child("missing.bin");
    char buffer[1];
    ReadRequest request;
    Prepare(request, missing, buffer, 1);

    // Capturing starts before the read, because the error is logged during ReadNow on this thread.
    ConsoleCapture console;
    manager.ReadNow(request);
    EXPECT_EQ(kReadRequestFailed, request.GetStatus());
    EXPECT_TRUE(console.Contains(("Could not open file " + missing + " for read").c_str()));
}

TEST_F(AsyncReadManagerTest, WaitingOnAFinishedRequestTakesNoLock)
{
    AsyncReadManager manager;
    // Never queued: a new record starts as kReadRequestCompleted, so it already counts as
    // finished.
    ReadRequest finished;
    std::atomic<bool> locked{ false };
    std::atomic<bool> unlock{ false };
    std::thread holder([&] {
        Mutex& mutex = AsyncReadManagerTestAccess::ManagerMutex(manager);
        mutex.Lock();
        locked.store(true);
        WaitUntil([&] { return unlock.load(); });
        mutex.Unlock();
    });
    // The waiter may start only once the lock is really held, or it could return without having
    // met a locked mutex.
    ASSERT_TRUE(WaitUntil([&] { return locked.load(); }));

    std::atomic<bool> returned{ false };
    std::thread waiter([&] {
        manager.WaitForCompletion(finished);
        returned.store(true);
    });
    // The holder keeps the mutex until unlock is set below, so a return seen here happened while
    // the manager's lock was taken.
    EXPECT_TRUE(WaitUntil([&] { return returned.load(); }));
    unlock.store(true);
    waiter.join();
    holder.join();
}

TEST_F(AsyncReadManagerTest, ImmediateReadsDoNotWaitForTheWorkersFileAccess)
{
    BlockingHandler blocking;
    ScopedMount mount(blocking);
    AsyncReadManager manager;
    char unused[1];
    ReadRequest held;
    Prepare(held, "block:/x", unused, 1);
    manager.Request(held);
    // From this point the worker is stuck in its file access and stays there until release is
    // signalled.
    ASSERT_TRUE(WaitUntil([&] { return blocking.entered.load(); }));

    char buffer[3];
    ReadRequest immediate;
    Prepare(immediate, m_File, buffer, 3, 1);
    manager.ReadNow(immediate);
    EXPECT_EQ(kReadRequestCompleted, immediate.GetStatus());
    EXPECT_EQ("123", std::string(buffer, 3));

    // Needed before the wait: the worker cannot finish the held request while its Open is blocked.
    blocking.release.Signal();
    manager.WaitForCompletion(held);
    EXPECT_EQ(kReadRequestFailed, held.GetStatus());
}

TEST_F(AsyncReadManagerTest, ShutdownFailsRequestsTheWorkerNeverTook)
{
    BlockingHandler blocking;
    ScopedMount mount(blocking);
    // Created on the heap so that another thread can run the destructor while this one watches its
    // progress.
    AsyncReadManager* manager = NewObjectWithLabel<AsyncReadManager>(kMemFile);
    char buffer[3][4];
    ReadRequest held;
    ReadRequest late[2];
    Prepare(held, "block:/x", buffer[0], 1);
    manager->Request(held);
    // The worker has taken the held request by now, so the two queued next stay pending behind it.
    ASSERT_TRUE(WaitUntil([&] { return blocking.entered.load(); }));
    for (int index = 0; index < 2; ++index)
    {
        Prepare(late[index], m_File, buffer[index + 1], 4);
        manager->Request(late[index]);
    }

    std::thread destroyer([&] { DeleteObjectWithLabel(manager, kMemFile); });
    // The quit request must be visible before the worker is let go, otherwise it could go on to
    // read the late requests. Reading the manager here relies on its destructor still waiting for
    // the blocked worker.
    ASSERT_TRUE(WaitUntil([&] { return manager->GetThread().IsQuitRequested(); }));
    blocking.release.Signal();
    destroyer.join();

    EXPECT_EQ(kReadRequestFailed, held.GetStatus());
    EXPECT_EQ(kReadRequestFailed, late[0].GetStatus());
    EXPECT_EQ(kReadRequestFailed, late[1].GetStatus());
}

// Twelve files against ten slots: ten fill the cache, the eleventh forces a replacement and the
// twelfth is never opened.
TEST(OpenFileCache, ReplacesTheLeastRecentlyUsedFileAndReopensItOnDemand)
{
    TemporaryFolder folder;
    std::vector<core::string> paths;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
    for (int index = 0; index < 12; ++index)
        paths.push_back(core::string(folder.WriteFile("f" + std::to_string(index), "x").c_str()));
#pragma GCC diagnostic pop
    auto cached = [](OpenFileCache& cache, const core::string& path) {
        for (const core::string& slotPath : cache.paths)
        {
            if (slotPath == path)
                return true;
        }
        return false;
    };

    OpenFileCache cache;
    for (int index = 0; index < 10; ++index)
        ASSERT_NE(nullptr, cache.GetFile(paths[index]));
    // The first ten calls put path i in slot i with stamp i + 1. This eleventh call finds path 0
    // and raises its stamp from 1 to 11.
    FileAccessor* first = cache.GetFile(paths[0]);
    EXPECT_EQ(11u, cache.stamps[0]);

    // Slot 1 now has the lowest stamp, 2, so path 1 makes way while the recently used path 0
    // stays.
    cache.GetFile(paths[10]);
    EXPECT_TRUE(cached(cache, paths[0]));
    EXPECT_FALSE(cached(cache, paths[1]));
    EXPECT_EQ(first, cache.GetFile(paths[0]));

    // Path 1 has to be opened again and takes slot 2, whose stamp 3 is the lowest left.
    ASSERT_NE(nullptr, cache.GetFile(paths[1]));
    EXPECT_TRUE(cached(cache, paths[1]));
    EXPECT_FALSE(cached(cache, paths[2]));

    // Closing a path that was never opened must not disturb the slots in use.
    cache.CloseFile(paths[11]);
    EXPECT_TRUE(cached(cache, paths[1]));
    cache.CloseFile(paths[1]);
    EXPECT_FALSE(cached(cache, paths[1]));
}
