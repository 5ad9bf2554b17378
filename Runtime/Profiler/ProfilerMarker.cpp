#include "Runtime/Profiler/ProfilerMarker.h"

#include "Runtime/Profiler/ProfilerRegistry.h"

// Constant-initialised, so markers of any unit may link in during static construction.
static ProfilerMarker* s_MarkerListHead = nullptr;

ProfilerMarker::ProfilerMarker(uint16_t markerCategory, const char* markerName, uint16_t markerFlags)
    : eventCallbacks(nullptr), id(-1), flags(markerFlags), category(markerCategory), name(markerName), next(s_MarkerListHead)
{
    s_MarkerListHead = this;
    if (ProfilerRegistry* registry = GetProfilerRegistry())
        registry->RegisterMarker(this, false);
}

ProfilerMarker* GetProfilerMarkerListHead()
{
    return s_MarkerListHead;
}
