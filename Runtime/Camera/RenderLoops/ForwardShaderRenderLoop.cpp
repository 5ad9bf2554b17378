/*
 * Draws one list of visible objects with forward lighting, partly on the rendering thread and
 * partly in device jobs. A walk over the objects chooses sub-shaders, builds light set-ups, grows
 * the shadow receivers and appends a draw entry per drawn pass; a job then sorts the entries while
 * the rendering thread draws shadow maps, clears and fires the camera events. DrawJob turns ranges
 * of sorted entries into batches, following each entry through its object index to a node record,
 * the node and the light set-up. The loop object is shared read-only by the draw jobs, and
 * keywords and properties are separate per job.
 */
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <tuple>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Lighting/LightShaderSetup.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowKeywords.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Camera/DeviceMatricesState.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Camera/RenderLoops/BatchedMeshOrder.h"
#include "Runtime/Camera/RenderLoops/LitNodeTrackers.h"
#include "Runtime/Camera/RenderLoops/NodeLightingState.h"
#include "Runtime/Camera/RenderLoops/ProbeVolumeTracker.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/BuiltinTextures.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderTagID.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"

namespace
{
enum : uint32_t
{
    kMinEntriesPerRenderJob = 128,
    kPrefetchAhead = 16,                // draw entries
    kOddNegativeScale = 1u << 2,        // RenderNode::transformFlags
    // The state bits start at 15 because the low 15 bits of ForwardNodeRecord::stateWord hold the
    // sub-shader index. DrawJob compares the whole word at once when it looks for a matching
    // state.
    kStateMirrored = 1u << 15,
    kStateLODFade = 1u << 16,
    kStateReceivesShadows = 1u << 17,   // within the shadow distance of a loop that draws shadows
    kLastGroupedWord = 0xFFFFEFFFu,     // words above it have group index 0xFFFFF: no group
};

// Indices 0xFFFE and 0xFFFF both mean that a node has no lightmap, so 0xFFFD is the highest usable
// index.
const uint16_t kFirstNoLightmapIndex = 0xFFFE;
const int32_t kTextureDimension2D = 2;

// Slots of the built-in shader values set here, looked up by name once so that the draws pass
// plain indices.
struct ForwardBuiltins
{
    int32_t lodFade = GetBuiltinVectorIndex("vorel_LODFade");
    int32_t occlusionMaskSelector = GetBuiltinVectorIndex("vorel_OcclusionMaskSelector");
    int32_t lightmapMatrix = GetBuiltinMatrixIndex("vorel_LightmapMatrix");
    // FindBuiltinTexture reports its slot through a pointer, so the lambda turns it into an
    // initializer; index keeps -1 if the call writes nothing.
    int32_t shadowMask = [] {
        int32_t index = -1;
        FindBuiltinTexture("vorel_ShadowMask", &index);
        return index;
    }();
};

const ForwardBuiltins& Builtins()
{
    // The look-ups run on the first call. C++ makes the initialization of a local static
    // thread-safe, which matters because several draw jobs may get here at once.
    static const ForwardBuiltins s_Builtins;
    return s_Builtins;
}

int32_t LightModeOf(const ForwardDrawEntry& entry)
{
    return static_cast<int32_t>((entry.passFlags >> kForwardLightModeShift) & 0xFFu);
}

const RenderNodeMaterial& MaterialSlotOf(const ObjectListEntry& object, const RenderNode& node)
{
    // The low bit is a flag and the rest is the slot: a value of 5 is slot 2 with the flag set.
    return node.materials[object.materialIndexAndFlag >> 1];
}

Vector4f LODFadeValue(float fade)
{
    // x is the size of the fade and y the same in steps of a sixteenth: 0.3 gives floor(4.8) / 16
    // = 0.25. The cap at 15 puts a full fade of 1 at 0.9375, in the last of the sixteen steps.
    const float magnitude = std::fabs(fade);
    return Vector4f(magnitude, std::min(std::floor(magnitude * 16.0f), 15.0f) / 16.0f, 0.0f, 0.0f);
}

// Equal set-ups draw with the same light constants, so consecutive nodes may share the applied
// pass. The main light's occlusion weight is left out: the main light colour tracker carries it.
bool SameLightSetup(const NodeLightSetup& a, const NodeLightSetup& b)
{
    if (&a == &b)
        return true;
    // The counts have to match before the arrays are walked, because the loop below indexes both
    // set-ups with a's total.
    if (a.mainLight != b.mainLight || a.pixelLightCount != b.pixelLightCount || a.vertexLightCount != b.vertexLightCount)
        return false;
    if (std::fabs(a.lastPixelLightFade - b.lastPixelLightFade) > 1e-6f || std::fabs(a.lastVertexLightFade - b.lastVertexLightFade) > 1e-6f)
        return false;
    // Pixel lights and vertex lights lie in one array, pixel lights first, so one index range
    // covers both. Lights compare by address: the same light has to come from the same culled
    // record.
    const int32_t count = a.pixelLightCount + a.vertexLightCount;
    for (int32_t i = 0; i < count; ++i)
    {
        if (a.GetLights()[i] != b.GetLights()[i] || std::fabs(a.GetOcclusionWeights()[i] - b.GetOcclusionWeights()[i]) > 1e-6f)
            return false;
    }
    return true;
}

uint32_t FloatBits(float value)
{
    uint32_t bits;
    // memcpy reads the bits without breaking the aliasing rules, as a pointer cast would.
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

int32_t ShaderID(const Shader* shader)
{
    // A missing shader sorts as id 0. Sorting by id rather than by address keeps the order
    // independent of where the shaders were allocated.
    return shader != nullptr ? shader->GetInstanceID() : 0;
}

// Arrays borrowed for one sort. An entry leads to its object and the object to its node without
// bounds checks, so the entries must name objects whose node index was checked when they were
// added.
struct ForwardSortContext
{
    const ObjectListEntry* objects;
    const RenderNode* nodes;
    bool distanceSort;
};

// Opaque steps from the static-batch test on: state changes first, then nearer objects.
// 0 when the entries tie.
int32_t CompareOpaqueTail(const ForwardSortContext& sort, const ForwardDrawEntry& a, const ForwardDrawEntry& b)
{
    const ObjectListEntry& objectA = sort.objects[a.objectIndex];
    const ObjectListEntry& objectB = sort.objects[b.objectIndex];
    const RenderNode& nodeA = sort.nodes[objectA.nodeIndex];
    const RenderNode& nodeB = sort.nodes[objectB.nodeIndex];
    // True means that this step settled the order and the remaining ones do not apply.
    if (int32_t order = 0; CompareBatchedMeshes(objectA, objectB, nodeA, nodeB, order))
        return order;
    if (objectA.shader != objectB.shader)
        return ShaderID(objectA.shader) < ShaderID(objectB.shader) ? -1 : 1;
    if (objectA.materialKey != objectB.materialKey)
        return objectA.materialKey < objectB.materialKey ? -1 : 1;
    const uint32_t passA = a.passFlags & kForwardPassIndexMask;
    const uint32_t passB = b.passFlags & kForwardPassIndexMask;
    if (passA != passB)
        return passA < passB ? -1 : 1;
    // The higher instancing key comes first, the reverse of the shader, material and pass steps.
    if (objectA.instancingKey != objectB.instancingKey)
        return objectA.instancingKey > objectB.instancingKey ? -1 : 1;
    // Distances are negative, so the greater one is nearer: -2 draws before -5.
    if (objectA.sortDistance != objectB.sortDistance)
        return objectA.sortDistance > objectB.sortDistance ? -1 : 1;
    return 0;
}

// An object's first pass before its other passes. 0 when both are or are not first.
int32_t CompareFirstPass(const ForwardDrawEntry& a, const ForwardDrawEntry& b)
{
    const bool firstA = (a.passFlags & kForwardFirstPass) != 0;
    const bool firstB = (b.passFlags & kForwardFirstPass) != 0;
    return firstA == firstB ? 0 : (firstA ? -1 : 1);
}

// The state-change steps, then list order.
bool TailBefore(const ForwardSortContext& sort, const ForwardDrawEntry& a, const ForwardDrawEntry& b)
{
    // The object index gives objects that tie in the state steps a definite order, which std::sort
    // would not keep by itself.
    const int32_t tail = CompareOpaqueTail(sort, a, b);
    return tail != 0 ? tail < 0 : a.objectIndex < b.objectIndex;
}

// Blending makes the result depend on the draw order, so distance comes ahead of the state changes
// here, and those merely break ties.
bool TransparentBefore(const ForwardSortContext& sort, const ForwardDrawEntry& a, const ForwardDrawEntry& b)
{
    const ObjectListEntry& objectA = sort.objects[a.objectIndex];
    const ObjectListEntry& objectB = sort.objects[b.objectIndex];
    if (const int32_t order = CompareKeyAndQueue(objectA, objectB))
        return order < 0;
    // The farther object has the more negative distance and goes first: -10 before -2.
    if (objectA.sortDistance != objectB.sortDistance)
        return objectA.sortDistance < objectB.sortDistance;
    // Two words without a group are not compared even when they differ: 0xFFFFF001 and 0xFFFFF002
    // fall through to the next step, while 0x00001000 goes before either of them.
    if (objectA.sortingGroup != objectB.sortingGroup && (objectA.sortingGroup <= kLastGroupedWord || objectB.sortingGroup <= kLastGroupedWord))
        return objectA.sortingGroup < objectB.sortingGroup;
    // Batches of one canvas draw in their canvas's order.
    const uint16_t canvasA = sort.nodes[objectA.nodeIndex].canvasSortOrder, canvasB = sort.nodes[objectB.nodeIndex].canvasSortOrder;
    if (canvasA != canvasB)
        return canvasA < canvasB;
    // Parts of one node that are still tied draw in the order of their material slots.
    if (objectA.nodeIndex == objectB.nodeIndex && objectA.materialIndexAndFlag != objectB.materialIndexAndFlag)
        return objectA.materialIndexAndFlag < objectB.materialIndexAndFlag;
    if (const int32_t order = CompareFirstPass(a, b))
        return order < 0;
    return TailBefore(sort, a, b);
}

// The opaque order of one draw entry flattened into words compared in turn, so that the sort
// reads one 40-byte record per entry instead of its object and node.
struct OpaqueSortKey
{
    uint64_t order;      // sorting key, render queue, not-first-pass, distance bucket, not static-batched
    uint64_t state;      // static batch: material key, mesh; else lightmap word, shader id
    uint64_t detail;     // static batch: first sub-mesh; else material key, pass index
    uint64_t nearness;   // static batch: 0; else instancing key and distance, both descending
    uint32_t objectIndex;
    uint32_t entryIndex;  // ties keep list order, so the sort is stable
    uint32_t canvas;      // static batch: 0; else the node's canvas sort order, descending
};
// Four 8-byte and three 4-byte words make 44 bytes, which 8-byte alignment pads to 48. The padding
// is neither written nor compared.
static_assert(sizeof(OpaqueSortKey) == 48);
static_assert(sizeof(ForwardNodeRecord) == 48);

// Flips the sign bit of a signed word so that it sorts as unsigned.
uint32_t SignedOrder(int32_t value)
{
    // -1 becomes 0x7FFFFFFF, 0 becomes 0x80000000 and 1 becomes 0x80000001.
    return static_cast<uint32_t>(value) ^ 0x80000000u;
}

// A float as an unsigned word in the same order; -0 and +0 compare equal as floats do.
uint32_t FloatOrder(float value)
{
    // Adding +0 turns -0 into +0. Negative values are then inverted because a larger magnitude has
    // larger bits: -2 becomes 0x3FFFFFFF, -1 becomes 0x407FFFFF and 1 becomes 0xBF800000.
    const uint32_t bits = FloatBits(value + 0.0f);
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

OpaqueSortKey MakeOpaqueSortKey(const ForwardSortContext& sort, const ForwardDrawEntry& entry, uint32_t entryIndex)
{
    const ObjectListEntry& object = sort.objects[entry.objectIndex];
    const RenderNode& node = sort.nodes[object.nodeIndex];
    const bool batched = node.subMeshCount != 0;
    // The sign and top exponent bits of the (negative) distance: nearer buckets first.
    const uint64_t bucket = sort.distanceSort ? FloatBits(object.sortDistance) >> 24 : 0;
    OpaqueSortKey key;
    // Bits 32 to 63 hold the sorting key, 16 to 31 the queue with its sign bit flipped, 15
    // not-first-pass, 1 to 8 the bucket and 0 not-batched. A bucket spans a factor of four in
    // distance: from 2 up to just under 8 it is 0xC0, and 8 starts 0xC1. Distance therefore
    // outranks shader and material, but no finer than that.
    key.order = static_cast<uint64_t>(static_cast<uint32_t>(object.sortingKey)) << 32
        | static_cast<uint64_t>(static_cast<uint16_t>(object.renderQueue) ^ 0x8000u) << 16 | ((entry.passFlags & kForwardFirstPass) != 0 ? 0u : 1u << 15)
        | bucket << 1 | (batched ? 0u : 1u);
    // A static batch leaves the later words at 0, so its entries fall back to list order once
    // material, mesh and first sub-mesh agree.
    if (batched)
    {
        key.state = static_cast<uint64_t>(object.materialKey) << 32 | SignedOrder(node.meshID);
        key.detail = node.firstSubMesh;
        key.nearness = 0;
        key.canvas = 0;
    }
    else
    {
        const uint32_t lightmap = node.lightmapIndex | (static_cast<uint32_t>(node.lightmapIndexDynamic) << 16);
        key.state = static_cast<uint64_t>(lightmap) << 32 | SignedOrder(ShaderID(object.shader));
        key.detail = static_cast<uint64_t>(object.materialKey) << 32 | (entry.passFlags & kForwardPassIndexMask);
        // Complementing a word reverses its unsigned order, so the higher instancing key and the
        // nearer object get the smaller value and come first.
        key.nearness = static_cast<uint64_t>(~object.instancingKey) << 32 | ~FloatOrder(object.sortDistance);
        key.canvas = 0xFFFFu - node.canvasSortOrder;
    }
    key.objectIndex = entry.objectIndex;
    key.entryIndex = entryIndex;
    return key;
}

bool OpaqueKeyBefore(const OpaqueSortKey& a, const OpaqueSortKey& b)
{
    // entryIndex is unique within one sort, so no two keys compare equal and the result does not
    // depend on how std::sort treats ties.
    return std::tie(a.order, a.state, a.detail, a.nearness, a.canvas, a.objectIndex, a.entryIndex)
        < std::tie(b.order, b.state, b.detail, b.nearness, b.canvas, b.objectIndex, b.entryIndex);
}

void SortOpaqueDrawEntries(dynamic_array<ForwardDrawEntry>& entries, const ForwardSortContext& sort)
{
    const uint32_t count = static_cast<uint32_t>(entries.size());
    if (count < 2)
        return;
    dynamic_array<OpaqueSortKey> keys(kMemTempJobAlloc);
    keys.resize_uninitialized(count);
    for (uint32_t i = 0; i < count; ++i)
        keys[i] = MakeOpaqueSortKey(sort, entries[i], i);
    std::sort(keys.begin(), keys.end(), OpaqueKeyBefore);
    // The entries are gathered into a second array because writing them in place would overwrite
    // ones that are still to be read.
    dynamic_array<ForwardDrawEntry> sorted(kMemTempJobAlloc);
    sorted.resize_uninitialized(count);
    for (uint32_t i = 0; i < count; ++i)
        sorted[i] = entries[keys[i].entryIndex];
    std::memcpy(entries.data(), sorted.data(), count * sizeof(ForwardDrawEntry));
}

// Runs on a job thread with a bare pointer to the loop. DoForwardShaderRenderLoop completes the
// fence before it drops its reference, and the entry list and both sort flags have to be final
// before the job is scheduled.
void SortJob(void* userData)
{
    ForwardShaderRenderLoop& loop = *static_cast<ForwardShaderRenderLoop*>(userData);
    SortForwardDrawEntries(loop.m_DrawEntries, loop.m_Objects, *loop.m_Context->m_NodeQueue, loop.m_SortOpaque != 0, loop.m_DistanceSort != 0);
}

// What the loop reads of the quality level; the defaults without quality settings.
bool IsPassDrawn(const Tintrix::Pass& pass, bool vertexLit, bool lightmapped, int32_t pixelLightCount, bool softVegetation, const SharedMaterialData& material)
{
    if ((pass.m_Flags & Tintrix::kPassFlagSoftVegetation) != 0 && !softVegetation)
        return false;
    // A vertex-lit object takes the vertex pass that matches its lightmap state, a forward one the
    // base pass and, with at least one pixel light, the additive pass; always-drawn passes go with
    // both. A shader with a base and an additive pass thus adds one entry for an object without
    // pixel lights and two for an object with three, since the lights of an additive pass are
    // looped over in DrawJob.
    const int32_t mode = pass.m_LightMode;
    bool drawn;
    if (vertexLit)
        drawn = mode == kShaderLightModeAlways || (mode == kShaderLightModeVertex && !lightmapped) || (mode == kShaderLightModeVertexLM && lightmapped);
    else
        drawn = mode == kShaderLightModeAlways || mode == kShaderLightModeForwardBase || (mode == kShaderLightModeForwardAdd && pixelLightCount > 0);
    // A material can switch off a light mode by its tag, whatever the lighting chose.
    return drawn && !material.IsPassDisabled(GetShaderLightModeTag(mode).id);
}

// Inputs of the object walk that are the same for the whole list, gathered once by
// DoForwardShaderRenderLoop.
struct ObjectWalkSettings
{
    bool vertexLitPath;
    int32_t pixelLightCount;
    bool softVegetation;
    bool shadowmaskFade;       // the lightmap settings use the shadow mask and the quality level fades it by distance
    uint8_t realtimeGI;
    Vector3f cameraPosition;
};

// Chooses the object's sub-shader, builds its light set-up and appends a draw entry per drawn
// pass. Objects without a usable sub-shader get no set-up and draw nothing.
void AddObjectPasses(ForwardShaderRenderLoop& loop, uint32_t objectIndex, const ObjectWalkSettings& settings)
{
    ObjectListEntry& object = loop.m_Objects[objectIndex];
    // Written before the checks, so that an early return leaves this marker instead of the
    // uninitialized word the array was sized with.
    loop.m_LightSetupOffsets[objectIndex] = ForwardShaderRenderLoop::kNoLightSetup;
    const RenderNodeQueue& queue = *loop.m_Context->m_NodeQueue;
    // An object with an out-of-range node index gets no entry, which is what lets the sort and the
    // draw jobs index the node array unchecked.
    if (object.nodeIndex >= queue.nodeCount)
        return;
    const RenderNode& node = queue.nodes[object.nodeIndex];
    const SharedMaterialData* material = MaterialSlotOf(object, node).sharedData;
    const Tintrix::RuntimeShader* runtime = object.shader != nullptr ? object.shader->GetRuntime() : nullptr;
    if (material == nullptr || runtime == nullptr)
        return;

    const bool lightmapped = node.lightmapIndex < kFirstNoLightmapIndex;
    const int32_t lightingMode = GetNodeLightingMode(loop.m_Lighting.probeFlags, node, settings.realtimeGI != 0);
    bool vertexLit = false;
    // -1 means that no sub-shader was chosen yet. A shader without a forward sub-shader falls back
    // to a vertex-lit one even on the forward path, in the lightmapped variant for lightmapped
    // nodes. An object that arrives with an index keeps it, and its passes are picked as forward
    // ones.
    if (object.subShaderIndex == -1)
    {
        const int32_t forward = runtime->m_PathSubShader[Tintrix::kRenderPathForward];
        int32_t chosen = forward;
        if (settings.vertexLitPath || forward < 0)
        {
            chosen = runtime->m_PathSubShader[lightmapped ? Tintrix::kRenderPathVertexLightmapped : Tintrix::kRenderPathVertex];
            vertexLit = true;
        }
        if (chosen < 0)
            return;
        object.subShaderIndex = static_cast<int16_t>(chosen);
    }
    // This covers an index that came with the object as well as one chosen above.
    if (object.subShaderIndex < 0 || object.subShaderIndex >= runtime->GetSubShaderCount())
        return;
    const Tintrix::SubShader& subShader = runtime->GetSubShader(object.subShaderIndex);

    NodeLightSettings lightSettings;
    // The flags tell the set-up how the node is lit. The missing additive pass matters because
    // pixel lights beyond the main one would have no pass to draw them.
    lightSettings.flags = (lightmapped ? kNodeLightmapped : 0u) | (vertexLit ? kNodeVertexLit : 0u) | (static_cast<uint32_t>(lightingMode & 7) << kNodeProbeModeShift)
        | (subShader.m_HasForwardAddPass ? 0u : kNodeNoAdditivePass);
    lightSettings.pixelLightLimit = settings.vertexLitPath ? 0 : settings.pixelLightCount;
    lightSettings.layer = static_cast<int32_t>(node.layer & 31u);
    lightSettings.bounds = &node.worldAABB;
    lightSettings.ambient = &loop.m_Lighting.ambientProbe;
    // Probe-lit nodes take the probes blended at their position, from the cell they were found in,
    // unless their proxy volume lights them alone.
    const dynamic_array<LightProbeProxyVolumeFrameData>* volumes = loop.m_Scene != nullptr ? &loop.m_Scene->proxyVolumes : nullptr;
    const bool ownSH = NodeTakesOwnProbeSH(node, volumes != nullptr ? volumes->data() : nullptr, volumes != nullptr ? static_cast<uint32_t>(volumes->size()) : 0u);
    SphericalHarmonicsL2 probes;
    if (ownSH && lightingMode >= kProbeSourceBaked && lightingMode <= kProbeSourceBakedAndRealtime)
    {
        InterpolateProbeSH(loop.m_Lighting, node.lightProbeSample, lightingMode, probes);
        lightSettings.lightProbes = &probes;
    }
    lightSettings.sheet = (node.sheetFlags & RenderNode::kSheetPerSubMesh) == 0 ? node.sheet : nullptr;
    // A node in a proxy volume keeps a constant fade of 1 and skips the distance term, even when
    // the shadow mask fades.
    if (node.lightProbeProxyVolumeIndex != 0xFFFF)
        lightSettings.shadowFade = 1.0f;
    else if (settings.shadowmaskFade)
    {
        // A scaled distance of 0 or less gives a fade of 1, 0.25 gives 0.75, and 1 or more gives
        // 0.
        const float distance = Magnitude(node.worldAABB.m_Center - settings.cameraPosition);
        lightSettings.shadowFade = 1.0f - std::clamp(distance * loop.m_ShadowFade[0] + loop.m_ShadowFade[1], 0.0f, 1.0f);
    }

    int32_t lightCount = 0;
    const NodeLightEntry* lights = nullptr;
    bool dropOffscreen = false;
    // Without a scene the reference still needs something to bind to, so an empty light list
    // stands in, shared by later calls.
    static const CulledLights s_NoLights;
    const CulledLights& culled = loop.m_Scene != nullptr ? loop.m_Scene->lights : s_NoLights;
    if (loop.m_Scene != nullptr)
    {
        lights = loop.m_Scene->perNodeLists.GetNodeLights(object.nodeIndex, lightCount);
        dropOffscreen = loop.m_Scene->perNodeLists.HasFadedLights(object.nodeIndex);
    }
    // The set-up is kept as a byte offset because appending the next one may move the buffer. The
    // reference taken below is used just until this object is done.
    const size_t offset = BuildNodeLightSetup(lights, lightCount, dropOffscreen, culled, lightSettings, loop.m_LightSetups);
    loop.m_LightSetupOffsets[objectIndex] = static_cast<uint32_t>(offset);
    NodeLightSetup& lightSetup = *reinterpret_cast<NodeLightSetup*>(loop.m_LightSetups.data() + offset);
    // A node that does not take its own probes gets the default constants, the same ones DrawJob
    // uses for passes other than the forward base pass.
    if (!ownSH)
        GetSHConstantsFromPropertySheet(lightSetup.sh, nullptr);
    const int32_t pixelLights = lightSetup.pixelLightCount;
    // Has to happen during the walk: it grows the receiver bounds that BeginSetups starts from
    // once the last object has been added.
    const bool receivesShadows = loop.m_Shadows.AddReceiver(node, lightSetup.mainLight, lightSetup.GetLights(), lightSetup.pixelLightCount);

    const size_t firstEntry = loop.m_DrawEntries.size();
    for (int32_t passIndex = 0; passIndex < subShader.GetPassCount(); ++passIndex)
    {
        const Tintrix::Pass& pass = *subShader.GetPass(passIndex);
        if (!IsPassDrawn(pass, vertexLit, lightmapped, pixelLights, settings.softVegetation, *material))
            continue;
        uint32_t flags = static_cast<uint32_t>(passIndex) | (static_cast<uint32_t>(pass.m_LightMode) << kForwardLightModeShift);
        // The entry flag marks this draw, while the loop flag makes ScheduleJobs keep the whole
        // list in one job.
        if (pass.m_Kind == Tintrix::kPassKindGrab && Tintrix::PrepareGrabPass(loop.m_GrabPasses, pass, loop.m_Context->m_Camera))
        {
            flags |= kForwardGrabPass;
            loop.m_Flags |= ForwardShaderRenderLoop::kHasGrabPass;
        }
        loop.m_DrawEntries.push_back(ForwardDrawEntry { &pass, objectIndex, flags });
    }
    // An object without a drawn pass leaves its record uninitialized. DrawJob reaches a record
    // through a draw entry, so it does not read such a record.
    const size_t drawn = loop.m_DrawEntries.size() - firstEntry;
    if (drawn == 0)
        return;
    const bool mirrored = (node.transformFlags & kOddNegativeScale) != 0;
    ForwardNodeRecord& record = loop.m_NodeRecords[objectIndex];
    record.material = material;
    record.shader = object.shader;
    record.nodeIndex = object.nodeIndex;
    record.lightSetupOffset = static_cast<uint32_t>(offset);
    // Sub-shader 2 on a mirrored node without fade or shadows gives 0x8002. The index is a
    // non-negative 16-bit signed value here, so 15 bits hold it.
    record.stateWord = (static_cast<uint32_t>(object.subShaderIndex) & 0x7FFFu) | (mirrored ? kStateMirrored : 0u) | (node.lodFade > 0.0f ? kStateLODFade : 0u)
        | (receivesShadows ? kStateReceivesShadows : 0u);
    record.customPropertiesHash = node.customPropertiesHash;
    record.capabilityFlags = node.capabilityFlags;
    record.lodFade = node.lodFade;
    record.renderQueue = object.renderQueue;
    record.subMeshIndex = object.subMeshIndex;
    record.lightmapIndex = node.lightmapIndex;
    record.lightmapIndexDynamic = node.lightmapIndexDynamic;
    // First means the first pass drawn, not pass 0: if pass 0 is skipped and passes 1 and 2 are
    // drawn, the entry of pass 1 gets this flag and both get the multi-pass flag.
    loop.m_DrawEntries[firstEntry].passFlags |= kForwardFirstPass;
    if (drawn > 1)
    {
        for (size_t i = firstEntry; i < loop.m_DrawEntries.size(); ++i)
            loop.m_DrawEntries[i].passFlags |= kForwardMultiPass;
    }
}

// The camera's pixel rectangle, rounded as the camera rounds its viewport.
RectInt CameraPixelRect(const RenderLoopContext& context)
{
    return RectfToRectInt(Rectf(context.m_CameraRect[0], context.m_CameraRect[1], context.m_CameraRect[2], context.m_CameraRect[3]));
}

// The node whose reflection probes were last handed to the tracker: its later passes reuse them.
struct AppliedReflectionProbes
{
    bool valid = false;
    uint32_t nodeIndex = 0;
};

// Hands the node's reflection probes to the tracker, which applies them when they differ from
// the last applied. A loop without a shared scene has no probe data and leaves the probe
// constants alone.
void ApplyNodeReflectionProbes(const ForwardShaderRenderLoop& loop, uint32_t nodeIndex, const RenderNode& node, ReflectionProbeTracker& tracker,
    AppliedReflectionProbes& applied)
{
    // Just the last node is remembered, which serves passes that follow each other. A node that
    // comes back after another one is computed again.
    if (loop.m_Scene == nullptr || (applied.valid && applied.nodeIndex == nodeIndex))
        return;
    const SharedRendererScene& scene = *loop.m_Scene;
    ReflectionProbeNodeData record {};
    ComputeReflectionProbeNodeData(scene.probes.data(), scene.probeData.defaultData, node, scene.perNodeLists, nodeIndex, record);
    applied = AppliedReflectionProbes { true, nodeIndex };
    tracker.Update(record);
}

// What the last applied draw was set up with; the next entry that matches skips the set-up.
struct AppliedDrawState
{
    // False until a pass is applied and again after additive draws; the pointers below are not
    // read while it is false.
    bool valid = false;
    uint32_t stateWord = 0;
    const SharedMaterialData* material = nullptr;
    const Tintrix::Pass* pass = nullptr;
    // Points into the loop's m_LightSetups, which no longer changes once the draw jobs run.
    const NodeLightSetup* setup = nullptr;
    uint32_t customPropertiesHash = 0;
    uint32_t lightmaps = 0;  // static index | real-time index << 16: their keywords and textures go with the pass
};
}

ForwardShaderRenderLoop::ForwardShaderRenderLoop(MemLabelId label)
    : GfxDeviceAsyncCommand::Arg(label)
    , m_Objects(label)
    , m_LightSetupOffsets(label)
    , m_LightSetups(label)
    , m_DrawEntries(label)
    , m_NodeRecords(label)
    , m_GrabPasses(label)
{
}

// Gives back the references taken by DoForwardShaderRenderLoop. The lightmap data has one of its
// own even when it came from the scene, so the two are released separately.
ForwardShaderRenderLoop::~ForwardShaderRenderLoop()
{
    if (m_LightmapData != nullptr)
        m_LightmapData->Release();
    if (m_Scene != nullptr)
        m_Scene->Release();
    if (m_Context != nullptr)
        m_Context->Release();
}

const NodeLightSetup& ForwardShaderRenderLoop::GetLightSetup(uint32_t objectIndex) const
{
    // The object must have a set-up, since kNoLightSetup is not checked here. The reference lasts
    // until m_LightSetups grows.
    return *reinterpret_cast<const NodeLightSetup*>(m_LightSetups.data() + m_LightSetupOffsets[objectIndex]);
}

// Reorders the entries in place without changing their number. Opaque entries go through flattened
// keys, while transparent ones are compared through their objects and nodes and ignore
// distanceSort.
void SortForwardDrawEntries(dynamic_array<ForwardDrawEntry>& entries, const dynamic_array<ObjectListEntry>& objects, const RenderNodeQueue& queue, bool opaque,
    bool distanceSort)
{
    const ForwardSortContext sort { objects.data(), queue.nodes, distanceSort };
    if (opaque)
        SortOpaqueDrawEntries(entries, sort);
    else
        std::sort(entries.begin(), entries.end(), [&sort](const ForwardDrawEntry& a, const ForwardDrawEntry& b) { return TransparentBefore(sort, a, b); });
}

void DoForwardShaderRenderLoop(RenderLoopContext& context, dynamic_array<ObjectListEntry>& objects, CullResults& cullResults, bool opaque,
    bool deferredLeftover, bool clearFirst, uint32_t restoreFlags)
{
    // Tested before anything is allocated or retained, so there is nothing to undo.
    if (context.m_NodeQueue == nullptr)
        return;
    const QualitySetting& quality = GetCurrentQualityLevel();
    ForwardShaderRenderLoop* loop = NewObjectWithLabel<ForwardShaderRenderLoop>(kMemTempJobAlloc, kMemTempJobAlloc);
    // This reference lasts until the loop's destructor, because the jobs read the node queue and
    // the camera values through the context.
    context.Retain();
    loop->m_Context = &context;
    loop->m_Objects = objects;
    // Left uninitialized because the walk writes an offset for each object, if only the marker for
    // no set-up.
    loop->m_LightSetupOffsets.resize_uninitialized(objects.size());
    loop->m_LightSetups.reserve(objects.size() * sizeof(NodeLightSetup));
    loop->m_DrawEntries.reserve(objects.size());
    loop->m_NodeRecords.resize_uninitialized(objects.size());
    loop->m_ShadowProjection = quality.shadowProjection;

    SharedRendererScene* scene = cullResults.sharedScene;
    LightmapSettings* lightmapSettings = GetLightmapSettings();
    if (scene != nullptr)
    {
        scene->Retain();
        loop->m_Scene = scene;
        loop->m_Lighting = scene->lighting;
        if (scene->lightmapData != nullptr)
        {
            scene->lightmapData->Retain();
            loop->m_LightmapData = scene->lightmapData;
        }
        // The light and reflection-probe set-ups read the per-node lists.
        CompleteJobFence(scene->perNodeLists.lightFence);
        CompleteJobFence(scene->perNodeLists.probeFence);
    }
    else
    {
        // Without a shared scene the lighting comes from the current settings. The reference from
        // AcquireSharedData is the one that the destructor releases.
        loop->m_Lighting.Init(lightmapSettings, GetRenderSettings());
        if (lightmapSettings != nullptr)
            loop->m_LightmapData = lightmapSettings->AcquireSharedData();
    }

    // Transparent objects neither receive shadows nor have maps drawn for them.
    loop->m_Shadows.Begin(opaque && cullResults.parameters.renderingPath != 0, cullResults.shadowCullInfo);
    if (loop->m_Shadows.IsActive())
        loop->m_Flags |= ForwardShaderRenderLoop::kShadows;
    ObjectWalkSettings settings;
    settings.vertexLitPath = cullResults.parameters.renderingPath == 0;
    settings.pixelLightCount = quality.pixelLightCount;
    settings.softVegetation = quality.softVegetation;
    settings.shadowmaskFade = lightmapSettings != nullptr && lightmapSettings->m_UseShadowmask && quality.shadowmaskMode == 1;
    settings.realtimeGI = scene != nullptr ? scene->realtimeGI : 0;
    settings.cameraPosition = context.m_CameraPosition;
    for (uint32_t object = 0; object < loop->m_Objects.size(); ++object)
        AddObjectPasses(*loop, object, settings);
    // Follows the whole walk because a light's receivers may grow with any object up to the last.
    loop->m_Shadows.BeginSetups(cullResults, context.m_ShadowMapCache);

    loop->m_SortOpaque = opaque ? 1 : 0;
    // Mode 1 turns the distance buckets on. Mode 0 does so on GPUs without hidden surface removal,
    // where drawing near objects first saves shading the ones they cover. Any other mode leaves
    // them off.
    loop->m_DistanceSort = context.m_OpaqueSortMode == 1 || (context.m_OpaqueSortMode == 0 && !GetGraphicsCaps().hasHiddenSurfaceRemovalGPU) ? 1 : 0;
    JobFence sortFence;
    // From here until the fence completes, the order of the entries belongs to the job. This
    // thread may still read their number, but not the entries.
    ScheduleJob(sortFence, SortJob, loop);

    ForwardShaderRenderLoop::RenderObjects(*loop, sortFence, deferredLeftover, clearFirst, opaque, restoreFlags);
    // ScheduleJobs returns early on an empty list and then passes the fence to nobody, so this
    // wait is what keeps the loop from being released under the sort.
    CompleteJobFence(sortFence);
    loop->Release();
}

void ForwardShaderRenderLoop::RenderObjects(ForwardShaderRenderLoop& loop, const JobFence& sortFence, bool deferredLeftover, bool clearFirst, bool opaque,
    uint32_t restoreFlags)
{
    (void)restoreFlags;
    GfxDevice& device = GetGfxDevice();
    if (RenderSettings* renderSettings = GetRenderSettings())
        renderSettings->SetupAmbient();
    device.SetViewMatrix(loop.m_Context->m_WorldToCamera);

    ShaderPassContext passContext;
    // The pass context starts from the global keywords and properties. What is set from here on
    // stays in this copy, which is then copied into each job's scratch.
    if (const ShaderPassContext* global = GetGlobalShaderPassContext())
        passContext.CopyFrom(*global);
    // The lightmapped passes decode their lightmaps with these; the global sheet holds zeros.
    const LightmapSettings* lightmaps = GetLightmapSettings();
    SetLightmapDecodeValues(lightmaps != nullptr ? lightmaps->GetLightmapDecodeValues() : Vector4f(1, 1, 0, 0),
        LightmapSettings::GetRealtimeLightmapDecodeValues(), passContext.properties);
    Camera* camera = loop.m_Context->m_Camera;
    if (camera != nullptr && loop.m_Shadows.IsActive())
    {
        bool drawn = false;
        {
            // The inner block ends this object's life before the camera's target and viewport are
            // applied again.
            DeviceMatricesState matrices(device);
            drawn = loop.m_Shadows.DrawMaps(*camera, loop.m_Context->m_ShadowMapCache, passContext);
        }
        // Back to the camera's own target and viewport, rounded as the camera rounds them.
        if (drawn)
            camera->ApplyRenderTargetAndViewport();
    }
    // The target is cleared here, after any shadow maps, so they do not overwrite it.
    if (clearFirst && camera != nullptr)
        camera->Clear(false);
    // Fired after the shadow maps and the clear, so that the clear does not wipe what the event
    // draws.
    if (camera != nullptr)
        camera->FireCameraEvent(opaque ? kCameraEventBeforeForwardOpaque : kCameraEventBeforeForwardAlpha, passContext, loop.m_Context->m_CommandBufferQueue);

    const BuildSettings* build = GetBuildSettings();
    // Missing build settings count as dynamic batching enabled, while objects left over from the
    // deferred path go without it.
    const bool dynamicBatching = (build == nullptr || build->enableDynamicBatching) && !deferredLeftover;
    // Replaces these two bits and keeps the shadow and grab pass bits set during the walk. It has
    // to precede ScheduleJobs, since DrawJob reads the flags on its own thread.
    loop.m_Flags = static_cast<uint8_t>((loop.m_Flags & ~(kDynamicBatching | kInstancing)) | (dynamicBatching ? kDynamicBatching : 0)
        | (loop.m_Context->m_CameraType != 4 ? kInstancing : 0));

    const RenderSettings* renderSettings = GetRenderSettings();
    // Resolved once on this thread, so that the jobs read plain bind data instead of the settings
    // objects.
    TextureBindInfo::Fill(loop.m_SpotCookie, renderSettings != nullptr ? renderSettings->GetSpotCookie() : nullptr, false);
    TextureBindInfo::Fill(loop.m_AttenuationTexture, GetAttenuationTexture(), false);

    const QualitySetting& quality = GetCurrentQualityLevel();
    // Mode 0 becomes the mixing flag of SetShadowMaskKeywords, while mode 1 of the same quality
    // field was used in the walk for the distance fade.
    ScheduleJobs(loop, sortFence, opaque, quality.shadowmaskMode == 0, passContext);
    device.SetViewMatrix(loop.m_Context->m_WorldToCamera);
    if (camera != nullptr)
        camera->FireCameraEvent(opaque ? kCameraEventAfterForwardOpaque : kCameraEventAfterForwardAlpha, passContext, loop.m_Context->m_CommandBufferQueue);
}

void ForwardShaderRenderLoop::ScheduleJobs(ForwardShaderRenderLoop& loop, const JobFence& fence, bool opaque, bool shadowmaskMode, const ShaderPassContext& passContext)
{
    // The sort may still be running, but it moves entries without resizing the list, so the count
    // is already final.
    const uint32_t count = static_cast<uint32_t>(loop.m_DrawEntries.size());
    if (count == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    const uint32_t jobs = static_cast<uint32_t>(std::max<int32_t>(1, device.GetMaxRenderJobCount(count)));
    // The + 1 keeps the number of ranges within the job count: 1000 entries for 4 jobs give 251
    // per job, in ranges starting at 0, 251, 502 and 753, the last with 247 entries. With 100
    // entries the minimum of 128 wins and a single job draws them.
    uint32_t perJob = std::max<uint32_t>(kMinEntriesPerRenderJob, count / jobs + 1);
    // One grab pass is enough to put the whole list into one job, so that its entries are drawn
    // strictly in sequence.
    if ((loop.m_Flags & kHasGrabPass) != 0)
        perJob = count;
    const uint32_t scratchCount = (count + perJob - 1) / perJob;

    dynamic_array<GfxDeviceAsyncCommand::ArgScratch*> scratches(kMemTempAlloc);
    scratches.resize_uninitialized(scratchCount);
    const RectInt viewport = device.GetViewport();
    for (uint32_t job = 0; job < scratchCount; ++job)
    {
        ForwardShaderRenderLoopScratch* scratch = NewObjectWithLabel<ForwardShaderRenderLoopScratch>(kMemTempJobAlloc, kMemTempJobAlloc, *loop.m_Context);
        scratch->passContext.CopyFrom(passContext);
        scratch->start = job * perJob;
        scratch->end = std::min(count, scratch->start + perJob);
        // The two queue ranges meet: the value that ends the opaque one starts the transparent
        // one.
        scratch->firstQueue = opaque ? 0 : kLastOpaqueRenderQueue + 1;
        scratch->lastQueue = opaque ? kLastOpaqueRenderQueue + 1 : 5000;
        scratch->shadowmaskMode = shadowmaskMode;
        scratch->targetWidth = viewport.width;
        scratch->targetHeight = viewport.height;
        scratch->lastJob = job + 1 == scratchCount;
        scratches[job] = scratch;
    }
    // The fence goes along because DrawJob relies on sorted entries from its first read.
    device.ExecuteAsync(static_cast<int32_t>(scratchCount), DrawJob, scratches.data(), &loop, fence);
    for (GfxDeviceAsyncCommand::ArgScratch* scratch : scratches)
        scratch->Release();
}

// Draws the entries from start up to end. An entry first updates the per-node trackers and then
// joins the current batch, draws once per pixel light, or sets up its lights and keywords and
// applies its pass. Nothing applied carries over from another job, so each range begins without a
// pass to reuse. The loop is const here because several jobs read it at once.
void ForwardShaderRenderLoop::DrawJob(GfxDeviceAsyncCommand::ArgScratch* jobScratch, const GfxDeviceAsyncCommand::Arg* arg)
{
    ForwardShaderRenderLoopScratch& scratch = static_cast<ForwardShaderRenderLoopScratch&>(*jobScratch);
    const ForwardShaderRenderLoop& loop = static_cast<const ForwardShaderRenderLoop&>(*arg);
    const RenderLoopContext& context = *loop.m_Context;
    const RenderNodeQueue& queue = *context.m_NodeQueue;
    GfxDevice& device = scratch.JobDevice();
    ShaderPassContext& passContext = scratch.passContext;
    ShaderKeywordSet& keywords = passContext.keywords;
    ShaderPropertySheet& sheet = passContext.properties;
    const ForwardBuiltins& builtins = Builtins();

    RenderNodeBatcher batcher(&scratch, queue, (loop.m_Flags & kDynamicBatching) != 0, (loop.m_Flags & kInstancing) != 0, false);
    // The trackers are fed for entries that reuse a pass too, because their values can differ
    // between nodes that share one.
    SHTracker shTracker(batcher, passContext);
    LightmapSTTracker lightmapST(batcher);
    LODFadeTracker lodFade(batcher, passContext);
    MainLightColorTracker mainLightColor(batcher);
    ReflectionProbeTracker reflectionProbes(batcher, device);
    // Proxy volumes only light scenes with light probes.
    std::optional<ProbeVolumeTracker> probeVolumes;
    EmplaceProbeVolumeTracker(probeVolumes, batcher, device, loop.m_Lighting.probeFlags, loop.m_Scene);
    Vector4f neutralSH[SphericalHarmonicsL2::kShaderConstantCount];
    GetSHConstantsFromPropertySheet(neutralSH, nullptr);
    // Saved because additive lights narrow the scissor to their part of the screen. It is put back
    // after each such draw and once more at the end.
    const bool hadScissor = device.IsScissorEnabled();
    const RectInt scissor = device.GetScissorRect();
    const RectInt cameraRect = CameraPixelRect(context);

    AppliedDrawState applied;
    AppliedReflectionProbes appliedProbes;
    int32_t lastQueue = INT_MIN;
    for (uint32_t index = scratch.start; index < scratch.end; ++index)
    {
        // Sorted entries visit records, nodes, light set-ups and mesh records out of memory
        // order, each found through the one before: the record of the entry kPrefetchAhead on is
        // fetched first, what the draw reads of its node and set-up at half that distance, once
        // the record has arrived, and the node's mesh record at a quarter. Written inline: the
        // compiler dropped the call to a helper holding only the prefetches.
        if (index + kPrefetchAhead < scratch.end)
            __builtin_prefetch(&loop.m_NodeRecords[loop.m_DrawEntries[index + kPrefetchAhead].objectIndex]);
        if (index + kPrefetchAhead / 2 < scratch.end)
        {
            const ForwardNodeRecord& ahead = loop.m_NodeRecords[loop.m_DrawEntries[index + kPrefetchAhead / 2].objectIndex];
            const RenderNode& aheadNode = queue.nodes[ahead.nodeIndex];
            __builtin_prefetch(&aheadNode.worldMatrix);
            __builtin_prefetch(&aheadNode.transformFlags);
            __builtin_prefetch(&aheadNode.lightmapIndex);
            __builtin_prefetch(&aheadNode.meshData);
            __builtin_prefetch(&aheadNode.capabilityFlags);
            const uint8_t* aheadSetup = loop.m_LightSetups.data() + ahead.lightSetupOffset;
            // A set-up can span several 64-byte steps: one of 200 bytes would be fetched at
            // offsets 0, 64, 128 and 192.
            for (size_t offset = 0; offset < sizeof(NodeLightSetup); offset += 64)
                __builtin_prefetch(aheadSetup + offset);
        }
        if (index + kPrefetchAhead / 4 < scratch.end)
            __builtin_prefetch(queue.nodes[loop.m_NodeRecords[loop.m_DrawEntries[index + kPrefetchAhead / 4].objectIndex].nodeIndex].meshData);
        const ForwardDrawEntry& draw = loop.m_DrawEntries[index];
        const ForwardNodeRecord& record = loop.m_NodeRecords[draw.objectIndex];
        const RenderNode& node = queue.nodes[record.nodeIndex];
        const SharedMaterialData& material = *record.material;
        const NodeLightSetup& setup = *reinterpret_cast<const NodeLightSetup*>(loop.m_LightSetups.data() + record.lightSetupOffset);
        const int32_t lightMode = LightModeOf(draw);

        // A batch must not run on into a higher queue. lastQueue starts at INT_MIN, so the first
        // entry passes this test as well.
        if (record.renderQueue > lastQueue)
        {
            batcher.Flush();
            lastQueue = record.renderQueue;
        }
        const uint32_t stateWord = record.stateWord;
        const bool mirrored = (stateWord & kStateMirrored) != 0;
        const bool additive = lightMode == kShaderLightModeForwardAdd;
        const uint32_t lightmaps = record.lightmapIndex | (static_cast<uint32_t>(record.lightmapIndexDynamic) << 16);
        // Reuse needs the same pass, material, state word, custom properties, lightmaps and lights
        // as the last applied pass. Additive entries are excluded because they change the light
        // constants for each of their draws. The cheap comparisons come first and the walk over
        // the lights last.
        const bool reuse = !additive && applied.valid && applied.stateWord == stateWord && applied.material == &material && applied.pass == draw.pass
            && applied.customPropertiesHash == record.customPropertiesHash && applied.lightmaps == lightmaps && SameLightSetup(*applied.setup, setup);
        if (!reuse)
        {
            // Entries still waiting were added under the old keywords and transform sign, so they
            // have to be drawn before either changes.
            batcher.Flush();
            if ((stateWord & kStateLODFade) != 0)
                keywords.Enable(kShaderKeywordLODFadeCrossfade);
            else
                keywords.Disable(kShaderKeywordLODFadeCrossfade);
            // Mirroring reverses the winding of a node's triangles, so the sign has to be right
            // for face culling.
            SetWorldTransformSign(device, mirrored);
        }

        lightmapST.Update(node);
        if (lightMode == kShaderLightModeVertexLM)
        {
            // Scale goes on the diagonal and offset into the last column: with a lightmapST of
            // (0.5, 0.5, 0.25, 0), a u of 0.2 becomes 0.35. Static-batched nodes and nodes without
            // a lightmap keep the identity.
            Matrix4x4f lightmapMatrix = Matrix4x4f::identity;
            if (node.lightmapIndex < kFirstNoLightmapIndex && node.subMeshCount == 0)
            {
                lightmapMatrix.Get(0, 0) = node.lightmapST.x;
                lightmapMatrix.Get(1, 1) = node.lightmapST.y;
                lightmapMatrix.Get(0, 3) = node.lightmapST.z;
                lightmapMatrix.Get(1, 3) = node.lightmapST.w;
            }
            // The matrix is set straight on the device, so waiting entries have to be drawn first
            // or they would pick up this node's matrix. This happens for reused passes too, so
            // each entry of this mode starts a new batch.
            batcher.Flush();
            device.SetBuiltinMatrix(builtins.lightmapMatrix, lightmapMatrix);
        }
        lodFade.Update(record.lodFade);
        // The base pass takes the node's own spherical harmonics and main light colour. Other
        // modes get the neutral constants, so nothing from a base pass remains in them.
        if (lightMode == kShaderLightModeForwardBase)
        {
            shTracker.Update(setup.sh, true);
            mainLightColor.Update(setup);
        }
        else
            shTracker.Update(neutralSH, false);
        // 0xFFFF marks a node without a proxy volume and is passed on as -1.
        if (probeVolumes)
            probeVolumes->Update(node.lightProbeProxyVolumeIndex == 0xFFFF ? -1 : static_cast<int32_t>(node.lightProbeProxyVolumeIndex), setup.probeMode);
        ApplyNodeReflectionProbes(loop, record.nodeIndex, node, reflectionProbes, appliedProbes);

        if (reuse)
        {
            // The pass, lights and keywords from the last full set-up still hold, and the trackers
            // above have already taken this node's own values.
            batcher.Add(BatchDrawEntry { record.nodeIndex, record.subMeshIndex });
            continue;
        }

        if (additive)
        {
            // One draw per extra pixel light, each in its own batch.
            const CulledLightRecord* const* pixelLights = setup.GetLights();
            for (int32_t lightIndex = 0; lightIndex < setup.pixelLightCount; ++lightIndex)
            {
                const CulledLightRecord& light = *pixelLights[lightIndex];
                // The fade applies to the last pixel light alone: three lights with a last fade of
                // 0.4 draw at 1, 1 and 0.4.
                const float fade = lightIndex == setup.pixelLightCount - 1 ? setup.lastPixelLightFade : 1.0f;
                SetupForwardAddLight(light, keywords, sheet, loop.m_SpotCookie, loop.m_AttenuationTexture, fade);
                PushLightBuiltins(sheet, device);
                SetShadowMaskKeywords(scratch.shadowmaskMode, &light, loop.m_LightmapData, record.lightmapIndex, keywords);
                const bool directional = light.type == kLightDirectional;
                // A directional light reaches the whole screen, so there is no smaller area to
                // limit its draw to.
                if (!directional)
                    SetLightScissor(light.screenRects, light.stereo != 0, cameraRect, true, device);
                // The choice is made per node and per light: a receiving node still draws
                // unshadowed for a light without a map, because SetupLightShadows then turns the
                // shadow keywords off.
                if ((stateWord & kStateReceivesShadows) != 0)
                    loop.m_Shadows.SetupLightShadows(&light, device, passContext);
                else
                    ClearShadowKeywords(passContext);
                batcher.DrawNow(passContext, material, record.shader, *draw.pass, record.nodeIndex, record.subMeshIndex);
                if (!directional)
                    RestoreScissor(hadScissor, scissor, device);
            }
            // The constants and keywords of the last additive light are still set, so the next
            // entry must not take them for an earlier pass and has to run its own set-up.
            applied.valid = false;
            continue;
        }

        switch (lightMode)
        {
            case kShaderLightModeVertex:
            case kShaderLightModeVertexLM:
                device.SetWorldMatrix(Matrix4x4f::identity);
                SetupVertexLitLights(setup, keywords, sheet, context.m_WorldToCamera);
                break;
            case kShaderLightModeForwardBase:
                SetupForwardBaseLight(setup, keywords, sheet, loop.m_SpotCookie, loop.m_AttenuationTexture);
                if ((stateWord & kStateReceivesShadows) != 0)
                    loop.m_Shadows.SetupLightShadows(setup.mainLight, device, passContext);
                else
                    ClearShadowKeywords(passContext);
                SetShadowMaskKeywords(scratch.shadowmaskMode, setup.mainLight, loop.m_LightmapData, record.lightmapIndex, keywords);
                break;
            default:
                // Modes without lights of their own get zero vertex lights, so that lights from
                // the previous entry do not carry over.
                SetVertexLightConstants(0, nullptr, nullptr, keywords, sheet, context.m_WorldToCamera);
                break;
        }
        // Pushes what the switch wrote into the sheet, so it has to come after the switch and
        // before the pass is applied.
        PushLightBuiltins(sheet, device);
        if (loop.m_LightmapData != nullptr)
            SetupNodeLightmaps(*loop.m_LightmapData, record.lightmapIndex, record.lightmapIndexDynamic, keywords);
        // Comes after the keyword changes above, because the pass is applied with the keywords and
        // properties that passContext holds at this point.
        batcher.ApplyPass(passContext, material, record.shader, *draw.pass, record.capabilityFlags, (draw.passFlags & kForwardMultiPass) != 0, &loop.m_GrabPasses);
        applied = AppliedDrawState { true, stateWord, &material, draw.pass, &setup, record.customPropertiesHash, lightmaps };
        batcher.Add(BatchDrawEntry { record.nodeIndex, record.subMeshIndex });
    }
    // No later entry follows to push out the last batch, so it is drawn here, before the scissor
    // is put back.
    batcher.Flush();
    RestoreScissor(hadScissor, scissor, device);
}

// Writes the fade straight to the device without regard to waiting batches, whereas LODFadeTracker
// goes through its batcher and skips values that make no difference. A fade of 0 or below turns
// the keyword off.
void SetLODCrossFade(GfxDevice& device, ShaderPassContext& context, float fade)
{
    device.SetBuiltinVector(Builtins().lodFade, LODFadeValue(fade));
    if (fade > 0.0f)
        context.keywords.Enable(kShaderKeywordLODFadeCrossfade);
    else
        context.keywords.Disable(kShaderKeywordLODFadeCrossfade);
}

LODFadeTracker::LODFadeTracker(RenderNodeBatcher& batcher, ShaderPassContext& context)
    : m_Batcher(batcher), m_Context(context)
{
    // Starts from no fade, so that a value left on the device by earlier drawing does not reach
    // the first entries.
    GetGfxDevice().SetBuiltinVector(Builtins().lodFade, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
}

void LODFadeTracker::Update(float fade)
{
    // A change of sign, or to or from 0, always counts. Within positive fades just the step of a
    // sixteenth counts: 0.30 to 0.31 stays in step 4 and keeps the batch going, while 0.30 to 0.32
    // reaches step 5. Negative fades are compared by value instead.
    const bool negative = fade < 0.0f;
    bool changed = negative != (m_Last < 0.0f) || (fade > 0.0f) != (m_Last > 0.0f);
    if (!changed && negative)
        changed = std::fabs(fade - m_Last) > 1e-6f;
    else if (!changed)
        changed = LODFadeValue(fade).y != LODFadeValue(m_Last).y;
    if (!changed)
        return;
    const Vector4f value = LODFadeValue(fade);
    // Handed to the batcher rather than set on the device, because the batcher may still hold
    // entries added under the old value.
    m_Batcher.PushBuiltinVectors(Builtins().lodFade, &value, 1);
    if (fade > 0.0f)
        m_Context.keywords.Enable(kShaderKeywordLODFadeCrossfade);
    else
        m_Context.keywords.Disable(kShaderKeywordLODFadeCrossfade);
    // Kept at the value last sent, not the value last seen, so small changes add up until they
    // cross the threshold instead of being lost one by one.
    m_Last = fade;
}

// Sets the mask channel, the mask texture and two keywords for one light on one node. The texture
// and the channel go straight to the device, so the caller draws waiting entries beforehand.
void SetShadowMaskKeywords(bool mixing, const CulledLightRecord* light, const SharedLightmapSettingsData* lightmapData, uint32_t nodeLightmapIndex,
    ShaderKeywordSet& keywords)
{
    // Without a light just the shadow mask keyword is turned off. The channel, the texture and the
    // mixing keyword stay as the last call left them.
    if (light == nullptr)
    {
        keywords.Disable(kShaderKeywordShadowsShadowmask);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    const ForwardBuiltins& builtins = Builtins();
    const int32_t channel = light->occlusionMaskChannel;
    Vector4f selector(1.0f, 0.0f, 0.0f, 0.0f);
    // Channel 2 gives (0, 0, 1, 0). A channel outside 0 to 3, such as -1 for none, keeps the
    // default of the first channel.
    if (channel >= 0 && channel < 4)
    {
        selector = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        (&selector.x)[channel] = 1.0f;
    }
    device.SetBuiltinVector(builtins.occlusionMaskSelector, selector);

    int32_t bakeType = light->lightmapBakeType;
    int32_t mixedMode = light->mixedLightingMode;
    // The culled record supplies the starting values, and the light itself, where there is one,
    // has the last word on them.
    if (light->light != nullptr)
        light->light->GetEffectiveBakeType(bakeType, mixedMode);
    const bool shadowmaskLight = bakeType == kLightBakeMixed && mixedMode == 2;
    bool shadowMixing = mixing;
    // A shadow mask light follows the caller's flag. For other lights the flag is ignored and the
    // light decides: baked lights, area lights and mixed lights of mode 1 turn mixing on, while a
    // realtime light that is not an area light turns it off.
    if (!shadowmaskLight)
        shadowMixing = bakeType == kLightBakeBaked || light->type == kLightArea || (bakeType == kLightBakeMixed && mixedMode == 1);
    if (shadowMixing)
        keywords.Enable(kShaderKeywordLightmapShadowMixing);
    else
        keywords.Disable(kShaderKeywordLightmapShadowMixing);

    // Just 0xFFFF rules the mask out here. A node with 0xFFFE still counts, normally fails the
    // range check below and so draws with the white texture and the keyword on.
    const bool useShadowMask = nodeLightmapIndex != 0xFFFF && shadowmaskLight;
    TextureID mask;
    if (useShadowMask && lightmapData != nullptr && nodeLightmapIndex < lightmapData->m_LightmapTextures.size())
        mask = lightmapData->m_LightmapTextures[nodeLightmapIndex].shadowMask;
    // White reads as 1 in whichever channel is selected, so a node without a mask of its own comes
    // out as unoccluded, and no mask from an earlier draw stays bound.
    if (mask.m_ID == 0)
    {
        if (const Texture2D* white = GetWhiteTexture())
            mask = white->GetTextureID();
    }
    SetBuiltinTextureProperty(device, builtins.shadowMask, static_cast<int32_t>(mask.m_ID), kTextureDimension2D);
    if (useShadowMask)
        keywords.Enable(kShaderKeywordShadowsShadowmask);
    else
        keywords.Disable(kShaderKeywordShadowsShadowmask);
}
