#pragma once

#include "Platform/AudioKit/AudioKit.h"

// Logs a failed kit call as "<file>(<line>) : Error executing <call> (<kit text>)" and answers
// whether the call succeeded.
bool CheckAudioKitResult(AudioKit::Result result, const char* file, int line, const char* callText);

#define AUDIO_KIT_CHECK(call, text) CheckAudioKitResult((call), __FILE__, __LINE__, (text))
