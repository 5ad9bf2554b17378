/*
 * Keeps the process-wide state through which plug-ins and the engine find each other. Function
 * tables are stored in a map under 128-bit ids, and the graphics table enters itself there during
 * static initialisation. Render hooks and shader-compiler records sit in separate lazily made
 * lists: adding goes through Create, while queries use Get and take null to mean that nothing was
 * added. Apart from the event-id counter nothing here is synchronised, so registration has to be
 * over before other threads read.
 */
#include "Runtime/GfxDevice/PluginInterfaces.h"

#include <atomic>
#include <bit>
#include <map>
#include <utility>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/NativePluginList.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Utilities/LazyGlobal.h"

namespace
{
using InterfaceKey = std::pair<uint64_t, uint64_t>;
using InterfaceMap = std::map<InterfaceKey, void*, std::less<InterfaceKey>, stl_allocator<std::pair<const InterfaceKey, void*>, kMemPermanent>>;

InterfaceMap* s_Registry = nullptr;

// Runs both as a start-up callback and from RegisterInterfaceSplit. The null check keeps the
// second caller from replacing a map that already has entries.
void CreateRegistry(void*)
{
    if (s_Registry == nullptr)
        s_Registry = NewObjectWithLabel<InterfaceMap>(kMemPermanent);
}

void DestroyRegistry(void*)
{
    DeleteObjectWithLabel(s_Registry, kMemPermanent);
    // After shutdown a look-up finds no registry and returns null instead of touching the deleted
    // map.
    s_Registry = nullptr;
}

StaticInitRegistration s_RegistryRegistration(CreateRegistry, DestroyRegistry, -10);

void* GetInterfaceSplit(uint64_t high, uint64_t low)
{
    if (s_Registry == nullptr)
        return nullptr;
    auto found = s_Registry->find(InterfaceKey(high, low));
    return found != s_Registry->end() ? found->second : nullptr;
}

void RegisterInterfaceSplit(uint64_t high, uint64_t low, void* table)
{
    // Creating the map on demand lets an interface register whether or not the registry's own
    // callback has run.
    CreateRegistry(nullptr);
    // emplace leaves an existing entry untouched, whereas assigning through operator[] would swap
    // the table under those already using it.
    s_Registry->emplace(InterfaceKey(high, low), table);
}

void* GetInterface(const PluginInterfaceGUID* guid)
{
    return guid != nullptr ? GetInterfaceSplit(guid->high, guid->low) : nullptr;
}

void RegisterInterface(const PluginInterfaceGUID* guid, void* table)
{
    if (guid != nullptr)
        RegisterInterfaceSplit(guid->high, guid->low, table);
}

// Initialised by position, so the order must match the struct, whose layout plug-ins call through.
PluginInterfaces s_Interfaces = { GetInterface, RegisterInterface, GetInterfaceSplit, RegisterInterfaceSplit };

int32_t GetRenderer()
{
    return GetCurrentGfxRenderer();
}

void RegisterDeviceEventCallback(PluginGfxDeviceEventCallback callback)
{
    GetGlobalCallbacks().gfxDeviceEvent.Register(callback);
}

void UnregisterDeviceEventCallback(PluginGfxDeviceEventCallback callback)
{
    GetGlobalCallbacks().gfxDeviceEvent.Unregister(callback);
}

// Render-event ids below 10 are the engine's own.
std::atomic<int32_t> s_NextEventID { 9 };

int32_t ReserveEventIDRange(int32_t count)
{
    // fetch_add returns the value before the addition, hence the second + count. From 9, a call
    // for 3 returns 12 and the next for 2 returns 14. The single atomic step keeps simultaneous
    // callers from getting overlapping ranges.
    return s_NextEventID.fetch_add(count) + count;
}

GraphicsPluginInterface s_GraphicsInterface = { GetRenderer, RegisterDeviceEventCallback, UnregisterDeviceEventCallback, ReserveEventIDRange };

void RegisterGraphicsInterface(void*)
{
    // The map keeps just the pointer, so a registered table has to outlive its entry; this one is
    // a static.
    GetPluginInterfaces()->RegisterInterfaceSplit(kGraphicsPluginInterfaceHigh, kGraphicsPluginInterfaceLow, &s_GraphicsInterface);
}

StaticInitRegistration s_GraphicsRegistration(RegisterGraphicsInterface, nullptr, 0);

struct RenderPluginHooks
{
    dynamic_array<RenderPluginHook> hooks { kMemRenderer };
};

LazyGlobal<RenderPluginHooks> s_RenderPluginHooks(kMemRenderer, 16, "", "RenderPluginHooks");
LazyGlobal<VorelShaderCompilerExtPluginConfigure> s_CompilerExtConfigure(kMemShader, 16, "", "ShaderCompilerExtPluginConfigure");

struct ShaderCompilerExtPlugins
{
    dynamic_array<ShaderCompilerExtPluginRecord> records { kMemShader };
};

LazyGlobal<ShaderCompilerExtPlugins> s_CompilerExtPlugins(kMemShader, 16, "", "ShaderCompilerExtPlugins");

// The word index is not checked and must be 0 to 5. If bit holds several bits, one match in one
// record is enough; a bit of 0 matches nothing.
bool AnyRecordHasBit(int32_t word, uint32_t bit)
{
    const ShaderCompilerExtPlugins* plugins = s_CompilerExtPlugins.Get();
    if (plugins == nullptr)
        return false;
    for (const ShaderCompilerExtPluginRecord& record : plugins->records)
    {
        if ((record.words[word] & bit) != 0)
            return true;
    }
    return false;
}
}

PluginInterfaces* GetPluginInterfaces()
{
    return &s_Interfaces;
}

void AddRenderPluginHook(const RenderPluginHook& hook)
{
    if (RenderPluginHooks* list = s_RenderPluginHooks.Create())
        list->hooks.push_back(hook);
}

void CallRenderPluginEvent(int32_t a, int32_t b)
{
    RenderPluginHooks* list = s_RenderPluginHooks.Get();
    if (list == nullptr)
        return;
    for (const RenderPluginHook& hook : list->hooks)
    {
        // A hook may leave event or query null to take part in only one of the two.
        if (hook.event != nullptr)
            hook.event(a, b);
    }
}

bool QueryRenderPlugins(int32_t a, int32_t form)
{
    RenderPluginHooks* list = s_RenderPluginHooks.Get();
    if (list == nullptr || list->hooks.empty())
        return false;
    bool anyTrue = false;
    for (const RenderPluginHook& hook : list->hooks)
    {
        if (hook.query == nullptr)
            continue;
        // Form 2 asks every hook; the others may stop at the first true answer.
        if (hook.query(a, form) && form != 2)
        {
            anyTrue = true;
            break;
        }
    }
    // Hooks whose query pointers are all null still count as hooks, so form 0 answers true for
    // them, but false when the list is empty. Form 2 never sets anyTrue and ends in the default
    // case.
    switch (form)
    {
    case 0: return !anyTrue;
    case 1: return anyTrue;
    default: return false;
    }
}

void VorelShaderCompilerExtPluginConfigure::RequestKeyword(const char* name)
{
    const int32_t index = ShaderKeyword::Create(name);
    // The cast turns a negative index into a huge number, so one comparison rejects both failures
    // and indices past the 256-bit mask. Index 70 sets bit 6 of word 1.
    if (static_cast<uint32_t>(index) < 256u)
        m_KeywordMask[index >> 6] |= uint64_t(1) << (index & 63);
}

VorelShaderCompilerExtPluginConfigure& GetShaderCompilerExtPluginConfigure()
{
    return *s_CompilerExtConfigure.Create();
}

void AddShaderCompilerExtPlugin(const ShaderCompilerExtPluginRecord& record)
{
    if (ShaderCompilerExtPlugins* plugins = s_CompilerExtPlugins.Create())
        plugins->records.push_back(record);
}

bool IsFlagRequestedByPlugins(uint32_t bit)
{
    return AnyRecordHasBit(4, bit);
}

bool IsBuiltinRequestedByPlugins(uint32_t bit)
{
    return AnyRecordHasBit(5, bit);
}

bool KeywordSetUsesPluginKeywords(const ShaderKeywordSet& keywords)
{
    const VorelShaderCompilerExtPluginConfigure* configure = s_CompilerExtConfigure.Get();
    if (configure == nullptr)
        return false;
    int32_t bits = 0;
    // Both masks must number keywords alike, 64 to a word. A set holding keyword 70 matches a
    // request for it in word 1, and a single common bit makes the result true.
    for (int i = 0; i < 4; ++i)
        bits += std::popcount(keywords.words[i] & configure->GetKeywordMask()[i]);
    return bits != 0;
}
