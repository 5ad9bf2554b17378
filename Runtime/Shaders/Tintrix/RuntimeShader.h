#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/SharedObject.h"
#include "Runtime/Shaders/SerializedShader.h"

class Shader;
class ShaderPropertySheet;

// The run-time form of a shader asset: sub-shaders in declaration order (then the fallback's),
// each an ordered list of shared passes, pruned to what the device can run. Built and changed on
// the main thread only.
namespace Tintrix
{
class PassState;
class RuntimeShader;

enum PassKind : int32_t
{
    kPassKindNormal = 0,
    kPassKindUse = 1,
    kPassKindGrab = 2,
};

// Pass::m_Flags, from the "REQUIREOPTIONS" and "PASSFLAGS" tags.
enum PassFlags : int32_t
{
    kPassFlagSoftVegetation = 1,
    kPassFlagOnlyDirectional = 2,
};

// The render paths that passes' light modes feed; bit p of a sub-shader's path mask is path p.
enum RenderPath : int32_t
{
    kRenderPathVertex = 0,
    kRenderPathVertexLightmapped = 1,
    kRenderPathForward = 2,
    kRenderPathPrepass = 3,
    kRenderPathDeferred = 4,
    kRenderPathMotionVectors = 5,
    kRenderPathCount = 6,
};

enum : int32_t
{
    kDefaultRenderQueue = 2000,
};

// The render path a light mode feeds, -1 for light modes that feed none.
int32_t GetRenderPathOfLightMode(int32_t lightMode);

// A "QUEUE" value: "Background" 1000, "Geometry" 2000, "AlphaTest" 2450, "Transparent" 3000 or
// "Overlay" 4000 in any letter case, optionally followed by a signed decimal offset. False, with
// queue untouched, for anything else.
bool ParseRenderQueue(const char* text, int32_t& queue);

// One pass, shared between sub-shaders (a use-pass or a fallback clone holds the same pass)
// through a plain reference count.
class Pass : public SharedObject<Pass, false>
{
public:
    explicit Pass(PassKind kind);
    ~Pass() override;

    // Light mode and flags from the tags, read again.
    void ReadTags();
    // Whether the device can draw the pass; prints why not for passes that lack a stage.
    bool IsSupported(const RuntimeShader& shader) const;

    PassState* m_State = nullptr;  // owned; normal passes only
    core::string m_Name { kMemString };
    PassKind m_Kind;
    int32_t m_Flags = 0;           // PassFlags
    SerializedTagMap m_Tags;
    int32_t m_LightMode = 0;       // ShaderLightMode
    int32_t m_GrabTextureName = -1;  // property id; -1 for an unnamed grab
    dynamic_array<int32_t> m_ProgramProperties { kMemShader };  // sorted ascending, no repeats
    uint8_t m_HasInstancingVariant = 0;
    uint8_t m_HasProceduralInstancingVariant = 0;
};

class SubShader
{
public:
    SubShader();
    // Releases every pass.
    ~SubShader();
    SubShader(const SubShader&) = delete;
    SubShader& operator=(const SubShader&) = delete;

    // Shares every pass, copies the light-mode table, tags, LOD and shadow-caster data; the
    // path mask, the other flags and the queue start cleared.
    SubShader* Clone() const;

    // Takes over the caller's reference.
    void AddPass(Pass* pass) { m_Passes.push_back(pass); }
    int32_t GetPassCount() const { return static_cast<int32_t>(m_Passes.size()); }
    Pass* GetPass(int32_t index) const { return m_Passes[static_cast<size_t>(index)]; }

    // Appends, retained, every pass of source whose name equals name in any letter case.
    void CollectPassesByName(const SubShader& source, const char* name);
    // Index of the first pass per "LIGHTMODE" value id (minus one); passes without the tag count
    // as SRPDEFAULTUNLIT.
    void BuildPassByLightMode();
    // Index of the first pass of the light-mode tag value, -1 when none.
    int32_t FindPassByLightMode(ShaderTagID lightMode) const;
    // Index of the first SHADOWCASTER pass, -1 when none.
    int32_t FindShadowCasterPass() const;

    // Path mask, forward-add, classic-path and shadow flags, shadow-caster pass and own queue.
    void Setup(const Shader* shader);
    // Drops passes the device cannot draw; false when the sub-shader itself cannot be used.
    bool RemoveUnsupportedPasses(const RuntimeShader& shader);

    dynamic_array<Pass*> m_Passes { kMemShader };
    dynamic_array<int16_t> m_PassByLightMode { kMemShader };
    SerializedTagMap m_Tags;
    int32_t m_LOD = 0;
    int32_t m_PathMask = 0;
    uint8_t m_FromFallback = 0;
    uint8_t m_HasForwardAddPass = 0;
    uint8_t m_ForwardBaseOnlyDirectional = 0;
    uint8_t m_ForwardAddShadows = 0;
    uint8_t m_HasClassicPathPass = 0;  // a pass feeds path 0, 2 or 3
    uint8_t m_CastsShadows = 1;
    int32_t m_ShadowCasterPass = -1;
    int32_t m_Queue = -1;  // from its own "QUEUE" tag, -1 without one

private:
    void RemovePassAt(size_t index);
};

class RuntimeShader
{
public:
    RuntimeShader();
    // Releases the default properties and destroys every sub-shader, removed ones included.
    ~RuntimeShader();
    RuntimeShader(const RuntimeShader&) = delete;
    RuntimeShader& operator=(const RuntimeShader&) = delete;

    // The record converted, its fallback and dependencies resolved, unsupported sub-shaders
    // removed and state properties collected; never null, possibly without sub-shaders. When
    // baked is false, dependencies is refilled with the shaders that the look-ups found.
    static RuntimeShader* CreateFromSerialized(const SerializedShader& record, dynamic_array<PPtr<Shader> >& dependencies, bool baked, Shader* shader);

    // Appends clones of the fallback's sub-shaders, or prints why there are none.
    void ResolveFallback(dynamic_array<PPtr<Shader> >& dependencies, bool baked);
    // Looks every dependency up, printing the ones not found.
    void ResolveDependencies(dynamic_array<PPtr<Shader> >& dependencies, bool baked);
    // Checks every sub-shader again and moves those that fail to the removed list.
    void RemoveUnsupportedSubShaders();
    // Sub-shader set-up, the active and per-path sub-shaders, the render queue and the flags of
    // the active sub-shader. shader names queue errors; it may be null.
    void PostLoad(const Shader* shader);

    // With activeOnly the active sub-shader's value, else the first sub-shader's that has the
    // tag; the empty tag when none.
    ShaderTagID GetTag(ShaderTagID tag, bool activeOnly) const;
    int32_t GetSubShaderQueue(int32_t index) const;

    // The key of a material's render-state values: the float of each listed property (material
    // sheet, then context sheet; either may be null) in list order, hashed.
    static int32_t HashStateValues(const dynamic_array<int32_t>& properties, const ShaderPropertySheet* materialSheet,
        const ShaderPropertySheet* contextSheet);
    // Builds the device states of every pass of every sub-shader for the key, unless built.
    void PrebuildDeviceStates(int32_t key, const ShaderPropertySheet* materialSheet, const ShaderPropertySheet* contextSheet) const;

    int32_t GetSubShaderCount() const { return static_cast<int32_t>(m_SubShaders.size()); }
    SubShader& GetSubShader(int32_t index) const { return *m_SubShaders[static_cast<size_t>(index)]; }
    SubShader& GetActiveSubShader() const { return GetSubShader(m_ActiveSubShader); }
    const char* GetName() const { return m_Name.c_str(); }

    dynamic_array<SubShader*> m_SubShaders { kMemShader };
    dynamic_array<SubShader*> m_RemovedSubShaders { kMemShader };
    int32_t m_PathSubShader[kRenderPathCount];  // -1 none
    int32_t m_ActiveSubShader = 0;
    int32_t m_RenderQueue = kDefaultRenderQueue;
    int32_t m_MaximumLOD = -1;  // -1: the global maximum
    uint8_t m_IgnoreProjector = 0;
    int32_t m_DisableBatching = 0;  // 1 "true", 2 "LodFading"
    uint8_t m_HasClassicPathPass = 0;
    dynamic_array<int32_t> m_StateProperties { kMemDynamicArray };  // read by some pass's render state; sorted
    ShaderPropertySheet* m_DefaultProperties = nullptr;  // one reference held
    core::string m_Name { kMemString };
    core::string m_CustomEditorName { kMemString };
    core::string m_FallbackName { kMemString };
    dynamic_array<SerializedShaderDependency> m_Dependencies { kMemShader };

private:
    void DestroyRemovedSubShaders();
};

// The shader of that name for construction: through the dependency list when baked, else
// through the script mapper (adding what it finds to the list). A found shader still waiting for
// its run-time shader is set up first. Null when none.
Shader* FindShaderDependency(const char* name, dynamic_array<PPtr<Shader> >& dependencies, bool baked);
}
