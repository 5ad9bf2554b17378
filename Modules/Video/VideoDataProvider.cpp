/*
 * Presents a byte range of one file as if it were a whole file. Init opens the file and fixes the
 * range; after that, callers give positions relative to the range's start. m_Position is kept as a
 * position in the file itself, so m_Offset is added when it is stored and taken off in
 * GetPosition. Read goes through ReadAt, so both share one end check and both move the position.
 */
#include "Modules/Video/VideoDataProvider.h"

#include <algorithm>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Paths/File.h"

VideoDataFileProvider::VideoDataFileProvider()
    : m_File(nullptr), m_Path(kMemVideo), m_Size(0), m_Offset(0), m_Position(0)
{
}

VideoDataFileProvider::~VideoDataFileProvider()
{
    CloseFile();
}

void VideoDataFileProvider::CloseFile()
{
    if (m_File == nullptr)
        return;
    m_File->Close();
    DeleteObjectWithLabel(m_File, kMemVideo);
    m_File = nullptr;
}

bool VideoDataFileProvider::Init(const core::string& path, uint64_t offset, uint64_t size)
{
    CloseFile();
    // Cleared before the first step that can fail, so a failed Init leaves an empty range.
    m_Size = 0;
    m_Offset = 0;
    m_Position = 0;
    if (path.empty())
        return false;
    File* file = NewObjectWithLabel<File>(kMemVideo);
    if (file == nullptr)
        return false;
    if (!file->Open(path, kFileOpenRead))
    {
        DeleteObjectWithLabel(file, kMemVideo);
        return false;
    }
    m_File = file;
    const uint64_t length = m_File->GetLength();
    m_Offset = std::min(offset, length);
    const uint64_t rest = length - m_Offset;
    // For a file of 1000 bytes and offset 100, rest is 900: size 200 stays, while 0 or 5000
    // becomes 900.
    m_Size = (size >= 1 && size <= rest) ? size : rest;
    m_Path = path;
    return Seek(0);
}

uint64_t VideoDataFileProvider::Read(uint64_t count, void* destination)
{
    if (m_File == nullptr)
        return 0;
    const uint64_t position = GetPosition();
    const uint64_t got = ReadAt(position, count, destination);
    m_Position = m_Offset + position + got;
    return got;
}

uint64_t VideoDataFileProvider::ReadAt(uint64_t position, uint64_t count, void* destination)
{
    if (m_File == nullptr || position >= m_Size)
        return 0;
    // The subtraction cannot wrap, as position is below m_Size here.
    const uint64_t wanted = std::min(count, m_Size - position);
    const uint64_t got = m_File->ReadAt(m_Offset + position, destination, wanted);
    m_Position = m_Offset + position + got;
    return got;
}

bool VideoDataFileProvider::Seek(uint64_t position)
{
    if (m_File == nullptr)
        return false;
    position = std::min(position, m_Size);
    m_Position = m_Offset + position;
    return true;
}

uint64_t VideoDataFileProvider::GetPosition() const
{
    return m_File == nullptr ? 0 : m_Position - m_Offset;
}
