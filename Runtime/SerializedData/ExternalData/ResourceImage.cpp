/*
 * Loads a whole file into one labelled buffer on construction and frees it on destruction.
 */
#include "Runtime/SerializedData/ExternalData/ResourceImage.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/Logging/LogSystem.h"

ResourceImage::ResourceImage(const char* path)
    : m_Data(nullptr)
    , m_Size(0)
{
    FileAccessor file;
    const bool opened = file.OpenPath(path, kFileOpenRead, 0);
    // A file that fails to open counts as empty, so no buffer is allocated.
    const uint64_t length = opened ? file.Size() : 0;
    m_Size = static_cast<uint32_t>(length);
    if (m_Size > 0)
        m_Data = static_cast<uint8_t*>(AllocateWithLabel(m_Size, 16, kMemResource, kAllocateOptionNone, __FILE__, __LINE__));
    uint64_t bytesRead = 0;
    // The length test catches files too long for 32 bits. ReadAt runs only for a nonempty, opened
    // file, and a short read is reported as well.
    if (!opened || length != m_Size || (m_Size > 0 && (!file.ReadAt(0, m_Size, m_Data, bytesRead) || bytesRead != m_Size)))
        LogFormatted(kLogModeError, 0, __LINE__, "Resource image couldn't be loaded completely");
}

ResourceImage::~ResourceImage()
{
    FreeWithLabel(m_Data, kMemResource);
}
