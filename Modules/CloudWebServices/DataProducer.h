#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "Modules/CloudWebServices/DataBlock.h"
#include "Runtime/Containers/CoreString.h"

namespace VorelEngine
{
namespace CloudWebService
{
class ICloudJobScheduler;
struct EventEntry;

// Told about the blocks a producer fills; on the producer's scheduler thread.
class IDataProducerListener
{
public:
    // The block was put on disk while it is still being filled: an archive scan must leave it.
    virtual void OnBlockStarted(DataBlock* block) = 0;
    // The block is closed and saved; the listener may take it (marking it held).
    virtual void OnBlockReady(DataBlock* block) = 0;
    virtual ~IDataProducerListener() {}
};

// Groups a stream of entries into blocks of four slots, filled one at a time on the scheduler
// thread: a block closes when full, on an urgent entry, on a change of form, after the flush
// time, or on request. Closed blocks are saved and, during a session, handed to the listener.
class DataProducer
{
public:
    enum State : uint32_t
    {
        kStateOff = 0,
        kStateSessionRunning = 1,
        kStateSessionEnding = 2,
        kStateReady = 3,
    };
    enum { kBlockCount = 4, kNoBlock = 4 };

    DataProducer() {}
    ~DataProducer();
    DataProducer(const DataProducer&) = delete;
    DataProducer& operator=(const DataProducer&) = delete;

    // Only from off; the blocks are saved in the archive folder.
    bool Init(const core::string& archiveFolder, ICloudJobScheduler* scheduler);
    bool Off();
    bool StartSession(const core::string& headerText, int32_t entriesPerBlock, int32_t flushSeconds);
    // With flush, the current block is closed on the scheduler thread.
    bool EndSession(bool flush);
    // Back to ready; the current block is closed on the scheduler thread when no add is
    // pending (otherwise the last add closes it).
    bool Stop();
    bool FlushCurrent();
    void SetHeader(const core::string& headerText);
    // Only during a session; the entry gets one more reference until it is added.
    bool QueueEntry(EventEntry* entry);
    // Main thread, once per frame: hands a block whose flush time has passed to the scheduler.
    void CheckFlushTimer();

    // Not owned; may be null.
    void SetListener(IDataProducerListener* listener) { m_Listener = listener; }
    uint32_t GetState() const { return m_State.load(); }
    DataBlock& GetBlock(int32_t index) { return m_Blocks[index]; }
    int32_t GetCurrentBlockIndex() const { return m_Current.load(); }
    int32_t GetPendingAdds() const { return m_PendingAdds.load(); }

    // Scheduler-thread work, public for the job trampolines.
    void AddEntry(EventEntry* entry);
    void FlushCurrentNow();
    void TimerFlush(int32_t blockIndex);

private:
    bool TakeFreeBlock();
    void FlushBlock(DataBlock& block);
    // Saves an entry that found no free block as a block of its own for the archive scan.
    void SaveAlone(EventEntry* entry);
    bool InSession() const;

    std::atomic<uint32_t> m_State { kStateOff };
    // Set by a session's start on the main thread while adds of an earlier session may still run
    // on the scheduler thread, which reads it.
    std::atomic<int32_t> m_EntriesPerBlock { 0 };
    int32_t m_FlushSeconds = 0;
    core::string m_HeaderText;
    std::recursive_mutex m_Lock;  // guards the header text
    ICloudJobScheduler* m_Scheduler = nullptr;
    IDataProducerListener* m_Listener = nullptr;
    core::string m_ArchiveFolder;
    DataBlock m_Blocks[kBlockCount];
    std::atomic<int32_t> m_Current { kNoBlock };
    std::atomic<int32_t> m_PendingAdds { 0 };
    std::atomic<int32_t> m_TimerArmed { 0 };
    std::atomic<uint64_t> m_TimerBlock { 0 };  // the armed block's index and creation time
    uint64_t m_LastSeenTimerBlock = 0;          // main thread only
    uint32_t m_TimerStart = 0;                  // main thread only
};
}
}
