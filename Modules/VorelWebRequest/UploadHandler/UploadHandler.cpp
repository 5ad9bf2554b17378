/*
 * Serves a request body from memory. The constructor copies the bytes, and a single cursor marks
 * how far they have been sent. ReadBody copies and moves the cursor; PeekBody leaves it in place,
 * so its caller must follow with AdvanceBody.
 */
#include "Modules/VorelWebRequest/UploadHandler/UploadHandler.h"

#include <algorithm>

#include "Runtime/Allocator/Memory.h"

UploadHandlerRaw::UploadHandlerRaw(const void* bytes, size_t length)
    : m_Body(kMemWebRequest)
{
    if (bytes == nullptr || length == 0)
        return;
    m_Body.resize_uninitialized(length);
    std::copy_n(static_cast<const uint8_t*>(bytes), length, m_Body.data());
}

uint32_t UploadHandlerRaw::ReadBody(void* destination, uint32_t elementSize, uint32_t count)
{
    const uint64_t size = m_Body.size();
    // An empty body answers kNoBody rather than 0, so a caller can tell it from one read to its
    // end.
    if (size == 0)
        return kNoBody;
    if (m_Position >= size)
        return 0;
    // Widened before multiplying: 65536 elements of 65536 bytes would wrap to 0 in 32 bits.
    const uint64_t wanted = static_cast<uint64_t>(elementSize) * count;
    // With 10 bytes and the cursor at 8, a request for 4 copies 2.
    const uint64_t copied = std::min(wanted, size - m_Position);
    std::copy_n(m_Body.data() + m_Position, copied, static_cast<uint8_t*>(destination));
    m_Position += copied;
    return static_cast<uint32_t>(copied);
}

const uint8_t* UploadHandlerRaw::PeekBody(size_t* size)
{
    if (m_Body.empty() || m_Position >= m_Body.size())
    {
        *size = 0;
        return nullptr;
    }
    *size = std::min<size_t>(m_Body.size() - m_Position, *size);
    return m_Body.data() + m_Position;
}

float UploadHandlerRaw::GetProgress() const
{
    if (m_Body.empty())
        return 1.0f;
    return static_cast<float>(m_Position) / static_cast<float>(m_Body.size());
}

UploadHandlerRaw* CreateUploadHandlerRaw(ScriptingObjectPtr wrapper, const void* bytes, size_t length)
{
    UploadHandlerRaw* handler = NewObjectWithLabel<UploadHandlerRaw>(kMemWebRequest, bytes, length);
    handler->BindScriptingObject(wrapper);
    return handler;
}
