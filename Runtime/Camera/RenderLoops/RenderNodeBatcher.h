#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/Drawing/DynamicBatching.h"
#include "Runtime/GfxDevice/Drawing/Instancing.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shaders/DynamicPropertySheet.h"

class GfxDevice;
class RenderNodeQueue;
class Shader;
class SharedMaterialData;
struct RenderNode;
struct ShaderPassContext;
namespace Tintrix
{
class GrabPassMap;
class Pass;
class SubProgram;
}

// A shader's "DisableBatching" tag as the batcher reads it.
enum ShaderBatchingMode : uint8_t
{
    kShaderBatchingAllowed = 0,
    kShaderBatchingNever = 1,
    kShaderBatchingNotWithLODFade = 2,   // nodes with a LOD cross-fade draw alone
};

// Sits between a render loop's choice of (node, pass) and the device: collects consecutive
// draws that can share one call and hands them to the renderer type's batched draw, or draws a
// node alone through its single draw. Per-draw values that change between nodes (probe SH,
// lightmap scale-offsets, occlusion) go through PushBuiltinVectors, which ends the open batch
// and carries the values into the next one. Lives on the stack of one loop or render job; never
// shared between threads.
class RenderNodeBatcher
{
public:
    RenderNodeBatcher(void* scratch, const RenderNodeQueue& queue, bool dynamicBatching, bool instancingAllowed, bool noBatching);
    // Draws nothing still pending: loops flush at the end of each pass.
    ~RenderNodeBatcher() = default;

    RenderNodeBatcher(const RenderNodeBatcher&) = delete;
    RenderNodeBatcher& operator=(const RenderNodeBatcher&) = delete;

    // Applies the pass with the material's keywords and values for the items that follow, with
    // "INSTANCING_ON" or "PROCEDURAL_INSTANCING_ON" set on the context when the node capabilities
    // and the material allow it. grabs: the loop's prepared grab passes, or null. The pass's
    // channel mask, -1 when it could not be applied or draws nothing (the following items are
    // dropped until the next pass).
    int32_t ApplyPass(ShaderPassContext& context, const SharedMaterialData& material, Shader* shader, const Tintrix::Pass& pass, uint32_t nodeCapabilities,
        bool forbidDynamicBatching, const Tintrix::GrabPassMap* grabs);
    // The bookkeeping half of ApplyPass, for a pass the loop applied itself: its channel mask
    // (-1 failed) and the shader's batching mode.
    void BeginPass(int32_t channels, bool forbidDynamicBatching, ShaderBatchingMode batchingMode);

    // Queues one draw of the current pass; may draw what is pending first.
    void Add(const BatchDrawEntry& item);
    // Draws what is pending.
    RenderNodeBatcher& Flush();
    // Applies the pass and draws the node's submesh at once. False when the pass failed or the
    // node's draw drew nothing.
    bool DrawNow(ShaderPassContext& context, const SharedMaterialData& material, Shader* shader, const Tintrix::Pass& pass, uint32_t nodeIndex, int32_t subMesh);

    // Writes count consecutive built-in vectors from firstBuiltin on the device after ending the
    // open batch, and keeps them for the next flush.
    void PushBuiltinVectors(int32_t firstBuiltin, const Vector4f* values, int32_t count);
    // Finds or adds the vector in the values the next items draw with; flags as the property
    // sheet's (kShaderPropertyFlagGamma: a colour, linearised in linear colour space).
    void SetPerDrawVector(int32_t name, const Vector4f& value, uint32_t flags);

    uint32_t GetPendingCount() const { return static_cast<uint32_t>(m_Pending.size()); }
    int32_t GetPassChannels() const { return m_PassChannels; }
    bool IsInstancingAvailable() const { return m_Instancing; }
    // The per-instance properties of the instancing pass last applied; maxInstances is
    // Instancing::kNoInstancing while the pass does not instance or its programs read no arrays.
    const Instancing::PropsLayout& GetPropsLayout() const { return m_PropsLayout; }
    DynamicPropertySheet& GetBatchProperties() { return m_BatchProperties; }
    void* GetScratch() const { return m_Scratch; }

private:
    enum PassFlagBits : uint8_t
    {
        kPassUsable = 1 << 0,           // applied, and its channel mask has bit 0
        kPassForbidsDynamicBatching = 1 << 1,
        kPassBatchingModeShift = 2,     // bits 2-3: ShaderBatchingMode
    };

    // Sets the instancing keywords for the node capabilities; whether the pass instances.
    bool SelectInstancingMode(ShaderPassContext& context, const SharedMaterialData& material, const Tintrix::Pass& pass, uint32_t nodeCapabilities);
    int32_t ApplyMaterialPass(ShaderPassContext& context, const SharedMaterialData& material, Shader* shader, const Tintrix::Pass& pass,
        const Tintrix::GrabPassMap* grabs, Tintrix::SubProgram** outPrograms);
    // Rebuilds the layout when the instancing pass's programs changed (null: the pass does not
    // instance, and the layout is reset).
    void UpdatePropsLayout(Tintrix::SubProgram* const* programs, const Shader* shader, const SharedMaterialData& material);
    // Whether every sheet of the node may ride along in the pass's instanced batch.
    bool JoinsInstancedBatch(const RenderNode& node) const;
    void ApplyBatchProperties();
    bool DrawsAlone(const RenderNode& node) const;
    bool IsOpenBatchOf(const RenderNode& node) const;
    void OpenBatchOf(const RenderNode& node);
    bool Draw(const BatchDrawEntry* items, uint32_t count);

    GfxDevice& m_Device;
    DynamicPropertySheet m_BatchProperties;
    bool m_BatchPropertiesDirty = false;
    dynamic_array<BatchDrawEntry> m_Pending;
    bool m_DynamicBatching;
    bool m_Instancing;      // the loop allows it, batching is on and the device instances
    bool m_NoBatching;
    bool m_PassInstances = false;
    Instancing::PropsLayout m_PropsLayout;
    Tintrix::SubProgram* m_LayoutPrograms[6] = {};   // what m_PropsLayout was built from
    void* m_Scratch;
    const RenderNodeQueue& m_Queue;
    // The renderer type of the open batch: its callbacks and type words.
    const void* m_OpenSingleDraw = nullptr;
    const void* m_OpenBatchDraw = nullptr;
    uint32_t m_OpenTypeWords[2] = { 0, 0 };
    int32_t m_PassChannels = -1;
    uint8_t m_PassFlags = 0;
};

// The w of "vorel_WorldTransformParams": -1 for a mirrored transform, else 1.
void SetWorldTransformSign(GfxDevice& device, bool odd);
