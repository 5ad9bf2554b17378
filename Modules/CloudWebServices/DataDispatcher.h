#pragma once

#include <atomic>
#include <cstdint>
#include <map>

#include "Modules/CloudWebServices/DataBlock.h"
#include "Modules/CloudWebServices/DataProducer.h"
#include "Modules/CloudWebServices/RestClient.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Paths/FileUtilities.h"

namespace VorelEngine
{
namespace CloudWebService
{
class ICloudJobScheduler;

// Posts closed blocks and blocks archived by earlier runs, one request at a time, on the
// scheduler thread: splits a block into requests, retries after delays, drops expired blocks
// and reports blocks that cannot be deleted.
class DataDispatcher : public IDataProducerListener, public IRestDownloaderListener
{
public:
    enum State : uint32_t
    {
        kStateStopped = 0,
        kStateRunning = 1,
        kStateReady = 3,
    };

    explicit DataDispatcher(IRestClient* client);
    ~DataDispatcher() override;
    DataDispatcher(const DataDispatcher&) = delete;
    DataDispatcher& operator=(const DataDispatcher&) = delete;

    // Only from stopped; archived entries are read through the buffer.
    bool Init(const core::string& archiveFolder, char* readBuffer, size_t readBufferSize, ICloudJobScheduler* scheduler);
    bool Stop();
    // The configuration is not owned and must outlive the dispatcher's run.
    bool Start(const DispatchConfig* config);
    bool Pause();
    // Failures count from the first retry delay again; a pending wait takes that delay.
    void ResetRetry();
    bool Kick();
    // Main thread, once per frame: resends once a retry delay or a pause has passed.
    void CheckRetryDelay();
    // After the scheduler has finished its jobs: lets go of a block still held.
    void DropHeldBlock();

    void OnBlockStarted(DataBlock* block) override;
    void OnBlockReady(DataBlock* block) override;
    void OnDownloadDone(RestDownloader* downloader) override;

    uint32_t GetState() const { return m_State.load(); }
    bool IsIdle() const { return m_Idle.load() != 0; }
    // Folder listings made by archive scans, for tests of the scan's cost.
    uint32_t GetListingCount() const { return m_ListingCount.load(); }
    // Seconds the held block waits before it is sent again; 0 when it does not wait.
    uint32_t GetRetryDelay() const { return m_RetryDelay.load(); }
    const std::map<core::string, uint32_t, PathLess>& GetDeletionFailures() const { return m_DeletionFailures; }

    // Scheduler-thread work, public for the job trampolines.
    void DispatchNext();
    void HandleResponse();
    void Resend();
    void ResetRetryNow();

private:
    bool SendBatch(DataBlock& block);
    void PrepareRequest(const core::string& url, bool continuous);
    void Send();
    void BatchDone();
    // Deletes the held block's directory; false when it resisted and an error report went out.
    bool FinishBlock(DataBlock& block);
    bool SendDeleteError(DataBlock& block);
    void TakeBlock(DataBlock& block);
    void ReleaseHeld();
    DataBlock* FindArchivedBlock();
    void DeleteArchived(const core::string& name);
    bool IsExpired(uint32_t creationTime) const;
    bool IsRunning() const { return m_State.load() == kStateRunning; }
    void Schedule(void (*job)(void*));

    std::atomic<uint32_t> m_State { kStateStopped };
    const DispatchConfig* m_Config = nullptr;
    core::string m_ArchiveFolder;
    ICloudJobScheduler* m_Scheduler = nullptr;
    core::string m_ProducingBlockName;  // the block the producer still fills
    std::atomic<uint8_t> m_Idle { 1 };   // no block held
    std::atomic<uint8_t> m_InFlight { 0 };  // a request is out; nothing else may be sent
    char* m_ReadBuffer = nullptr;
    size_t m_ReadBufferSize = 0;
    uint64_t m_RequestEventCount = 0;
    uint64_t m_InvalidCount = 0;
    uint64_t m_AttemptCount = 0;
    uint64_t m_RetryIndex = 0;
    std::atomic<uint32_t> m_RetryDelayStart { 0 };
    std::atomic<uint32_t> m_RetryDelay { 0 };  // seconds; 0: none
    uint32_t m_ContinuousRequestCount = 0;
    uint32_t m_ExpiredBlockCount = 0;
    std::atomic<uint32_t> m_ListingCount { 0 };
    IRestClient* m_Client;
    RestDownloader m_Downloader;
    core::string m_RequestBody;
    DataBlock* m_Held = nullptr;
    DataBlock m_OwnBlock;  // for blocks loaded from the archive folder
    std::map<core::string, uint32_t, PathLess> m_DeletionFailures;  // block name to failed deletions
};
}
}
