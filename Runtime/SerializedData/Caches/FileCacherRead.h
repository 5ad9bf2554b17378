#pragma once

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Misc/Loading/AsyncReadManager.h"
#include "Runtime/SerializedData/Caches/CacheReaderBase.h"

class FileAccessor;

// Serves the blocks of a file from two cached slots. A block neither slot holds is read at once
// on the calling thread; with read-ahead on, the block after the one handed out is queued on the
// engine's asynchronous read manager. Reads go through that manager while it runs, else through
// a file this reader opens itself. A block ends at the bytes really read, so a failed or short
// read hands out no stale bytes: the cursor sees the block end early.
class FileCacherRead : public CacheReaderBase
{
public:
    // The length is measured once, here.
    FileCacherRead(MemLabelId label, const char* path, uint64_t blockSize, bool readAhead = false);
    // Waits for reads still running into the slots.
    ~FileCacherRead() override;

    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    // Bypasses the cache. A range past the file end is logged and read as far as the file goes.
    bool ReadRange(void* destination, uint64_t position, uint64_t size) override;
    // A block at or past the file end comes back empty.
    void AcquireBlock(int32_t index, const uint8_t** start, const uint8_t** end) override;
    void ReleaseBlock(int32_t index) override;
    uint64_t GetBlockSize() const override { return m_BlockSize; }
    const char* GetName() const override { return m_Path.c_str(); }
    uint64_t GetLength() const override { return m_Length; }
    // Not one piece of memory: logs an error and answers null.
    const void* GetAddressOfMemory() const override;

private:
    struct Slot
    {
        uint8_t* buffer;      // m_BlockSize bytes, 16-byte aligned
        int32_t blockIndex;   // -1 empty
        int32_t inUse;        // handed out and not yet released
        ReadRequest request;  // the read that filled, or is filling, the buffer
    };

    Slot& ChooseSlot(int32_t index);
    void Load(Slot& slot, int32_t index);
    void ReadAheadAfter(int32_t index);
    // Fills the request for the bytes of block index that the file has.
    void PrepareBlockRequest(Slot& slot, int32_t index);
    // Reads on the calling thread; the request's status and bytesRead tell the outcome.
    void ReadNow(ReadRequest& request);
    void WaitFor(ReadRequest& request);

    MemLabelId m_Label;
    uint64_t m_BlockSize;
    uint64_t m_Length;
    core::string m_Path;
    bool m_ReadAhead;
    Slot m_Slots[2];
    ReadRequest m_RangeRequest;
    FileAccessor* m_OwnFile;  // opened on first use while no read manager runs
};
