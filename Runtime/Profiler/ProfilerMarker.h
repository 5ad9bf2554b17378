#pragma once

#include <cstdint>

// A named profiler marker that code declares statically to label its work. Every marker links
// itself at the head of the global marker list when it is constructed, and registers with the
// profiler registry when one exists; none is created in this engine, so the id stays -1.
struct ProfilerMarker
{
    ProfilerMarker(uint16_t markerCategory, const char* markerName, uint16_t markerFlags);

    ProfilerMarker(const ProfilerMarker&) = delete;
    ProfilerMarker& operator=(const ProfilerMarker&) = delete;

    void* eventCallbacks;  // head of the per-marker callback list; null
    int32_t id;            // -1 until a registry assigns one
    uint16_t flags;        // 8 for the engine's internal frame markers
    uint16_t category;     // index into the category table
    const char* name;      // static text
    ProfilerMarker* next;  // next (older) marker in the global list
};

// The newest marker; follow next for the older ones. Not locked: markers are constructed
// during static initialisation on one thread.
ProfilerMarker* GetProfilerMarkerListHead();
