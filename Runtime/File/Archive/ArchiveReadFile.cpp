/*
 * Presents one archive member as a file by adding the member's offset to each read and passing it
 * to the shared ArchiveStorageReader. The position is kept here, so files open on the same reader
 * do not move each other.
 */
#include "Runtime/File/Archive/ArchiveReadFile.h"

#include <algorithm>

#include "Runtime/File/Archive/ArchiveStorageReader.h"

ArchiveReadFile::ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveNode* node)
    : m_Reader(reader)
    , m_Node(node)
    , m_Position(0)
{
    if (m_Reader != nullptr)
        m_Reader->Retain();
}

ArchiveReadFile::~ArchiveReadFile()
{
    Close();
}

bool ArchiveReadFile::IsValid()
{
    return m_Reader != nullptr;
}

bool ArchiveReadFile::Close()
{
    if (m_Reader == nullptr)
        return true;
    // ReleaseFile comes first, because Release may drop the last reference and destroy the reader.
    // It pairs with an AcquireFile made outside this class.
    m_Reader->ReleaseFile();
    m_Reader->Release();
    m_Reader = nullptr;
    return true;
}

bool ArchiveReadFile::ReadAt(uint64_t offset, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    bytesRead = 0;
    if (m_Reader == nullptr || offset > m_Node->size)
        return false;
    // Cut at the member's end: at offset 80 of 100, a request for 50 reads 20. Offset 100 succeeds
    // with 0 bytes.
    uint64_t count = std::min(size, m_Node->size - offset);
    if (count == 0)
    {
        m_Position = offset;
        return true;
    }
    bool ok = m_Reader->Read(m_Node->offset + offset, count, buffer, bytesRead);
    m_Position = offset + (ok ? bytesRead : 0);
    return ok;
}

bool ArchiveReadFile::Read(uint64_t size, void* buffer, uint64_t& bytesRead)
{
    return ReadAt(m_Position, size, buffer, bytesRead);
}

bool ArchiveReadFile::WriteAt(uint64_t, uint64_t, const void*, uint64_t& bytesWritten)
{
    bytesWritten = 0;
    return false;
}

bool ArchiveReadFile::Write(uint64_t, const void*, uint64_t& bytesWritten)
{
    bytesWritten = 0;
    return false;
}

bool ArchiveReadFile::Seek(int64_t offset, SeekOrigin origin)
{
    uint64_t size = m_Node->size;
    int64_t target = 0;
    switch (origin)
    {
        case kSeekBegin: target = offset; break;
        case kSeekCurrent: target = int64_t(m_Position) + offset; break;
        // Counts back from the end: 10 in a member of 100 leads to 90.
        case kSeekEnd: target = int64_t(size) - offset; break;
        default: return false;
    }
    if (target < 0 || uint64_t(target) >= size)
        return false;
    m_Position = uint64_t(target);
    return true;
}

bool ArchiveReadFile::Truncate(uint64_t)
{
    return false;
}

uint64_t ArchiveReadFile::Size()
{
    return m_Node->size;
}
