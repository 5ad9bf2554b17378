/*
 * Collects event entries into a small fixed set of blocks, saves each block to the archive folder
 * and tells a listener when one is ready. Init comes first, then StartSession, and entries are
 * accepted only while a session runs or is ending. Public calls such as QueueEntry and
 * FlushCurrent only schedule jobs; the jobs fill and close the blocks on the scheduler's side,
 * while atomics carry the state, current block and timer between the two. A block closes when it
 * is full, when its group changes, on an explicit flush or when the timer runs out.
 */
#include "Modules/CloudWebServices/DataProducer.h"

#include "Modules/CloudWebServices/CloudJobScheduler.h"
#include "Modules/CloudWebServices/CloudServiceEvent.h"
#include "Runtime/Allocator/Memory.h"
#include "PlatformDependent/iPhonePlayer/System/TimeBase.h"

namespace VorelEngine
{
namespace CloudWebService
{
namespace
{
const char* const kCommonHeaderGroupKey = "2";

struct TimerJobData
{
    DataProducer* producer;
    int32_t blockIndex;
};

// QueueEntry stores the producer in the entry's owner field, so the entry is all the job needs.
void AddEntryJob(void* userData)
{
    EventEntry* entry = static_cast<EventEntry*>(userData);
    static_cast<DataProducer*>(entry->owner)->AddEntry(entry);
}

void FlushCurrentJob(void* userData)
{
    static_cast<DataProducer*>(userData)->FlushCurrentNow();
}

void TimerJob(void* userData)
{
    TimerJobData* job = static_cast<TimerJobData*>(userData);
    job->producer->TimerFlush(job->blockIndex);
    // The job data belongs to this job once scheduled and is freed whether or not the timer still
    // led to a flush.
    DeleteObjectWithLabel(job, kMemCloudService);
}

uint32_t UptimeSeconds()
{
    return static_cast<uint32_t>(GetSecondsSinceStart());
}

// Packs id and slot into one value: id 5 in slot 2 gives 22, and 22 & 3 gives the slot back. The
// id makes a reused slot look like a new timer. Two bits allow slots 0 to 3 only.
uint64_t TimerKey(const DataBlock& block)
{
    return (block.id << 2) | uint64_t(block.index & 3);
}
}

DataProducer::~DataProducer()
{
    for (DataBlock& block : m_Blocks)
        block.Reset();
}

bool DataProducer::InSession() const
{
    const uint32_t state = m_State.load();
    // An ending session still counts, so entries are accepted and the listener is told until Stop.
    return state == kStateSessionRunning || state == kStateSessionEnding;
}

bool DataProducer::Init(const core::string& archiveFolder, ICloudJobScheduler* scheduler)
{
    // Works only from the off state, so blocks in use are not reset under a running producer.
    if (m_State.load() != kStateOff)
        return false;
    m_Scheduler = scheduler;
    m_ArchiveFolder = archiveFolder;
    ContinueBlockCounter(archiveFolder);
    m_Current.store(kNoBlock);
    for (int32_t index = 0; index < kBlockCount; ++index)
    {
        m_Blocks[index].Reset();
        m_Blocks[index].index = static_cast<int16_t>(index);
        m_Blocks[index].owner = this;
        m_Blocks[index].folder = archiveFolder;
    }
    m_State.store(kStateReady);
    return true;
}

bool DataProducer::Off()
{
    return m_State.exchange(kStateOff) != kStateOff;
}

bool DataProducer::StartSession(const core::string& headerText, int32_t entriesPerBlock, int32_t flushSeconds)
{
    const uint32_t state = m_State.load();
    if (state == kStateOff)
        return false;
    // A session already running keeps its header, limits and timer; the new arguments are ignored.
    if (state == kStateSessionRunning)
        return true;
    SetHeader(headerText);
    m_EntriesPerBlock.store(entriesPerBlock);
    m_FlushSeconds = flushSeconds;
    m_TimerArmed.store(0);
    m_TimerBlock.store(0);
    m_LastSeenTimerBlock = 0;
    m_TimerStart = 0;
    m_State.store(kStateSessionRunning);
    return true;
}

bool DataProducer::EndSession(bool flush)
{
    uint32_t expected = kStateSessionRunning;
    // Of several callers only the one that turns running into ending succeeds and schedules the
    // flush.
    if (!m_State.compare_exchange_strong(expected, kStateSessionEnding))
        return false;
    if (flush)
        m_Scheduler->ScheduleJob(FlushCurrentJob, this);
    return true;
}

bool DataProducer::Stop()
{
    if (!InSession())
        return false;
    // The state changes before the block is closed, so FlushBlock then saves it without telling
    // the listener.
    m_State.store(kStateReady);
    m_TimerArmed.store(0);
    // The block is closed on the scheduler thread, which may be closing it for a flush or a
    // timer at this moment; adds still pending close it themselves.
    if (m_PendingAdds.load() == 0 && m_Current.load() != kNoBlock)
        m_Scheduler->ScheduleJob(FlushCurrentJob, this);
    return true;
}

bool DataProducer::FlushCurrent()
{
    if (m_State.load() == kStateOff)
        return false;
    m_Scheduler->ScheduleJob(FlushCurrentJob, this);
    return true;
}

void DataProducer::SetHeader(const core::string& headerText)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_HeaderText = headerText;
}

bool DataProducer::QueueEntry(EventEntry* entry)
{
    if (entry == nullptr || !InSession())
        return false;
    // Counted before the job is scheduled, so Stop sees the add as pending. The reference taken
    // below is released at the end of AddEntry.
    m_PendingAdds.fetch_add(1);
    entry->owner = this;
    EntryRetain(entry);
    m_Scheduler->ScheduleJob(AddEntryJob, entry);
    return true;
}

bool DataProducer::TakeFreeBlock()
{
    for (DataBlock& block : m_Blocks)
    {
        if (block.inUse)
            continue;
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        block.inUse = 1;
        // The header is copied when the block is taken, so a later SetHeader affects only blocks
        // taken afterwards.
        block.headerText = m_HeaderText;
        block.headerDue = 1;
        m_Current.store(block.index);
        return true;
    }
    m_Current.store(kNoBlock);
    return false;
}

// Used when every block is in use: the entry is written to disk as a block of its own, without
// going through the listener.
void DataProducer::SaveAlone(EventEntry* entry)
{
    DataBlock alone;
    alone.folder = m_ArchiveFolder;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        alone.headerText = m_HeaderText;
    }
    alone.headerDue = 1;
    if (entry->kind == kEventEntryCommonHeader)
        alone.groupKey = kCommonHeaderGroupKey;
    alone.AddEntry(entry);
    SaveBlock(alone);
}

void DataProducer::AddEntry(EventEntry* entry)
{
    // Read before this add is taken off the count, so 1 means no other add is waiting.
    const bool lastPending = m_PendingAdds.load() == 1;
    const core::string key = entry->kind == kEventEntryCommonHeader ? core::string(kCommonHeaderGroupKey) : core::string();
    DataBlock* block = nullptr;
    // Finds a block whose group matches. If the open block holds entries under "2" and a plain
    // entry arrives, that block is flushed and the next pass takes a free one; an empty block
    // simply takes on the entry's key.
    for (;;)
    {
        if (m_Current.load() == kNoBlock && !TakeFreeBlock())
        {
            SaveAlone(entry);
            break;
        }
        block = &m_Blocks[m_Current.load()];
        if (key.empty() && block->groupKey.empty())
            break;
        if (block->entries.empty())
        {
            block->groupKey = key;
            block->headerDue = 1;
            break;
        }
        if (block->groupKey == key)
            break;
        FlushBlock(*block);
        // Cleared because the next pass may end in SaveAlone, and the entry must not also be added
        // to the flushed block.
        block = nullptr;
    }
    if (block != nullptr)
    {
        block->AddEntry(entry);
        block->AssignId();
        block->dirty = 1;
        // With a limit of 2 the second entry fills the block. A limit of 0 or less closes it after
        // each entry.
        bool full = int64_t(block->entries.size()) >= int64_t(m_EntriesPerBlock.load());
        if (InSession())
        {
            if (entry->flags & kEventSendBlockNow)
            {
                full = true;
            }
            else if (entry->flags & kEventSaveBlockNow)
            {
                SaveBlock(*block);
                if (block->entries.size() == 1 && m_Listener != nullptr)
                    m_Listener->OnBlockStarted(block);
            }
            if (!block->timerArmed.load() && !full)
            {
                // The key is stored before m_TimerArmed, which CheckFlushTimer tests first, so a
                // timer seen as armed already has its key.
                m_TimerBlock.store(TimerKey(*block));
                block->timerArmed.store(1);
                block->timerFired.store(0);
                m_TimerArmed.store(1);
            }
            if (full)
                FlushBlock(*block);
        }
        else if (full || lastPending)
        {
            // After Stop the last pending add closes the block, since Stop leaves that to the adds
            // when some are waiting.
            FlushBlock(*block);
        }
    }
    EntryRelease(entry);
    m_PendingAdds.fetch_sub(1);
}

void DataProducer::FlushBlock(DataBlock& block)
{
    int32_t expected = block.index;
    // Clears the current block only if it is this one; another block that has become current stays
    // so.
    m_Current.compare_exchange_strong(expected, kNoBlock);
    block.timerArmed.store(0);
    block.timerFired.store(0);
    if (block.dirty)
        SaveBlock(block);
    if (m_Listener != nullptr && InSession())
        m_Listener->OnBlockReady(&block);
    // A held block keeps its slot and entries, so it is not free for TakeFreeBlock yet.
    if (!block.held)
        block.Reset();
}

void DataProducer::FlushCurrentNow()
{
    const int32_t current = m_Current.load();
    if (current == kNoBlock)
        return;
    m_TimerArmed.store(0);
    FlushBlock(m_Blocks[current]);
}

void DataProducer::TimerFlush(int32_t blockIndex)
{
    DataBlock& block = m_Blocks[blockIndex];
    // The block may have been flushed, or reused, since the job was scheduled. FlushBlock clears
    // both flags and arming anew clears timerFired, so an outdated job does nothing.
    if (block.timerArmed.load() && block.timerFired.load() && InSession())
        FlushBlock(block);
}

void DataProducer::CheckFlushTimer()
{
    if (m_State.load() != kStateSessionRunning || m_TimerArmed.load() == 0)
        return;
    const uint32_t now = UptimeSeconds();
    const uint64_t timerBlock = m_TimerBlock.load();
    // Time counts from the first check that sees a new key, not from the entry itself: with 300
    // seconds and a first check at 101, the flush comes at the first check at 401 or later.
    if (timerBlock != m_LastSeenTimerBlock)
    {
        m_LastSeenTimerBlock = timerBlock;
        m_TimerStart = now;
    }
    if (int64_t(now) - int64_t(m_TimerStart) < int64_t(m_FlushSeconds))
        return;
    // Disarmed before the job is scheduled, so later checks do not schedule it again for the same
    // block.
    m_TimerArmed.store(0);
    const int32_t blockIndex = static_cast<int32_t>(timerBlock & 3);
    m_Blocks[blockIndex].timerFired.store(1);
    TimerJobData* job = NewObjectWithLabel<TimerJobData>(kMemCloudService, TimerJobData { this, blockIndex });
    if (job != nullptr)
        m_Scheduler->ScheduleJob(TimerJob, job);
}
}
}
