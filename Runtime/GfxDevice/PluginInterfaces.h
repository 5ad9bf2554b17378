#pragma once

#include <cstdint>

struct ShaderKeywordSet;

// The registry through which native plug-ins and engine components exchange interfaces: static
// tables of C functions identified by 128-bit ids. Filled during start-up, read afterwards; no
// lock.
struct PluginInterfaceGUID
{
    uint64_t high;
    uint64_t low;
};

// The registry's own function table, in this order.
struct PluginInterfaces
{
    void* (*GetInterface)(const PluginInterfaceGUID* guid);  // null for an unknown id
    // A second registration of an id keeps the first table.
    void (*RegisterInterface)(const PluginInterfaceGUID* guid, void* table);
    void* (*GetInterfaceSplit)(uint64_t high, uint64_t low);
    void (*RegisterInterfaceSplit)(uint64_t high, uint64_t low, void* table);
};

PluginInterfaces* GetPluginInterfaces();

// The graphics interface: the renderer in use, device events and render-event ids.
constexpr uint64_t kGraphicsPluginInterfaceHigh = 0x7CBA0A9CA4DDB544ULL;
constexpr uint64_t kGraphicsPluginInterfaceLow = 0x8C5AD4926EB17B11ULL;

typedef void (*PluginGfxDeviceEventCallback)(int32_t eventType);

struct GraphicsPluginInterface
{
    // The renderer id of the last device that announced initialisation; 4 before any.
    int32_t (*GetRenderer)();
    // Joins the global device-event list (0 initialise, 1 shutdown).
    void (*RegisterDeviceEventCallback)(PluginGfxDeviceEventCallback callback);
    void (*UnregisterDeviceEventCallback)(PluginGfxDeviceEventCallback callback);
    // Reserves count render-event ids; the counter after the addition (it starts at 9).
    int32_t (*ReserveEventIDRange)(int32_t count);
};

// Hooks of render plug-ins that camera and stereo code consult; nothing in this engine adds one.
struct RenderPluginHook
{
    void* owner;  // not read here
    void (*event)(int32_t a, int32_t b);
    bool (*query)(int32_t a, int32_t b);
};

void AddRenderPluginHook(const RenderPluginHook& hook);
void CallRenderPluginEvent(int32_t a, int32_t b);
// 0 without hooks. Otherwise form 0: no query answered true; form 1: any did; form 2 asks all
// and answers false; other forms answer false.
bool QueryRenderPlugins(int32_t a, int32_t form);

// What shader-compiler extension plug-ins may ask for: keywords and two sets of flags.
class IVorelShaderCompilerExtPluginConfigure
{
public:
    virtual ~IVorelShaderCompilerExtPluginConfigure() {}
    virtual void RequestKeyword(const char* name) = 0;
    virtual void AddBuiltinFlags(uint32_t mask) = 0;
    virtual void AddCompilerFlags(uint32_t mask) = 0;
};

class VorelShaderCompilerExtPluginConfigure : public IVorelShaderCompilerExtPluginConfigure
{
public:
    ~VorelShaderCompilerExtPluginConfigure() override {}
    void RequestKeyword(const char* name) override;
    void AddBuiltinFlags(uint32_t mask) override { m_BuiltinFlags |= mask; }
    void AddCompilerFlags(uint32_t mask) override { m_CompilerFlags |= mask; }

    const uint64_t* GetKeywordMask() const { return m_KeywordMask; }
    uint32_t GetBuiltinFlags() const { return m_BuiltinFlags; }
    uint32_t GetCompilerFlags() const { return m_CompilerFlags; }

private:
    uint64_t m_KeywordMask[4] = {};
    uint32_t m_BuiltinFlags = 0;
    uint32_t m_CompilerFlags = 0;
};

VorelShaderCompilerExtPluginConfigure& GetShaderCompilerExtPluginConfigure();

// A shader-compiler extension plug-in's record: words 4 and 5 are its flag and built-in masks.
struct ShaderCompilerExtPluginRecord
{
    uint32_t words[6];
};

void AddShaderCompilerExtPlugin(const ShaderCompilerExtPluginRecord& record);
// Whether any plug-in record has the bit set in word 4 (flags) or word 5 (built-ins).
bool IsFlagRequestedByPlugins(uint32_t bit);
bool IsBuiltinRequestedByPlugins(uint32_t bit);
// Whether the set holds any keyword the plug-ins asked for.
bool KeywordSetUsesPluginKeywords(const ShaderKeywordSet& keywords);
