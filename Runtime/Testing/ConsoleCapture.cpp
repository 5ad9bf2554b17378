/*
 * Routes engine console prints into the strings of the living ConsoleCapture, through a hook and
 * shared pointers guarded by a mutex.
 */
#include "Runtime/Testing/ConsoleCapture.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "Runtime/Logging/LogSystem.h"

static ConsoleCapture* s_ActiveCapture = nullptr;
static std::string* s_CaptureText = nullptr;
static std::string* s_CaptureLevels = nullptr;
// Loading and job threads log too.
static std::mutex s_CaptureMutex;

static bool CaptureConsole(int32_t level, const char* format, va_list arguments)
{
    // Longer prints are cut to 16383 characters.
    char text[16384];
    vsnprintf(text, sizeof(text), format, arguments);
    std::lock_guard<std::mutex> lock(s_CaptureMutex);
    // A print that entered the hook before the destructor removed it may get the lock afterwards;
    // it finds null here and is dropped.
    if (s_CaptureText != nullptr)
    {
        s_CaptureText->append(text);
        // One digit per print: level 3 becomes '3'.
        s_CaptureLevels->push_back(static_cast<char>('0' + level));
    }
    return false;
}

ConsoleCapture::ConsoleCapture()
{
    std::lock_guard<std::mutex> lock(s_CaptureMutex);
    s_ActiveCapture = this;
    s_CaptureText = &m_Text;
    s_CaptureLevels = &m_Levels;
    SetConsoleOutputHook(CaptureConsole);
}

ConsoleCapture::~ConsoleCapture()
{
    SetConsoleOutputHook(nullptr);
    std::lock_guard<std::mutex> lock(s_CaptureMutex);
    s_ActiveCapture = nullptr;
    s_CaptureText = nullptr;
    s_CaptureLevels = nullptr;
}
