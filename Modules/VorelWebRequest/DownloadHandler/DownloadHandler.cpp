/*
 * Receives a response body and tracks how far it has come. The base class notes the start time,
 * takes the content type and announced length from the headers, and estimates the remaining time.
 * The buffer handler appends each piece to one array, whose capacity, reserved from the announced
 * length, doubles as the total for its progress.
 */
#include "Modules/VorelWebRequest/DownloadHandler/DownloadHandler.h"

#include <algorithm>
#include <cctype>

#include "Modules/VorelWebRequest/HeaderHelper.h"
#include "PlatformDependent/iPhonePlayer/System/TimeBase.h"
#include "Runtime/Allocator/Memory.h"

namespace
{
// Leading white space skipped, an optional plus sign; a minus sign gives 0.
uint64_t ParseContentLength(const char* text)
{
    // The cast matters because isspace is undefined for negative values, which a plain char above
    // 127 can have.
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    if (*text == '-')
        return 0;
    if (*text == '+')
        ++text;
    uint64_t value = 0;
    // Stops at the first character that is not a digit, so "12 bytes" gives 12 and text without
    // digits gives 0.
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10 + static_cast<uint64_t>(*text - '0');
    return value;
}
}

int32_t DownloadHandler::OnStart()
{
    m_StartTime = GetSecondsSinceStart();
    return 0;
}

void DownloadHandler::OnHeadersReceived(const HeaderHelper& headers)
{
    if (const core::string* contentType = FindHeader(headers, "Content-Type"))
        SetContentType(contentType->c_str());
    if (const core::string* contentLength = FindHeader(headers, "Content-Length"))
    {
        m_ExpectedLength = ParseContentLength(contentLength->c_str());
        // The flag is stored after the length with release order, so a thread that sees it set
        // through IsContentLengthKnown also sees the length.
        m_ContentLengthKnown.store(1, std::memory_order_release);
    }
}

double DownloadHandler::EstimateRemainingSeconds() const
{
    const int32_t remaining = std::max(static_cast<int32_t>(GetDataSize()) - static_cast<int32_t>(GetReceivedBytes()), 0);
    // The floor of 0.1 seconds keeps a transfer that has just begun from showing an enormous rate.
    const double elapsed = std::max(GetSecondsSinceStart() - m_StartTime, 0.1);
    const double rate = static_cast<double>(GetReceivedBytes()) / elapsed;
    return static_cast<double>(remaining) / rate;
}

DownloadHandlerBuffer::DownloadHandlerBuffer()
    : m_Body(kMemWebRequest)
{
}

DownloadHandlerBuffer::~DownloadHandlerBuffer() = default;

uint32_t DownloadHandlerBuffer::OnReceiveData(const void* bytes, uint32_t length)
{
    const size_t oldSize = m_Body.size();
    // Asking for at least twice the capacity avoids moving the body for every small piece: a full
    // 1000 bytes plus 500 more reserves 2000, not 1500.
    if (m_Body.capacity() < oldSize + length)
        m_Body.reserve(std::max<size_t>(oldSize + length, m_Body.capacity() * 2));
    m_Body.resize_uninitialized(oldSize + length);
    std::copy_n(static_cast<const uint8_t*>(bytes), length, m_Body.data() + oldSize);
    AddReceivedBytes(length);
    return length;
}

void DownloadHandlerBuffer::OnReceiveContentLength(uint64_t length)
{
    if (length > m_Body.capacity())
        m_Body.reserve(length);
}

float DownloadHandlerBuffer::GetProgress() const
{
    // Completion is tested first, so a body shorter than its reserved space still ends at 1.
    if (IsDone())
        return 1.0f;
    // Nothing is reserved before the first data or length arrives, and the division below needs a
    // nonzero capacity.
    if (m_Body.capacity() == 0)
        return 0.0f;
    return std::min(static_cast<float>(m_Body.size()) / static_cast<float>(m_Body.capacity()), 1.0f);
}

DownloadHandlerBuffer* CreateDownloadHandlerBuffer(ScriptingObjectPtr wrapper)
{
    DownloadHandlerBuffer* handler = NewObjectWithLabel<DownloadHandlerBuffer>(kMemWebRequest);
    handler->BindScriptingObject(wrapper);
    return handler;
}
