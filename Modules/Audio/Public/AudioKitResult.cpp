/*
 * Turns a kit result into a bool and logs failures; success returns before any formatting, and a
 * message over 1023 characters is cut off.
 */
#include "Modules/Audio/Public/AudioKitResult.h"

#include <cstdio>

#include "Runtime/Logging/LogSystem.h"

bool CheckAudioKitResult(AudioKit::Result result, const char* file, int line, const char* callText)
{
    if (result == AudioKit::kOK)
        return true;
    char message[1024];
    std::snprintf(message, sizeof(message), "%s(%d) : Error executing %s (%s)", file, line, callText, AudioKit::ResultText(result));
    LogString(core::string(message), 0, file, line, kLogModeError, 0);
    return false;
}
