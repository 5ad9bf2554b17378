/*
 * Reads and writes counted MemoryFileData through a cursor. Sequential calls go through the
 * positioned ones at m_Position, and a positioned call that moves bytes leaves the cursor just
 * behind them, so it also decides where the next sequential call starts. The file keeps one data
 * reference from construction to Close; afterwards reads, writes, seeks and truncation fail and
 * the size is 0.
 */
#include "Runtime/File/Memory/MemoryFile.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/File/Memory/MultiBlocksMemoryFileData.h"
#include "Runtime/File/Memory/SingleBlockMemoryFileData.h"

MemoryFile::MemoryFile(MemLabelId label, MemoryFileData* data, FileOpenMode mode)
    : m_Data(data)
    , m_Mode(mode)
    , m_Label(label)
    , m_Position(0)
{
    // New data already comes with the one reference this file keeps, so only data passed in is
    // retained.
    if (m_Data != nullptr)
        m_Data->Retain();
    else
        m_Data = NewObjectWithLabel<MultiBlocksMemoryFileData>(kMemFile, kMemFile, uint64_t(MultiBlocksMemoryFileData::kDefaultBlockSize));
}

MemoryFile::~MemoryFile()
{
    Close();
}

bool MemoryFile::IsValid()
{
    return m_Data != nullptr;
}

bool MemoryFile::Close()
{
    if (m_Data != nullptr)
        m_Data->Release();
    // Makes a second Close harmless, which the destructor relies on after an explicit one.
    m_Data = nullptr;
    return true;
}

bool MemoryFile::ReadAt(uint64_t offset, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    bytesRead = 0;
    if (m_Data == nullptr || (m_Mode != kFileOpenRead && m_Mode != kFileOpenReadWrite))
        return false;
    bytesRead = m_Data->ReadData(offset, size, buffer);
    // The cursor stays put when nothing was read.
    if (bytesRead == 0)
        return offset <= m_Data->GetDataSize();
    m_Position = offset + bytesRead;
    return true;
}

bool MemoryFile::Read(uint64_t size, void* buffer, uint64_t& bytesRead)
{
    return ReadAt(m_Position, size, buffer, bytesRead);
}

bool MemoryFile::WriteAt(uint64_t offset, uint64_t size, const void* data, uint64_t& bytesWritten)
{
    bytesWritten = 0;
    if (m_Data == nullptr || m_Mode == kFileOpenRead)
        return false;
    bytesWritten = m_Data->WriteData(offset, size, data);
    // A short write still answers true; only bytesWritten tells the caller.
    m_Position = offset + bytesWritten;
    return true;
}

bool MemoryFile::Write(uint64_t size, const void* data, uint64_t& bytesWritten)
{
    return WriteAt(m_Position, size, data, bytesWritten);
}

bool MemoryFile::Seek(int64_t offset, SeekOrigin origin)
{
    if (m_Data == nullptr)
        return false;
    uint64_t size = m_Data->GetDataSize();
    uint64_t target;
    switch (origin)
    {
        case kSeekBegin: target = static_cast<uint64_t>(offset); break;
        case kSeekCurrent: target = m_Position + static_cast<uint64_t>(offset); break;
        // The offset is subtracted: with 10 bytes, 3 gives 7, while -1 gives 11 and fails.
        case kSeekEnd: target = size - static_cast<uint64_t>(offset); break;
        default: return false;
    }
    // Unsigned wrap-around turns a target before the start into one past the end.
    if (target > size)
        return false;
    m_Position = target;
    return true;
}

uint64_t MemoryFile::Position()
{
    return m_Position;
}

bool MemoryFile::Truncate(uint64_t length)
{
    if (m_Data == nullptr || m_Mode == kFileOpenRead)
        return false;
    // The cursor is not moved, even when the data now ends before it.
    m_Data->SetDataSize(length);
    return true;
}

uint64_t MemoryFile::Size()
{
    return m_Data != nullptr ? m_Data->GetDataSize() : 0;
}

FileEntry MakeMemoryFileEntry(MemLabelId label, FileOpenMode mode, void* bytes, uint64_t length, bool takeOwnership)
{
    SingleBlockMemoryFileData* data = NewObjectWithLabel<SingleBlockMemoryFileData>(label, label, bytes, length, takeOwnership);
    MemoryFile* file = NewObjectWithLabel<MemoryFile>(label, label, data, mode);
    // The file holds its own reference now.
    if (data != nullptr)
        data->Release();
    return MakeFileEntryForFile(label, file, true);
}
