#pragma once
// Profiler hooks of the UI system: samples around the UI's frame work and named markers. They
// change no behaviour.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct Object;

struct UISystemProfilerApi : OrvaneObject
{
    enum SampleType : int32_t
    {
        SampleType_Layout = 0,
        SampleType_Render = 1,
    };

    static void BeginSample(SampleType type);
    static void EndSample(SampleType type);
    static void AddMarker(OrvaneString* name, Object* context);
};
}
