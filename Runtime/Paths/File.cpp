/*
 * Reads files through a heap-allocated entry and accessor that the handle owns together. Open
 * makes the path absolute and passes it to OpenEntry, which closes the old file, creates both
 * objects and tries the accessor. Close frees both, so the null checks in the other methods also
 * serve as the test for a closed handle.
 */
#include "Runtime/Paths/File.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileEntry.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Threads/ThreadUtility.h"

namespace
{
const int kOpenAttempts = 5;
const double kSecondsBetweenOpenAttempts = 0.2;
}

File::File()
    : m_Entry(nullptr)
    , m_Accessor(nullptr)
    , m_Position(0)
{
}

File::~File()
{
    Close();
}

bool File::Open(const core::string& path, FileOpenMode mode, uint32_t flags)
{
    core::string absolutePath = GetFileSystem().ToAbsolutePath(path.c_str());
    FileEntry entry(absolutePath.c_str());
    return OpenEntry(entry, mode, flags);
}

bool File::OpenEntry(const FileEntry& entry, FileOpenMode mode, uint32_t flags)
{
    Close();
    m_Entry = NewObjectWithLabel<FileEntry>(kMemResource, entry);
    m_Accessor = NewObjectWithLabel<FileAccessor>(kMemResource);
    // Close accepts a half-made pair and frees whichever object exists.
    if (m_Entry == nullptr || m_Accessor == nullptr)
    {
        Close();
        return false;
    }
    int attempts = (flags & kFileFlagRetryOpen) != 0 ? kOpenAttempts : 1;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        // The wait comes only between attempts, so five attempts sleep four times, about 0.8
        // seconds.
        if (attempt > 0)
            SleepForSeconds(kSecondsBetweenOpenAttempts);
        if (m_Accessor->Open(*m_Entry, mode, flags))
            return true;
    }
    Close();
    return false;
}

uint64_t File::ReadAt(uint64_t position, void* buffer, uint64_t size)
{
    if (m_Accessor == nullptr)
        return 0;
    uint64_t bytesRead = 0;
    m_Accessor->ReadAt(position, size, buffer, bytesRead);
    // Set from the given position, not added to the old one: 2 bytes read at 6 give 8.
    m_Position = position + bytesRead;
    return bytesRead;
}

uint64_t File::Read(void* buffer, uint64_t size)
{
    if (m_Accessor == nullptr)
        return 0;
    uint64_t bytesRead = 0;
    m_Accessor->Read(size, buffer, bytesRead);
    // Advances by the bytes really read, which may be fewer than asked for.
    m_Position += bytesRead;
    return bytesRead;
}

uint64_t File::GetLength()
{
    return m_Entry != nullptr ? m_Entry->Size() : 0;
}

bool File::IsOpen() const
{
    return m_Entry != nullptr && m_Accessor != nullptr;
}

bool File::Close()
{
    bool closed = true;
    if (m_Accessor != nullptr && !m_Accessor->Close())
    {
        // Logged before the entry is deleted, because the message uses its path.
        LogFormatted(kLogModeError, 0, __LINE__, "Closing file %s", m_Entry != nullptr ? m_Entry->path : "");
        closed = false;
    }
    DeleteObjectWithLabel(m_Entry, kMemResource);
    DeleteObjectWithLabel(m_Accessor, kMemResource);
    m_Entry = nullptr;
    m_Accessor = nullptr;
    m_Position = 0;
    // A handle that was already closed returns true.
    return closed;
}
