/*
 * Forwards the width, height and dpi queries to the engine and registers them as static methods of
 * the managed class. Each wrapper gives OrvaneInternalCall its own function pointer and a
 * signature string, then calls the result.
 */
#include "managed/engine-api/services/display-and-input/Screen.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
// The compiler can't compare these types with the signature strings below, so change a pointer and
// its string together.
int32_t (*s_GetWidth)() = nullptr;
int32_t (*s_GetHeight)() = nullptr;
float (*s_GetDpi)() = nullptr;
}

namespace VorelEngine
{
int32_t Screen::get_width() { return OrvaneInternalCall(s_GetWidth, "VorelEngine.Screen::get_width()")(); }
int32_t Screen::get_height() { return OrvaneInternalCall(s_GetHeight, "VorelEngine.Screen::get_height()")(); }
float Screen::get_dpi() { return OrvaneInternalCall(s_GetDpi, "VorelEngine.Screen::get_dpi()")(); }
}

ORVANE_CLASS(VorelEngine::Screen, "VorelEngine", "Screen", kCoreModule, System::Object)
{
    ORVANE_METHOD("get_width", &VorelEngine::Screen::get_width, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_height", &VorelEngine::Screen::get_height, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_dpi", &VorelEngine::Screen::get_dpi, kOrvaneStatic, kOrvaneNotVirtual);
}
