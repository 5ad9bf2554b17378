#pragma once

#include <atomic>
#include <cstdint>

#include "Modules/VorelWebRequest/WebRequestHandler.h"
#include "Runtime/Containers/DynamicArray.h"

// Where a request's body comes from; the URL transport reads it on its own threads without the
// request's lock.
class UploadHandler : public WebRequestHandler
{
public:
    // Back to the start of the body.
    virtual void Rewind() = 0;
    // Bytes copied; 0 at the end; kNoBody when the handler has no body at all.
    virtual uint32_t ReadBody(void* destination, uint32_t elementSize, uint32_t count) = 0;
    // The unread bytes without consuming them, at most *size of them; their count comes back in
    // *size. Null and 0 at the end.
    virtual const uint8_t* PeekBody(size_t* size) = 0;
    virtual void AdvanceBody(uint64_t count) = 0;
    virtual uint64_t GetRemaining() const = 0;
    // The whole body; null when empty.
    virtual const uint8_t* GetBodyData() const = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual float GetProgress() const = 0;
    virtual void OnBytesSent(int64_t totalBytesWritten) { (void)totalBytesWritten; }

    enum : uint32_t { kNoBody = 0xFFFFFFFF };
};

// Sends a copy of a byte array.
class UploadHandlerRaw : public UploadHandler
{
public:
    UploadHandlerRaw(const void* bytes, size_t length);

    void Rewind() override { m_Position = 0; }
    uint32_t ReadBody(void* destination, uint32_t elementSize, uint32_t count) override;
    const uint8_t* PeekBody(size_t* size) override;
    void AdvanceBody(uint64_t count) override { m_Position += count; }
    uint64_t GetRemaining() const override { return m_Position < m_Body.size() ? m_Body.size() - m_Position : 0; }
    const uint8_t* GetBodyData() const override { return m_Body.empty() ? nullptr : m_Body.data(); }
    uint64_t GetPosition() const override { return m_Position; }
    float GetProgress() const override;

private:
    dynamic_array<uint8_t> m_Body;
    uint64_t m_Position = 0;
};

// A raw handler with a copy of the bytes (none for a null or empty array), bound to the managed
// wrapper (null: none); one reference, the caller's.
UploadHandlerRaw* CreateUploadHandlerRaw(ScriptingObjectPtr wrapper, const void* bytes, size_t length);
