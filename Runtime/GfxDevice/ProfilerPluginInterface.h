#pragma once

#include <cstdint>

struct ProfilerMarker;

// The interface through which native plug-ins listen to the profiler: categories and markers as
// they are created, one marker's events, frames and samples. Every function answers 0 on
// success and -1 on failure; all of them fail while no profiler registry exists.
constexpr uint64_t kProfilerPluginInterfaceHigh = 0x572FDB38CE3C4B1FULL;
constexpr uint64_t kProfilerPluginInterfaceLow = 0xA6071A9A7C4F52D8ULL;

struct ProfilerPluginCategoryDesc
{
    uint16_t id;
    uint16_t reserved;  // 0
    uint32_t color;
    const char* name;
};

typedef void (*ProfilerPluginCategoryCallback)(const ProfilerPluginCategoryDesc& category, void* userData);
typedef void (*ProfilerPluginMarkerCallback)(const ProfilerMarker& marker, void* userData);
typedef void (*ProfilerPluginMarkerEventCallback)(const ProfilerMarker& marker, void* userData);
typedef void (*ProfilerPluginFrameCallback)(void* userData);
typedef void (*ProfilerPluginSampleCallback)(void* userData);

struct ProfilerPluginInterface
{
    // At most four of each; a fifth fails.
    int32_t (*RegisterCreateCategoryCallback)(ProfilerPluginCategoryCallback callback, void* userData);
    int32_t (*UnregisterCreateCategoryCallback)(ProfilerPluginCategoryCallback callback, void* userData);
    int32_t (*RegisterCreateMarkerCallback)(ProfilerPluginMarkerCallback callback, void* userData);
    int32_t (*UnregisterCreateMarkerCallback)(ProfilerPluginMarkerCallback callback, void* userData);
    int32_t (*RegisterMarkerEventCallback)(ProfilerMarker* marker, ProfilerPluginMarkerEventCallback callback, void* userData);
    // A null marker removes the matching entries of every marker; a null user data matches any.
    int32_t (*UnregisterMarkerEventCallback)(ProfilerMarker* marker, ProfilerPluginMarkerEventCallback callback, void* userData);
    int32_t (*RegisterFrameCallback)(ProfilerPluginFrameCallback callback, void* userData);
    int32_t (*UnregisterFrameCallback)(ProfilerPluginFrameCallback callback, void* userData);
    int32_t (*RegisterSampleCallback)(ProfilerPluginSampleCallback callback, void* userData);
    int32_t (*UnregisterSampleCallback)(ProfilerPluginSampleCallback callback, void* userData);
};
