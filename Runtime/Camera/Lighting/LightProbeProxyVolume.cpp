/*
 * Works out where a proxy volume's box lies, how many grid points it gets and where the probe
 * search for them starts. The box comes from a depth-first walk over the game object's active
 * hierarchy that gathers the bounds of the renderers using the volume, or from the custom size and
 * origin. UpdateBounds has to run before UpdateResolution and GetSampledExtents, since both read
 * m_Bounds, and GetSampledExtents also needs the resolution. Both update methods store their new
 * values in any case and use the result only to report whether the volume needs a refill.
 */
#include "Runtime/Camera/Lighting/LightProbeProxyVolume.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Textures/Texture3D.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/BitUtility.h"

namespace
{
const uint32_t kUseProxyVolume = 2;   // the renderers' light-probe usage that volumes serve
const float kSmallestRendererExtent = 1.1920929e-7f;

// A min-max box that starts empty.
struct ProxyBoundsAccumulator
{
    // Starting with min at plus infinity and max at minus infinity makes the first added point
    // become both corners.
    Vector3f min = Vector3f::infinity;
    Vector3f max = -Vector3f::infinity;

    // One axis is enough, because Add updates the three axes together.
    bool IsEmpty() const { return min.x > max.x; }
    void Add(const Vector3f& point)
    {
        min = Vector3f(std::min(min.x, point.x), std::min(min.y, point.y), std::min(min.z, point.z));
        max = Vector3f(std::max(max.x, point.x), std::max(max.y, point.y), std::max(max.z, point.z));
    }
    void Add(const AABB& box)
    {
        Add(box.m_Center - box.m_Extent);
        Add(box.m_Center + box.m_Extent);
    }
};

// The renderer on the game object that a volume serves, when it draws.
Renderer* ProxyVolumeUser(const GameObject& gameObject)
{
    Renderer* renderer = static_cast<Renderer*>(gameObject.QueryComponentByType(&Renderer::s_TypeRecord));
    if (renderer == nullptr || !renderer->GetEnabled() || renderer->GetLightProbeUsage() != kUseProxyVolume)
        return nullptr;
    return renderer;
}

Matrix4x4f ProxyLocalToWorldOf(const GameObject& gameObject)
{
    const Transform* transform = gameObject.QueryTransform();
    return transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
}

Vector3f ProxyWorldPositionOf(const GameObject& gameObject)
{
    const Transform* transform = gameObject.QueryTransform();
    return transform != nullptr ? transform->GetPosition() : Vector3f::zero;
}

// World mode merges the renderer's world box as it is. In local mode the renderer's own box is
// carried through its local-to-world matrix and then into the volume's space, which avoids fitting
// a box around an already enlarged world box.
void AddProxyRendererBounds(const GameObject& gameObject, int32_t mode, const Matrix4x4f& worldToVolume, ProxyBoundsAccumulator& box)
{
    Renderer* renderer = ProxyVolumeUser(gameObject);
    if (renderer == nullptr)
        return;
    AABB bounds;
    if (mode == LightProbeProxyVolume::kBoundsAutomaticWorld)
    {
        renderer->GetWorldAABB(bounds);
        // The squared length of the extent is compared, so renderers with an empty or nearly empty
        // box add nothing.
        if (SqrMagnitude(bounds.m_Extent) > kSmallestRendererExtent)
            box.Add(bounds);
        return;
    }
    renderer->GetLocalAABB(bounds);
    if (SqrMagnitude(bounds.m_Extent) <= kSmallestRendererExtent)
        return;
    Matrix4x4f rendererToVolume;
    MultiplyMatrices4x4(worldToVolume, ProxyLocalToWorldOf(gameObject), &rendererToVolume);
    box.Add(TransformAABBCornersToAABB(bounds, rendererToVolume));
}

// Depth first over the hierarchy; inactive game objects are skipped with their children. A box
// still empty after a game object gets one of size 1 (about the volume's origin in local mode,
// about that game object in world mode).
void AddProxyHierarchyBounds(const GameObject& gameObject, int32_t mode, const Matrix4x4f& worldToVolume, ProxyBoundsAccumulator& box)
{
    const Transform* transform = gameObject.QueryTransform();
    if (gameObject.IsActive())
    {
        AddProxyRendererBounds(gameObject, mode, worldToVolume, box);
        for (uint32_t i = 0; transform != nullptr && i < transform->GetChildCount(); ++i)
            AddProxyHierarchyBounds(*transform->GetChild(static_cast<int32_t>(i))->GetGameObjectPtr(), mode, worldToVolume, box);
    }
    // The box is therefore never empty on return. ComputeRendererBox relies on this, because
    // averaging the two starting infinities would give NaN.
    if (!box.IsEmpty())
        return;
    const Vector3f centre = mode == LightProbeProxyVolume::kBoundsAutomaticWorld ? ProxyWorldPositionOf(gameObject) : Vector3f::zero;
    box.Add(AABB(centre, Vector3f(0.5f, 0.5f, 0.5f)));
}

// Visits a game object before its children and skips inactive branches. A using renderer whose
// stored cell is -1 ends the search of its own branch, but the parent then goes on to the next
// sibling.
int32_t FindProxyStartCell(const GameObject& gameObject)
{
    if (!gameObject.IsActive())
        return -1;
    if (const Renderer* renderer = ProxyVolumeUser(gameObject))
        return renderer->m_LightProbeIndex;
    const Transform* transform = gameObject.QueryTransform();
    for (uint32_t i = 0; transform != nullptr && i < transform->GetChildCount(); ++i)
    {
        const int32_t cell = FindProxyStartCell(*transform->GetChild(static_cast<int32_t>(i))->GetGameObjectPtr());
        if (cell != -1)
            return cell;
    }
    return -1;
}

// Grid points along an axis of the given size: the power of two nearest size x density (ties
// to the larger), at least 1.
uint32_t AutomaticProxyResolution(float size, float density)
{
    // The upper clamp keeps a huge or infinite size within the range of the integer cast, and a
    // NaN size counts as 0. The limit is twice kMaxResolution; UpdateResolution applies the real
    // cap.
    const float scaled = std::clamp(size * std::clamp(density, 0.01f, 1.0f) + 0.5f, 0.0f, 2.0f * static_cast<float>(LightProbeProxyVolume::kMaxResolution));
    const int64_t n = std::isnan(scaled) ? 0 : static_cast<int64_t>(scaled);
    const int64_t p = NextPowerOfTwo(static_cast<uint32_t>(n));
    // Compares the distances to the power below and the power above. A size of 5.2 at density 1
    // gives n = 5 and p = 8; 5 - 4 is less than 8 - 5, so the result is 4. A size of 6 is a tie
    // and gives 8.
    const int64_t count = n - p / 2 < p - n ? p / 2 : p;
    return count < 2 ? 1u : static_cast<uint32_t>(count);
}

uint32_t CustomProxyResolution(int32_t count)
{
    // Zero and negative custom counts become 1, so later divisions by the resolution are valid.
    return count < 2 ? 1u : static_cast<uint32_t>(count);
}
}

LightProbeProxyVolume::~LightProbeProxyVolume()
{
    // The textures are looked up by id, so one that has already been destroyed is simply skipped.
    for (int32_t id : { m_CombinedTextures[0], m_CombinedTextures[1], m_RealtimeTextures[0], m_RealtimeTextures[1] })
        if (Texture3D* texture = GetProxyVolumeTexture(id))
            Object::DestroySingleObject(texture);
}

Matrix4x4f LightProbeProxyVolume::GetLocalToWorldMatrix() const
{
    return ProxyLocalToWorldOf(*m_GameObject);
}

Matrix4x4f LightProbeProxyVolume::GetBoxToWorldMatrix() const
{
    // In world mode m_Bounds is already in world space.
    if (m_BoundingBoxMode == kBoundsAutomaticWorld)
        return Matrix4x4f::identity;
    Matrix4x4f matrix = GetLocalToWorldMatrix();
    // UpdateBounds centres the custom box on zero, so its origin enters through this matrix
    // instead.
    if (m_BoundingBoxMode == kBoundsCustom)
        matrix.Translate(m_BoundingBoxOrigin);
    return matrix;
}

bool LightProbeProxyVolume::TracksChanges() const
{
    return m_RefreshMode == kRefreshAutomatic || !IsPlaying();
}

AABB LightProbeProxyVolume::ComputeRendererBox(int32_t mode) const
{
    Matrix4x4f worldToVolume = Matrix4x4f::identity;
    // World mode gathers world boxes and needs no conversion, so the identity stays.
    if (mode != kBoundsAutomaticWorld)
        GetLocalToWorldMatrix().InvertAffine(&worldToVolume);
    ProxyBoundsAccumulator box;
    AddProxyHierarchyBounds(*m_GameObject, mode, worldToVolume, box);
    // Turns the corners into centre and half size: min -1 and max 3 give centre 1 and extent 2.
    return AABB((box.min + box.max) * 0.5f, (box.max - box.min) * 0.5f);
}

bool LightProbeProxyVolume::UpdateBounds()
{
    // An infinite size means that no custom box has been set. The current renderer box is taken
    // over once as size and origin, and later updates then keep it.
    if (m_BoundingBoxMode == kBoundsCustom && m_BoundingBoxSize == Vector3f::infinity)
    {
        const AABB box = ComputeRendererBox(kBoundsAutomaticLocal);
        m_BoundingBoxSize = box.m_Extent * 2.0f;
        m_BoundingBoxOrigin = box.m_Center;
    }
    if (m_BoundingBoxMode == kBoundsCustom)
        m_Bounds = AABB(Vector3f::zero, m_BoundingBoxSize * 0.5f);
    else
        m_Bounds = ComputeRendererBox(m_BoundingBoxMode == kBoundsAutomaticWorld ? kBoundsAutomaticWorld : kBoundsAutomaticLocal);

    // Comparing in world space also catches a moved transform whose local box stayed the same.
    const AABB world = TransformAABB(m_Bounds, GetBoxToWorldMatrix());
    const bool moved = world.m_Center != m_LastWorldBounds.m_Center || world.m_Extent != m_LastWorldBounds.m_Extent;
    // Stored even when tracking is off, so movement from that time is not reported once tracking
    // applies again.
    m_LastWorldBounds = world;
    return moved && TracksChanges();
}

bool LightProbeProxyVolume::UpdateResolution()
{
    Vector3f size = m_Bounds.m_Extent * 2.0f;
    // A local box does not include the transform's scale, so it is applied here to make the
    // density count scaled units. The absolute value handles mirrored axes: size 4 at scale -2
    // counts as 8.
    if (IsLocalSpace())
    {
        const Transform* transform = m_GameObject->QueryTransform();
        const Vector3f scale = transform != nullptr ? transform->GetLocalScale() : Vector3f::one;
        size = Vector3f(std::fabs(size.x * scale.x), std::fabs(size.y * scale.y), std::fabs(size.z * scale.z));
    }
    uint32_t resolution[3];
    if (m_ResolutionMode == 0)
    {
        resolution[0] = AutomaticProxyResolution(size.x, m_ProbeDensity);
        resolution[1] = AutomaticProxyResolution(size.y, m_ProbeDensity);
        resolution[2] = AutomaticProxyResolution(size.z, m_ProbeDensity);
    }
    else
    {
        resolution[0] = CustomProxyResolution(m_ResolutionX);
        resolution[1] = CustomProxyResolution(m_ResolutionY);
        resolution[2] = CustomProxyResolution(m_ResolutionZ);
    }
    bool changed = false;
    for (int axis = 0; axis < 3; ++axis)
    {
        // The cap comes before the comparison, so a size that grows beyond the limit does not
        // count as a change.
        resolution[axis] = std::min<uint32_t>(resolution[axis], kMaxResolution);
        changed |= resolution[axis] != m_Resolution[axis];
        m_Resolution[axis] = resolution[axis];
    }
    return changed && TracksChanges();
}

Vector3f LightProbeProxyVolume::GetSampledExtents() const
{
    Vector3f extents = m_Bounds.m_Extent;
    float* axes = &extents.x;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float r = static_cast<float>(m_Resolution[axis]);
        // With extent 3 and 4 points the result is 4, and cell centres spaced 2 apart fall on -3,
        // -1, 1 and 3, the outer ones on the original faces. A single point keeps the plain
        // extent, as r - 1 would be zero.
        if (m_ProbePositionMode == 0 && m_Resolution[axis] > 1)
            axes[axis] *= r / (r - 1.0f);
    }
    return extents;
}

int32_t LightProbeProxyVolume::FindStartCell() const
{
    return FindProxyStartCell(*m_GameObject);
}

Texture3D* GetProxyVolumeTexture(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointer(instanceID);
    // The type check guards the cast in case the id belongs to some other kind of object.
    return object != nullptr && object->IsDerivedFrom(&Texture3D::s_TypeRecord) ? static_cast<Texture3D*>(object) : nullptr;
}
