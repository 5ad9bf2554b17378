/*
 * Gathers draw entries of render nodes into runs and draws a run with one callback where the nodes
 * and the pass allow it, else one node at a time. A caller sets the pass with ApplyPass or
 * BeginPass, feeds entries to Add and ends with Flush. Pending entries are drawn with whatever
 * state the device has at the flush, so ApplyPass, BeginPass, DrawNow and PushBuiltinVectors flush
 * before they change anything. DrawNow applies a pass and draws one node at once, outside the
 * runs.
 */
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"

#include <algorithm>
#include <iterator>

#include "Runtime/GfxDevice/Drawing/Instancing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/Tintrix/PassApplication.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"

namespace
{
const uint32_t kReservedPendingItems = 128;

// No shader, no runtime shader or a value out of range counts as batching allowed. The result has
// to fit the two bits that DrawsAlone reads back from the pass flags.
ShaderBatchingMode GetShaderBatchingMode(const Shader* shader)
{
    const Tintrix::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntime() : nullptr;
    if (runtime == nullptr || runtime->m_DisableBatching < 0 || runtime->m_DisableBatching > kShaderBatchingNotWithLODFade)
        return kShaderBatchingAllowed;
    return static_cast<ShaderBatchingMode>(runtime->m_DisableBatching);
}
}

RenderNodeBatcher::RenderNodeBatcher(void* scratch, const RenderNodeQueue& queue, bool dynamicBatching, bool instancingAllowed, bool noBatching)
    : m_Device(GetGfxDevice())
    , m_BatchProperties(kMemTempAlloc)
    , m_Pending(kMemTempAlloc)
    , m_DynamicBatching(dynamicBatching)
    , m_Instancing(instancingAllowed && !noBatching && Instancing::IsEnabled())
    , m_NoBatching(noBatching)
    , m_Scratch(scratch)
    , m_Queue(queue)
{
    m_Pending.reserve(kReservedPendingItems);
}

// Sets the two instancing keywords for the pass about to be applied, so it has to run before
// ApplyMaterialPass. Returns true only for regular instancing, which wins when a node supports
// both kinds; procedural instancing turns its keyword on but returns false, and its nodes take the
// ordinary draw path.
bool RenderNodeBatcher::SelectInstancingMode(ShaderPassContext& context, const SharedMaterialData& material, const Tintrix::Pass& pass, uint32_t nodeCapabilities)
{
    const bool instanced = m_Instancing && (material.flags & SharedMaterialData::kInstancingVariants) != 0 && pass.m_HasInstancingVariant != 0;
    const bool procedural = m_Instancing && pass.m_HasProceduralInstancingVariant != 0;
    // Both are cleared first because the context may still carry the choice made for the previous
    // pass.
    context.keywords.Disable(kShaderKeywordInstancingOn);
    context.keywords.Disable(kShaderKeywordProceduralInstancingOn);
    if (instanced && (nodeCapabilities & kRenderNodeInstancing) != 0)
    {
        context.keywords.Enable(kShaderKeywordInstancingOn);
        return true;
    }
    if (procedural && (nodeCapabilities & kRenderNodeProceduralInstancing) != 0)
        context.keywords.Enable(kShaderKeywordProceduralInstancingOn);
    return false;
}

int32_t RenderNodeBatcher::ApplyMaterialPass(ShaderPassContext& context, const SharedMaterialData& material, Shader* shader, const Tintrix::Pass& pass,
    const Tintrix::GrabPassMap* grabs, Tintrix::SubProgram** outPrograms)
{
    return material.ApplyPass(context, shader, pass, grabs, outPrograms, nullptr);
}

// Keeps the per-instance layout in step with the applied stage programs, and rebuilds it only when
// they differ from the remembered ones. Null programs mean a pass that does not instance.
void RenderNodeBatcher::UpdatePropsLayout(Tintrix::SubProgram* const* programs, const Shader* shader, const SharedMaterialData& material)
{
    if (programs == nullptr)
    {
        if (m_PropsLayout.maxInstances != Instancing::kNoInstancing || !m_PropsLayout.properties.empty())
            Instancing::ResetPropsLayout(m_PropsLayout);
        // Forgetting the programs makes the next instancing pass rebuild the layout. Otherwise the
        // same programs would match the remembered ones and keep the layout that was just reset.
        std::fill(std::begin(m_LayoutPrograms), std::end(m_LayoutPrograms), nullptr);
        return;
    }
    if (!std::equal(programs, programs + Tintrix::kPassStageCount, m_LayoutPrograms))
    {
        Instancing::SetupPropsFromStagePrograms(m_PropsLayout, programs, shader);
        std::copy(programs, programs + Tintrix::kPassStageCount, m_LayoutPrograms);
    }
    // Set even when the programs match, since two materials can share them. The layout points into
    // the material, which must therefore live until the run is drawn.
    m_PropsLayout.sharedSheet = &material.properties;
}

bool RenderNodeBatcher::JoinsInstancedBatch(const RenderNode& node) const
{
    // Programs that read no per-instance arrays leave every node free to join.
    if (m_PropsLayout.maxInstances == Instancing::kNoInstancing)
        return true;
    if ((node.sheetFlags & RenderNode::kSheetPerSubMesh) == 0)
        return node.sheet == nullptr || Instancing::IsPropertySheetCompatible(m_PropsLayout, *node.sheet);
    // One incompatible sheet keeps the whole node out, whichever sub-mesh the entry draws.
    for (int32_t i = 0; i < node.sheetCount; ++i)
    {
        if (node.sheets[i] != nullptr && !Instancing::IsPropertySheetCompatible(m_PropsLayout, *node.sheets[i]))
            return false;
    }
    return true;
}

// Returns the channels of the applied pass, or -1 when it could not be applied; Add then drops
// entries until another pass is set.
int32_t RenderNodeBatcher::ApplyPass(ShaderPassContext& context, const SharedMaterialData& material, Shader* shader, const Tintrix::Pass& pass,
    uint32_t nodeCapabilities, bool forbidDynamicBatching, const Tintrix::GrabPassMap* grabs)
{
    // The pending entries belong to the previous pass and must be drawn before the keywords and
    // the material change. The flush in BeginPass finds nothing left here.
    Flush();
    const bool instances = SelectInstancingMode(context, material, pass, nodeCapabilities);
    Tintrix::SubProgram* programs[Tintrix::kPassStageCount] = {};
    const int32_t channels = ApplyMaterialPass(context, material, shader, pass, grabs, programs);
    BeginPass(channels, forbidDynamicBatching, GetShaderBatchingMode(shader));
    // Has to follow BeginPass, which clears the flag.
    m_PassInstances = instances && channels != -1;
    UpdatePropsLayout(m_PassInstances ? programs : nullptr, shader, material);
    return channels;
}

void RenderNodeBatcher::BeginPass(int32_t channels, bool forbidDynamicBatching, ShaderBatchingMode batchingMode)
{
    Flush();
    m_PassChannels = channels;
    m_PassInstances = false;
    // The test for -1 is needed on its own because -1 also has bit 0 set and would pass as usable.
    m_PassFlags = static_cast<uint8_t>(((channels != -1 && (channels & 1) != 0) ? kPassUsable : 0) | (forbidDynamicBatching ? kPassForbidsDynamicBatching : 0)
        | (batchingMode << kPassBatchingModeShift));
}

// Sends the collected per-draw values once, then empties the sheet. The dirty flag lets values
// through even when the property count is 0.
void RenderNodeBatcher::ApplyBatchProperties()
{
    if (m_BatchProperties.GetPropertyCount() == 0 && !m_BatchPropertiesDirty)
        return;
    m_Device.SetShaderPropertiesCopied(m_BatchProperties);
    m_BatchProperties.Clear(true);
    m_BatchPropertiesDirty = false;
}

bool RenderNodeBatcher::DrawsAlone(const RenderNode& node) const
{
    if (m_NoBatching)
        return true;
    // In an instancing pass only the property sheets decide; the dynamic batching flags below do
    // not count.
    if (m_PassInstances)
        return !JoinsInstancedBatch(node);
    const uint8_t mode = (m_PassFlags >> kPassBatchingModeShift) & 3;
    // With batching barred only during a LOD fade, a node with fade 0 can still join a run, while
    // one with fade 0.5 is drawn alone.
    return (m_PassFlags & kPassUsable) == 0 || (node.capabilityFlags & kRenderNodeDynamicBatching) == 0 || mode == kShaderBatchingNever
        || (mode == kShaderBatchingNotWithLODFade && node.lodFade != 0.0f);
}

// Draw calls only the first node's callback for a whole run, so the nodes of a run must agree on
// both callbacks, the capabilities and the renderer type.
bool RenderNodeBatcher::IsOpenBatchOf(const RenderNode& node) const
{
    return m_OpenSingleDraw == reinterpret_cast<const void*>(node.drawCallback) && m_OpenBatchDraw == reinterpret_cast<const void*>(node.drawBatchedCallback)
        && m_OpenTypeWords[0] == node.capabilityFlags && m_OpenTypeWords[1] == (node.rendererFlags & kRendererTypeMask);
}

void RenderNodeBatcher::OpenBatchOf(const RenderNode& node)
{
    m_OpenSingleDraw = reinterpret_cast<const void*>(node.drawCallback);
    m_OpenBatchDraw = reinterpret_cast<const void*>(node.drawBatchedCallback);
    m_OpenTypeWords[0] = node.capabilityFlags;
    m_OpenTypeWords[1] = node.rendererFlags & kRendererTypeMask;
}

void RenderNodeBatcher::Add(const BatchDrawEntry& item)
{
    // The values were meant for entries of a pass that did not apply; dropping them keeps them
    // from reaching the next pass.
    if (m_PassChannels == -1)
    {
        m_BatchProperties.Clear(true);
        m_BatchPropertiesDirty = false;
        return;
    }
    if (item.nodeIndex >= m_Queue.nodeCount)
        return;
    ApplyBatchProperties();

    const RenderNode& node = m_Queue.nodes[item.nodeIndex];
    if (!IsOpenBatchOf(node))
    {
        Flush();
        OpenBatchOf(node);
    }
    if (DrawsAlone(node))
    {
        // Draws the waiting entries first, so the order of the Add calls is kept.
        Flush();
        Draw(&item, 1);
        return;
    }
    m_Pending.push_back(item);
}

RenderNodeBatcher& RenderNodeBatcher::Flush()
{
    if (m_Pending.empty())
        return *this;
    Draw(m_Pending.data(), static_cast<uint32_t>(m_Pending.size()));
    m_Pending.clear();
    return *this;
}

// The first entry's node supplies the callbacks for all entries. Add and DrawNow rule out channels
// of -1 beforehand, which the cast would turn into a mask with every bit set. Returns false when
// the needed callback is null and nothing was drawn.
bool RenderNodeBatcher::Draw(const BatchDrawEntry* items, uint32_t count)
{
    const uint32_t channels = static_cast<uint32_t>(m_PassChannels);
    const RenderNode& node = m_Queue.nodes[items[0].nodeIndex];
    // In an instancing pass even a single entry goes to the batched callback below.
    if (count == 1 && !m_PassInstances)
    {
        const RenderNodeDrawCallback draw = m_NoBatching && node.drawAlternativeCallback != nullptr ? node.drawAlternativeCallback : node.drawCallback;
        if (draw == nullptr)
            return false;
        // Only a single draw gets its matrix here; the batched callback receives the queue and the
        // entries instead.
        SetupObjectMatrix(node.worldMatrix, node.transformFlags);
        return draw(m_Queue, items[0].nodeIndex, channels, static_cast<int32_t>(items[0].subMeshIndex));
    }
    if (node.drawBatchedCallback == nullptr)
        return false;
    RenderNodeBatch batch;
    batch.entries = items;
    batch.entryCount = count;
    batch.dynamicBatching = m_DynamicBatching && (m_PassFlags & kPassForbidsDynamicBatching) == 0;
    // An instancing pass whose programs read per-instance arrays draws the run instanced.
    if (m_PassInstances && m_PropsLayout.maxInstances != Instancing::kNoInstancing)
        batch.instancingLayout = &m_PropsLayout;
    node.drawBatchedCallback(m_Queue, batch, channels);
    return true;
}

// Replaces the pass channels and the instancing flag but not m_PassFlags, so a pass must be set
// again before the next Add.
bool RenderNodeBatcher::DrawNow(ShaderPassContext& context, const SharedMaterialData& material, Shader* shader, const Tintrix::Pass& pass, uint32_t nodeIndex,
    int32_t subMesh)
{
    Flush();
    if (nodeIndex >= m_Queue.nodeCount)
        return false;
    const RenderNode& node = m_Queue.nodes[nodeIndex];
    // A node not marked for instancing in immediate draws passes 0, which leaves both instancing
    // keywords off.
    const uint32_t capabilities = (node.capabilityFlags & kRenderNodeInstancingForImmediateDraw) != 0 ? node.capabilityFlags : 0;
    const bool instances = SelectInstancingMode(context, material, pass, capabilities);
    Tintrix::SubProgram* programs[Tintrix::kPassStageCount] = {};
    m_PassChannels = ApplyMaterialPass(context, material, shader, pass, nullptr, programs);
    m_PassInstances = instances && m_PassChannels != -1;
    UpdatePropsLayout(m_PassInstances ? programs : nullptr, shader, material);
    // Comes before the failure test, so the collected values are used up even when the pass did
    // not apply.
    ApplyBatchProperties();
    if (m_PassChannels == -1)
        return false;
    const BatchDrawEntry item = { nodeIndex, static_cast<uint32_t>(subMesh) };
    return Draw(&item, 1);
}

// Each value goes to the device at once and also into the per-draw sheet under its tagged name.
// With a first index of 10 and a count of 2, built-ins 10 and 11 are written.
void RenderNodeBatcher::PushBuiltinVectors(int32_t firstBuiltin, const Vector4f* values, int32_t count)
{
    Flush();
    for (int32_t i = 0; i < count; ++i)
    {
        m_Device.SetBuiltinVector(firstBuiltin + i, values[i]);
        SetPerDrawVector(static_cast<int32_t>(kBuiltinPropertyVector | static_cast<uint32_t>(firstBuiltin + i)), values[i], 0);
    }
}

// Does not flush. The next Add sends the value before it draws what is pending, so a caller with
// pending entries flushes first, as PushBuiltinVectors does.
void RenderNodeBatcher::SetPerDrawVector(int32_t name, const Vector4f& value, uint32_t flags)
{
    m_BatchProperties.SetVector(name, value, flags);
    m_BatchPropertiesDirty = true;
}

void SetWorldTransformSign(GfxDevice& device, bool odd)
{
    // The name is looked up on the first call only. If the index stays negative, each call returns
    // without touching the device.
    static const int32_t s_Index = [] {
        int32_t index = -1;
        FindBuiltinVector("vorel_WorldTransformParams", &index);
        return index;
    }();
    if (s_Index < 0)
        return;
    // Starts from the device's current vector so that x, y and z survive and only the sign in w
    // changes.
    Vector4f value = device.GetBuiltinParamValues().vectors[s_Index];
    value.w = odd ? -1.0f : 1.0f;
    device.SetBuiltinVector(s_Index, value);
}
