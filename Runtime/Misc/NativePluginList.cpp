/*
 * Keeps a process-wide list of native plug-in records and the current renderer code, and passes
 * graphics device events on to both the global callbacks and the plug-ins. The list object is
 * created by the first AddNativePlugin; the other functions only look it up and treat a missing
 * list as empty.
 */
#include "Runtime/Misc/NativePluginList.h"

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Utilities/LazyGlobal.h"

namespace
{
struct NativePluginList
{
    dynamic_array<NativePluginRecord> records { kMemManager };
};

LazyGlobal<NativePluginList> s_Plugins(kMemManager, 16, "", "NativePluginList");
int32_t s_CurrentRenderer = 4;  // no device yet

// Empty before the start-up pass has created the list.
const dynamic_array<NativePluginRecord>* GetRecords()
{
    NativePluginList* plugins = s_Plugins.Get();
    return plugins != nullptr ? &plugins->records : nullptr;
}
}

void AddNativePlugin(const NativePluginRecord& record)
{
    if (NativePluginList* plugins = s_Plugins.Create())
        plugins->records.push_back(record);
}

void ClearNativePlugins()
{
    // Uses Get rather than Create, so clearing before any plug-in was added does not bring the
    // list into being.
    if (NativePluginList* plugins = s_Plugins.Get())
        plugins->records.clear_dealloc();
}

int32_t GetNativePluginCount()
{
    const dynamic_array<NativePluginRecord>* records = GetRecords();
    return records != nullptr ? static_cast<int32_t>(records->size()) : 0;
}

const NativePluginRecord* GetNativePlugin(int32_t index)
{
    // A missing list counts as zero records, so every index is refused here and GetRecords is not
    // null below.
    if (index < 0 || index >= GetNativePluginCount())
        return nullptr;
    return &(*GetRecords())[index];
}

int32_t GetPluginAudioEffectDefinitions(int32_t index, void** definitions)
{
    const NativePluginRecord* record = GetNativePlugin(index);
    return record != nullptr && record->audioEffectDefinitions != nullptr ? record->audioEffectDefinitions(definitions) : 0;
}

void InvokeGfxDeviceEventCallbacks(void* deviceHandle, int32_t rendererCode, int32_t event)
{
    // Recorded before any callback runs, so a callback that asks for the current renderer gets the
    // new one. Shutdown leaves the code in place.
    if (event == kGfxDeviceEventInitialize)
        s_CurrentRenderer = rendererCode;
    GetGlobalCallbacks().gfxDeviceEvent.Invoke(event);
    // Counted after the global callbacks and then fixed for the loop, so a plug-in callback must
    // not shrink the list.
    const int32_t count = GetNativePluginCount();
    for (int32_t index = 0; index < count; ++index)
    {
        const NativePluginRecord& record = (*GetRecords())[index];
        if (record.deviceEvent != nullptr)
            record.deviceEvent(deviceHandle, rendererCode, event);
    }
}

int32_t GetCurrentGfxRenderer()
{
    return s_CurrentRenderer;
}
