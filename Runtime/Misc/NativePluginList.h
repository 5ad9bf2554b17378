#pragma once

#include <cstdint>

// Device events announced when a graphics device is created or torn down.
enum GfxDeviceEventType : int32_t
{
    kGfxDeviceEventInitialize = 0,  // the device is ready
    kGfxDeviceEventShutdown = 1,    // the device is about to be torn down
};

typedef void (*PluginDeviceEventFunction)(void* deviceHandle, int32_t rendererCode, int32_t event);
typedef void (*PluginRenderEventFunction)(int32_t eventID);
// Stores the address of the plug-in's audio effect definitions and answers their count.
typedef int32_t (*PluginAudioEffectDefinitionsFunction)(void** definitions);

// What the engine calls in one native plug-in; each entry may be null.
struct NativePluginRecord
{
    void* library;  // the loader's handle; not used here
    PluginDeviceEventFunction deviceEvent;
    PluginRenderEventFunction renderEvent;
    PluginAudioEffectDefinitionsFunction audioEffectDefinitions;
};

// The native plug-ins, in load order. The list has no lock: it must not change while device
// events or audio queries run. Adding records is the plug-in loader's; the list starts empty.
void AddNativePlugin(const NativePluginRecord& record);
// Forgets every record, as when the loader unloads the plug-ins.
void ClearNativePlugins();
int32_t GetNativePluginCount();
// The record at index in load order, or null outside the list.
const NativePluginRecord* GetNativePlugin(int32_t index);
// The record's getter result, or 0 for an index outside the list or a record without getter.
int32_t GetPluginAudioEffectDefinitions(int32_t index, void** definitions);

// The device layer's announcement: initialise records the renderer code as current; then the
// global device-event list runs with the event, then every plug-in's device-event callback.
void InvokeGfxDeviceEventCallbacks(void* deviceHandle, int32_t rendererCode, int32_t event);
// The renderer code of the last device that announced initialisation; 4 (none) before any.
int32_t GetCurrentGfxRenderer();
