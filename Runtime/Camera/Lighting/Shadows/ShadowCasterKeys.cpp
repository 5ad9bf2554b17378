/*
 * Packs what decides a shadow caster's draw order into one 64-bit integer, so that a plain
 * unsigned sort both groups casters by state and orders them within it. MakeShadowCasterKey fills
 * the fields from the low bits up, and SortShadowCasterKeys compares nothing but the result.
 */
#include "Runtime/Camera/Lighting/Shadows/ShadowCasterKeys.h"

#include <algorithm>

#include "Runtime/Camera/Lighting/Shadows/ShadowCasterPasses.h"
#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
enum : uint32_t
{
    kTwoSidedShadows = 2,
    kMirroredTransform = 4,
};

// The caster's depth in the camera's clip space, 0..1 in 14 bits: near casters first.
uint64_t DepthOrder(const Matrix4x4f& worldToClip, const Vector3f& point)
{
    float clip[4];
    for (int row = 0; row < 4; ++row)
        clip[row] = worldToClip.Get(row, 0) * point.x + worldToClip.Get(row, 1) * point.y + worldToClip.Get(row, 2) * point.z + worldToClip.Get(row, 3);
    // A zero w would divide by zero, so such a point counts as depth 0. Depths outside 0..1 are
    // clamped to keep the result within 14 bits: 0.25 gives 4095, 1 gives 16383.
    const float depth = clip[3] != 0.0f ? clip[2] / clip[3] : 0.0f;
    return static_cast<uint64_t>(std::clamp(depth, 0.0f, 1.0f) * 16383.0f);
}
}

uint64_t MakeShadowCasterKey(const RenderNode& node, const ShadowCasterPassItem& pass, const Matrix4x4f& worldToClip)
{
    const bool staticBatch = node.subMeshCount != 0;
    uint64_t key = staticBatch ? uint64_t(node.firstSubMesh) : DepthOrder(worldToClip, node.worldAABB.m_Center);
    if (!staticBatch)
        key |= uint64_t(static_cast<uint32_t>(pass.subMeshIndex) & 0xFFu) << 16;
    key |= uint64_t(static_cast<uint32_t>(node.meshID) & 0x7FFFu) << 24;
    if ((node.transformFlags & kMirroredTransform) != 0)
        key |= kShadowCasterKeyMirrored;
    // A pass without a material shares the value 0 with any ID whose low 22 bits are zero.
    const uint32_t materialKey = pass.material != nullptr ? static_cast<uint32_t>(pass.material->materialID) : 0u;
    key |= uint64_t(materialKey & 0x3FFFFFu) << 40;
    if (((node.rendererFlags >> kCastShadowsShift) & 3u) == kTwoSidedShadows)
        key |= kShadowCasterKeyTwoSided;
    return key;
}

void SortShadowCasterKeys(ShadowCasterKey* keys, size_t count)
{
    std::sort(keys, keys + count, [](const ShadowCasterKey& a, const ShadowCasterKey& b) { return a.key < b.key; });
}
