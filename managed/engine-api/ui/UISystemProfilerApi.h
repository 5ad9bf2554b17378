#pragma once
#include <cstdint>

#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine
{
// Profiler hooks of the UI system: accepted and without effect in this player.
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
