/*
 * Collects device log lines into one shared text while a capture object exists, under a mutex
 * because lines may come from several threads.
 */
#include "Platform/iOS/DeviceLogCapture.h"

#include <mutex>

#include "Platform/iOS/DeviceLog.h"

namespace
{
std::mutex s_CaptureMutex;
std::string s_CapturedText;

void CaptureLine(const char* text, size_t length)
{
    std::lock_guard<std::mutex> lock(s_CaptureMutex);
    s_CapturedText.append(text, length);
    s_CapturedText.push_back('\n');
}
}

DeviceLogCapture::DeviceLogCapture()
{
    {
        std::lock_guard<std::mutex> lock(s_CaptureMutex);
        s_CapturedText.clear();
    }
    // The old text is cleared before the sink is set, so no line of this capture is lost.
    SetDeviceLogSink(CaptureLine);
}

DeviceLogCapture::~DeviceLogCapture()
{
    SetDeviceLogSink(nullptr);
}

std::string DeviceLogCapture::Text() const
{
    std::lock_guard<std::mutex> lock(s_CaptureMutex);
    return s_CapturedText;
}
