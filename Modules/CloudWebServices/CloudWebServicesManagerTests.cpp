#include "Modules/CloudWebServices/CloudWebServicesManager.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "Modules/CloudWebServices/CloudServiceHandler.h"
#include "Platform/iOS/System/Sandbox.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/TemporaryFolder.h"

using namespace VorelEngine::CloudWebService;

namespace
{
// What the jobs of one test saw, in the order they ran.
struct JobLog
{
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::string> threadNames;
};

struct RecordedJob
{
    JobLog* log;
    int number;
};

void RecordJob(void* userData)
{
    RecordedJob* job = static_cast<RecordedJob*>(userData);
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    std::lock_guard<std::mutex> lock(job->log->mutex);
    job->log->order.push_back(job->number);
    job->log->threadNames.push_back(name);
}

// A job that holds the worker until the test opens the gate, so later jobs are still queued
// when the scheduler is stopped.
struct Gate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;
};

void WaitAtGate(void* userData)
{
    Gate* gate = static_cast<Gate*>(userData);
    std::unique_lock<std::mutex> lock(gate->mutex);
    gate->entered = true;
    gate->changed.notify_all();
    gate->changed.wait(lock, [gate] { return gate->open; });
}

class CloudWebServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_PreviousRoot = GetSandboxRoot();
        SetSandboxRoot(m_Folder.Path());
    }

    void TearDown() override
    {
        SetSandboxRoot(m_PreviousRoot);
    }

    std::string ServiceFolder(const char* clientId) const
    {
        return m_Folder.Path() + "/Documents/Vorel/" + clientId + "/Analytics";
    }

    TemporaryFolder m_Folder;
    std::string m_PreviousRoot;
};
}

TEST(CloudJobSchedulerTests, RunsJobsInOrderOnItsWorkerAndFinishesQueuedJobsOnStop)
{
    CloudJobScheduler scheduler;
    EXPECT_FALSE(scheduler.Stop());
    ASSERT_TRUE(scheduler.Start());
    EXPECT_FALSE(scheduler.Start());

    Gate gate;
    JobLog log;
    std::vector<RecordedJob> jobs;
    for (int number = 0; number < 16; ++number)
        jobs.push_back({ &log, number });
    scheduler.ScheduleJob(WaitAtGate, &gate);
    {
        std::unique_lock<std::mutex> lock(gate.mutex);
        gate.changed.wait(lock, [&gate] { return gate.entered; });
    }
    for (RecordedJob& job : jobs)
        EXPECT_TRUE(scheduler.ScheduleJob(RecordJob, &job));
    {
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.open = true;
    }
    gate.changed.notify_all();
    EXPECT_TRUE(scheduler.Stop());

    std::vector<int> expected;
    for (int number = 0; number < 16; ++number)
        expected.push_back(number);
    EXPECT_EQ(log.order, expected);
    for (const std::string& name : log.threadNames)
        EXPECT_EQ(name, "Worker Thread");
    EXPECT_FALSE(scheduler.IsRunning());
    EXPECT_TRUE(scheduler.Start());
}

TEST_F(CloudWebServicesTest, HandlersExistOnlyForAnalyticsAndEditorAndAreMadeOnce)
{
    ScopedManager<CloudWebServicesManager, kCloudWebServicesManagerSlot> manager;
    CloudServiceHandler* analytics = manager.Get().GetCloudServiceHandler(kCloudServiceAnalytics);
    ASSERT_NE(analytics, nullptr);
    EXPECT_EQ(manager.Get().GetCloudServiceHandler(kCloudServiceAnalytics), analytics);
    EXPECT_EQ(analytics->GetServiceName(), "Analytics");
    EXPECT_EQ(analytics->GetReferenceCount(), 1);
    CloudServiceHandler* editor = manager.Get().GetCloudServiceHandler(kCloudServiceEditor);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetServiceName(), "Editor");
    for (int32_t type : { 0, 3, 4, -1 })
        EXPECT_EQ(manager.Get().GetCloudServiceHandler(type), nullptr) << type;
}

TEST_F(CloudWebServicesTest, StartPreparesTheServiceFoldersAndRefusesASecondStart)
{
    ScopedManager<CloudWebServicesManager, kCloudWebServicesManagerSlot> manager;
    CloudServiceHandler* handler = manager.Get().GetCloudServiceHandler(kCloudServiceAnalytics);
    ASSERT_TRUE(handler->Start(core::string("client"), 0));
    EXPECT_EQ(std::string(handler->GetServiceFolder().c_str()), ServiceFolder("client"));
    EXPECT_EQ(std::string(handler->GetArchiveFolder().c_str()), ServiceFolder("client") + "/ArchivedEvents");
    EXPECT_TRUE(std::filesystem::is_directory(ServiceFolder("client") + "/ArchivedEvents"));
    EXPECT_NE(handler->GetReadBuffer(), nullptr);
    EXPECT_EQ(manager.Get().GetUpdateListSize(), 1u);

    EXPECT_FALSE(handler->Start(core::string("other"), 3));
    EXPECT_EQ(handler->GetClientId(), "client");
    EXPECT_EQ(manager.Get().GetUpdateListSize(), 1u);

    EXPECT_TRUE(handler->Stop());
    EXPECT_FALSE(handler->Stop());
    EXPECT_EQ(handler->GetReadBuffer(), nullptr);
    EXPECT_EQ(manager.Get().GetUpdateListSize(), 0u);
}

TEST_F(CloudWebServicesTest, FolderFlagsChooseWhichFoldersAreEmptied)
{
    struct Case
    {
        uint32_t flags;
        bool serviceFileKept;
        bool archiveFileKept;
    };
    const Case cases[] = {
        { 0, true, true },
        { kCloudServiceClearArchive, true, false },
        { kCloudServiceClearServiceFolder, false, false },
        { kCloudServiceClearArchive | kCloudServiceClearServiceFolder, false, false },
    };
    for (const Case& test : cases)
    {
        const std::string folder = ServiceFolder("flags");
        std::filesystem::create_directories(folder + "/ArchivedEvents/1.00000000");
        std::ofstream(folder + "/config") << "kept";
        std::ofstream(folder + "/ArchivedEvents/1.00000000/e") << "{}\n";

        ScopedManager<CloudWebServicesManager, kCloudWebServicesManagerSlot> manager;
        CloudServiceHandler* handler = manager.Get().GetCloudServiceHandler(kCloudServiceAnalytics);
        ASSERT_TRUE(handler->Start(core::string("flags"), test.flags));
        EXPECT_EQ(std::filesystem::exists(folder + "/config"), test.serviceFileKept) << test.flags;
        EXPECT_EQ(std::filesystem::exists(folder + "/ArchivedEvents/1.00000000/e"), test.archiveFileKept) << test.flags;
        EXPECT_TRUE(std::filesystem::is_directory(folder + "/ArchivedEvents")) << test.flags;
    }
}

TEST_F(CloudWebServicesTest, UpdateKeepsStartedAnalyticsHandlersAndDropsEditorOrStoppedOnes)
{
    ScopedManager<CloudWebServicesManager, kCloudWebServicesManagerSlot> manager;
    CloudServiceHandler* analytics = manager.Get().GetCloudServiceHandler(kCloudServiceAnalytics);
    CloudServiceHandler* editor = manager.Get().GetCloudServiceHandler(kCloudServiceEditor);
    ASSERT_TRUE(analytics->Start(core::string("update"), 0));
    ASSERT_TRUE(editor->Start(core::string("update"), 0));
    EXPECT_EQ(manager.Get().GetUpdateListSize(), 2u);

    // The player-loop step reaches the manager of the context.
    GetPlayerLoopStepTable().nativeSteps[9]();
    EXPECT_EQ(manager.Get().GetUpdateListSize(), 1u);
    manager.Get().UpdateHandlers();
    EXPECT_EQ(manager.Get().GetUpdateListSize(), 1u);

    analytics->Stop();
    EXPECT_EQ(manager.Get().GetUpdateListSize(), 0u);
    EXPECT_TRUE(editor->IsStarted());
}

TEST_F(CloudWebServicesTest, TheLastReleaseStopsTheHandlerAndRemovesItFromTheManager)
{
    ScopedManager<CloudWebServicesManager, kCloudWebServicesManagerSlot> manager;
    CloudServiceHandler* handler = manager.Get().GetCloudServiceHandler(kCloudServiceAnalytics);
    ASSERT_TRUE(handler->Start(core::string("release"), 0));
    handler->Retain();
    handler->Release();
    EXPECT_EQ(manager.Get().GetCloudServiceHandler(kCloudServiceAnalytics), handler);
    EXPECT_EQ(manager.Get().GetUpdateListSize(), 1u);

    handler->Release();
    EXPECT_EQ(manager.Get().GetUpdateListSize(), 0u);
    CloudServiceHandler* fresh = manager.Get().GetCloudServiceHandler(kCloudServiceAnalytics);
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->IsStarted());
}

namespace
{
// Collects OnConfigData calls; the worker calls it, the test waits for it.
class RecordingListener : public ICloudServiceHandlerListener
{
public:
    void OnConfigRequestDone(const core::string&, const core::string&, bool, uint32_t) override {}
    void OnConfigData(const core::string& fileName, const core::string& text, bool result) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Reads.push_back({ fileName.c_str(), text.c_str(), result });
        m_Changed.notify_all();
    }

    struct Read
    {
        std::string fileName;
        std::string text;
        bool result;
    };

    std::vector<Read> WaitForReads(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [&] { return m_Reads.size() >= count; });
        return m_Reads;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<Read> m_Reads;
};
}

TEST_F(CloudWebServicesTest, ReadFileAnswersTheWholeFileAndLeavesOutAloneOtherwise)
{
    ScopedManager<CloudWebServicesManager, kCloudWebServicesManagerSlot> manager;
    CloudServiceHandler* handler = manager.Get().GetCloudServiceHandler(kCloudServiceAnalytics);
    core::string text("untouched");
    EXPECT_FALSE(handler->ReadFile(core::string("config"), text));
    EXPECT_FALSE(handler->ReadFileAsync(core::string("config")));
    ASSERT_TRUE(handler->Start(core::string("read"), 0));

    std::ofstream(ServiceFolder("read") + "/config") << "{\"prefs\":{}}";
    std::ofstream(ServiceFolder("read") + "/empty");
    EXPECT_FALSE(handler->ReadFile(core::string("missing"), text));
    EXPECT_FALSE(handler->ReadFile(core::string("empty"), text));
    EXPECT_EQ(text, "untouched");
    EXPECT_TRUE(handler->ReadFile(core::string("config"), text));
    EXPECT_EQ(text, "{\"prefs\":{}}");

    RecordingListener listener;
    handler->SetListener(&listener);
    EXPECT_TRUE(handler->ReadFileAsync(core::string("config")));
    EXPECT_TRUE(handler->ReadFileAsync(core::string("missing")));
    const std::vector<RecordingListener::Read> reads = listener.WaitForReads(2);
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0].fileName, "config");
    EXPECT_EQ(reads[0].text, "{\"prefs\":{}}");
    EXPECT_TRUE(reads[0].result);
    EXPECT_EQ(reads[1].fileName, "missing");
    EXPECT_FALSE(reads[1].result);
    handler->Stop();
}
