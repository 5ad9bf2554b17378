#include "Platform/iOS/System/DeviceLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "Platform/iOS/System/Sandbox.h"

namespace
{
struct DeviceLogState
{
    std::mutex mutex;                 // orders whole lines and guards the descriptor
    int descriptor = -1;              // -1: no file for the current root
    bool openTried = false;           // for the root counted by rootChanges
    uint64_t rootChanges = 0;
};

// Made on first use: the log may be written while other statics are being made.
DeviceLogState& State()
{
    static DeviceLogState state;
    return state;
}

std::atomic<bool> s_Echo { false };
std::atomic<DeviceLogSink> s_Sink { nullptr };

// Writes the whole line, retrying what a short write left; false when the descriptor refuses.
bool WriteAll(int descriptor, const char* bytes, size_t length)
{
    while (length > 0)
    {
        const ssize_t written = write(descriptor, bytes, length);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// The file of the current root, opened on its first line; -1 when there is none. Called with the
// lock held.
int CurrentDescriptor(DeviceLogState& state)
{
    const uint64_t rootChanges = SandboxRootChangeCount();
    if (state.openTried && state.rootChanges == rootChanges)
        return state.descriptor;
    if (state.descriptor >= 0)
        close(state.descriptor);
    state.descriptor = -1;
    state.openTried = true;
    state.rootChanges = rootChanges;
    const std::string path = DeviceLogPath();
    if (path.empty())
        return -1;
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    state.descriptor = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    // Tried once per root, so reported once per root.
    if (state.descriptor < 0)
    {
        std::fprintf(stderr, "device log: %s cannot be opened (%s); its lines go to standard error\n", path.c_str(), std::strerror(errno));
    }
    return state.descriptor;
}
}

std::string DeviceLogPath()
{
    const std::string library = SandboxLibraryPath();
    return library.empty() ? library : library + "/Logs/system.log";
}

void SetDeviceLogEcho(bool echo)
{
    s_Echo.store(echo, std::memory_order_relaxed);
}

bool IsDeviceLogEchoed()
{
    return s_Echo.load(std::memory_order_relaxed);
}

void SetDeviceLogSink(DeviceLogSink sink)
{
    s_Sink.store(sink, std::memory_order_release);
}

void WriteDeviceLogLine(const char* line, size_t length)
{
    if (line == nullptr)
        return;
    if (DeviceLogSink sink = s_Sink.load(std::memory_order_acquire))
    {
        sink(line, length);
        return;
    }
    const bool echo = s_Echo.load(std::memory_order_relaxed);
    DeviceLogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    const int descriptor = CurrentDescriptor(state);
    const bool written = descriptor >= 0 && WriteAll(descriptor, line, length);
    if (echo || !written)
        WriteAll(STDERR_FILENO, line, length);
}
