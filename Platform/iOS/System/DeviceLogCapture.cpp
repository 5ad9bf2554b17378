/*
 * Redirects the device log into one shared string by installing a sink for as long as the object
 * lives.
 */
#include "Platform/iOS/System/DeviceLogCapture.h"

#include <mutex>

#include "Platform/iOS/System/DeviceLog.h"

namespace
{
std::mutex s_CaptureMutex;
std::string s_CapturedText;

void CaptureLine(const char* line, size_t length)
{
    std::lock_guard<std::mutex> lock(s_CaptureMutex);
    s_CapturedText.append(line, length);
}
}

DeviceLogCapture::DeviceLogCapture()
{
    {
        // Emptied before the sink is set, so a line another thread logs right after that is kept.
        std::lock_guard<std::mutex> lock(s_CaptureMutex);
        s_CapturedText.clear();
    }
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
