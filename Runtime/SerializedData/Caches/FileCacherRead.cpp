/*
 * Serves file blocks from two buffers, each with the request that filled it. AcquireBlock picks a
 * slot, waits for any read still running into it, loads the block if needed, and may then queue
 * the following block into the other slot. ReadRange goes around the slots with a request of its
 * own. Both paths limit requests to the length measured in the constructor and use the bytes
 * really read, since the file may be shorter by then.
 */
#include "Runtime/SerializedData/Caches/FileCacherRead.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileEntry.h"
#include "Runtime/Logging/LogSystem.h"

FileCacherRead::FileCacherRead(MemLabelId label, const char* path, uint64_t blockSize, bool readAhead)
    : m_Label(label)
    , m_BlockSize(blockSize)
    , m_Length(0)
    , m_Path(path)
    , m_ReadAhead(readAhead)
    , m_OwnFile(nullptr)
{
    FileEntry entry(path);
    m_Length = entry.Size();
    for (Slot& slot : m_Slots)
    {
        slot.buffer = static_cast<uint8_t*>(AllocateWithLabel(blockSize, 16, label, kAllocateOptionNone, __FILE__, __LINE__));
        // No valid block has index -1, so an unused slot never matches a lookup.
        slot.blockIndex = -1;
        slot.inUse = 0;
    }
}

FileCacherRead::~FileCacherRead()
{
    for (Slot& slot : m_Slots)
    {
        // A running read still writes into the buffer, so it must end before the buffer is freed.
        WaitFor(slot.request);
        FreeWithLabel(slot.buffer, m_Label);
    }
    DeleteObjectWithLabel(m_OwnFile, m_Label);
    if (AsyncReadManager* manager = GetAsyncReadManager())
        manager->CloseCachedFile(m_Path);
}

void FileCacherRead::ReadNow(ReadRequest& request)
{
    request.bytesRead = 0;
    if (AsyncReadManager* manager = GetAsyncReadManager())
    {
        manager->ReadNow(request);
        return;
    }
    if (m_OwnFile == nullptr)
    {
        m_OwnFile = NewObjectWithLabel<FileAccessor>(m_Label);
        m_OwnFile->OpenPath(m_Path.c_str(), kFileOpenRead, 0);
    }
    uint64_t bytesRead = 0;
    m_OwnFile->ReadAt(request.offset, request.size, request.buffer, bytesRead);
    request.bytesRead = bytesRead;
    // A short read counts as failed, which makes AcquireBlock try the block again next time.
    request.status = bytesRead == request.size ? kReadRequestCompleted : kReadRequestFailed;
}

void FileCacherRead::WaitFor(ReadRequest& request)
{
    if (request.GetStatus() != kReadRequestInProgress)
        return;
    if (AsyncReadManager* manager = GetAsyncReadManager())
        manager->WaitForCompletion(request);
}

bool FileCacherRead::ReadRange(void* destination, uint64_t position, uint64_t size)
{
    if (size == 0)
        return true;
    uint64_t available = size;
    // Testing position first keeps the subtraction from wrapping. With a length of 300, a read of
    // 256 bytes at 128 is logged and cut to 172.
    if (position > m_Length || m_Length - position < size)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "m_FileSize - position < size");
        available = position < m_Length ? m_Length - position : 0;
    }
    m_RangeRequest.path = m_Path;
    m_RangeRequest.buffer = destination;
    m_RangeRequest.size = available;
    m_RangeRequest.offset = position;
    if (available > 0)
        ReadNow(m_RangeRequest);
    else
        m_RangeRequest.bytesRead = 0;
    const uint64_t bytesRead = std::min(m_RangeRequest.bytesRead, size);
    // Clears the tail that was not read, so the caller never sees old bytes in its destination. If
    // only 72 of 256 bytes arrive, the last 184 become zero.
    memset(static_cast<uint8_t*>(destination) + bytesRead, 0, size - bytesRead);
    return bytesRead == size;
}

void FileCacherRead::PrepareBlockRequest(Slot& slot, int32_t index)
{
    const uint64_t position = static_cast<uint64_t>(index) * m_BlockSize;
    slot.request.path = m_Path;
    slot.request.buffer = slot.buffer;
    // The last block asks only for what remains: with length 300 and block size 128, block 2
    // starts at 256 and requests 44 bytes.
    slot.request.size = position < m_Length ? std::min(m_BlockSize, m_Length - position) : 0;
    slot.request.offset = position;
    slot.request.bytesRead = 0;
    slot.blockIndex = index;
}

FileCacherRead::Slot& FileCacherRead::ChooseSlot(int32_t index)
{
    for (Slot& slot : m_Slots)
    {
        if (slot.blockIndex == index)
            return slot;
    }
    // A slot a cursor still holds is overwritten only when both are held.
    for (bool skipHeld : { true, false })
    {
        // The first pass passes over held slots and the second accepts them; neither takes a slot
        // whose read is still running.
        for (int32_t i = 1; i >= 0; --i)
        {
            const Slot& slot = m_Slots[i];
            if (slot.request.GetStatus() != kReadRequestInProgress && !(skipHeld && slot.inUse != 0))
                return m_Slots[i];
        }
    }
    // Reached only when both slots have reads in progress, as the second pass ignores inUse. Once
    // the wait ends, slot 0 can be reused.
    WaitFor(m_Slots[0].request);
    return m_Slots[0];
}

void FileCacherRead::Load(Slot& slot, int32_t index)
{
    PrepareBlockRequest(slot, index);
    if (slot.request.size > 0)
        ReadNow(slot.request);
}

void FileCacherRead::ReadAheadAfter(int32_t index)
{
    AsyncReadManager* manager = GetAsyncReadManager();
    const uint64_t next = static_cast<uint64_t>(index) + 1;
    // There must be bytes in the next block: with length 300 and block size 128, block 3 would
    // start at 384, so nothing is queued after block 2.
    if (!m_ReadAhead || manager == nullptr || next * m_BlockSize >= m_Length)
        return;
    Slot& other = m_Slots[0].blockIndex == index ? m_Slots[1] : m_Slots[0];
    // The other buffer is left alone while a read fills it or a cursor holds it, and when it
    // already has the next block.
    if (other.request.GetStatus() == kReadRequestInProgress || other.inUse != 0 || other.blockIndex == static_cast<int32_t>(next))
        return;
    PrepareBlockRequest(other, static_cast<int32_t>(next));
    manager->Request(other.request);
}

void FileCacherRead::AcquireBlock(int32_t index, const uint8_t** start, const uint8_t** end)
{
    // The sign is tested before the cast, which would turn a negative index into a huge one. A
    // block starting exactly at the length is empty too, and no slot is marked as held for it.
    if (index < 0 || static_cast<uint64_t>(index) * m_BlockSize >= m_Length)
    {
        *start = *end = m_Slots[0].buffer;
        return;
    }
    Slot& slot = ChooseSlot(index);
    // The matching slot may still be filling from an earlier read-ahead; its status and bytesRead
    // count only after this wait.
    WaitFor(slot.request);
    // A block whose read failed is read again rather than served short from the cache.
    if (slot.blockIndex != index || slot.request.GetStatus() == kReadRequestFailed)
        Load(slot, index);
    slot.inUse = 1;
    *start = slot.buffer;
    *end = slot.buffer + std::min(slot.request.bytesRead, slot.request.size);
    // Uses the slot that does not hold this block, so the range just handed out stays untouched.
    ReadAheadAfter(index);
}

void FileCacherRead::ReleaseBlock(int32_t index)
{
    // Releasing an empty block past the end finds no held slot and changes nothing.
    for (Slot& slot : m_Slots)
    {
        if (slot.blockIndex == index && slot.inUse != 0)
        {
            slot.inUse = 0;
            return;
        }
    }
}

const void* FileCacherRead::GetAddressOfMemory() const
{
    LogFormatted(kLogModeError, 0, __LINE__, "GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}
