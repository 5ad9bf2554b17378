/*
 * Turns a pointer position into a list of 3D collider hits, nearest first. CastRay finds the event
 * camera, gives up when the pointer is outside its pixel rectangle, builds the ray with its reach,
 * and asks the shared query cache for hits on the allowed layers. The hits land in m_HitBuffer,
 * are sorted there in place, and are then appended to the caller's list as results. The closing
 * block describes the class, its fields and its virtual slots to the managed runtime.
 */
#include "managed/ui-package/events/raycasters/PhysicsRaycaster.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/graphics/Camera.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/engine-api/math/Rect.h"
#include "managed/engine-api/physics/Colliders.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/events/raycasters/RaycastResult.h"
#include "managed/ui-package/events/raycasters/UiPhysicsQueryCache.h"

namespace
{
// False for a destroyed object as well as for null, which a plain pointer test would not notice.
bool IsPresent(VorelEngine::Object* object) { return VorelEngine::Object::op_Implicit(object); }

// The left and bottom edges count as inside, the right and top edges as outside. With a minimum of
// 0 and a width of 200, x = 0 is in and x = 200 is out, so two areas that share an edge never both
// claim a point on it.
bool Contains(const VorelEngine::Rect& area, VorelEngine::Vector2 point)
{
    return point.x >= area.m_XMin && point.x < area.m_XMin + area.m_Width && point.y >= area.m_YMin && point.y < area.m_YMin + area.m_Height;
}
}

namespace VorelEngine::UI
{
void PhysicsRaycaster::ctor()
{
    // All bits set, so until a filter is chosen the camera's culling mask passes through
    // unchanged.
    m_LayerFilter = -1;
    UiRaycasterBase::ctor();
}

// Only the object's own camera is cached. The main camera is fetched anew on each call, so a
// change of main camera, or a camera added to this object later, is picked up.
Camera* PhysicsRaycaster::GetEventCamera()
{
    if (!IsPresent(m_CachedCamera))
        m_CachedCamera = GetComponent<Camera>();
    return IsPresent(m_CachedCamera) ? m_CachedCamera : Camera::get_main();
}

int32_t PhysicsRaycaster::BaseGetCameraDepthOrder()
{
    Camera* camera = GetEventCamera();
    // The cast cuts toward zero, so depths 0.2 and 0.8 both give 0.
    return IsPresent(camera) ? static_cast<int32_t>(camera->get_depth()) : kNoCameraDepthOrder;
}

int32_t PhysicsRaycaster::EffectiveLayerMask()
{
    Camera* camera = GetEventCamera();
    // A layer must be in both masks: culling 0111 with filter 0101 leaves 0101. Without a camera
    // the filter is not applied either.
    return IsPresent(camera) ? camera->get_cullingMask() & m_LayerFilter : -1;
}

void PhysicsRaycaster::BuildPointerRay(UiPointerEventData* pointer, Ray* ray, float* maxDistance)
{
    Camera* camera = GetEventCamera();
    const Vector2 position = pointer->GetScreenPosition();
    *ray = camera->ScreenPointToRay(Vector3 { position.x, position.y, 0.0f });
    // Each unit along the ray covers this much world z, so the clip range is divided by it: a
    // range of 100 at z = 0.5 gives a reach of 200. The absolute value serves rays that run toward
    // negative z, and the flat case avoids dividing by zero.
    const float depthStep = ray->get_direction().z;
    *maxDistance = Mathf::Approximately(depthStep, 0.0f) ? std::numeric_limits<float>::infinity()
                                                         : std::fabs((camera->get_farClipPlane() - camera->get_nearClipPlane()) / depthStep);
}

int32_t PhysicsRaycaster::CompareHitDistance(RaycastHit a, RaycastHit b)
{
    // Comparing, rather than casting the difference to an integer, keeps distances such as 0.25
    // and 0.75 apart.
    return a.m_Distance < b.m_Distance ? -1 : (b.m_Distance < a.m_Distance ? 1 : 0);
}

void PhysicsRaycaster::CastRay(UiPointerEventData* pointer, ResultList* results)
{
    Camera* camera = GetEventCamera();
    // BuildPointerRay uses the camera without a check, so this return has to come first.
    if (!IsPresent(camera))
        return;
    const Vector2 position = pointer->GetScreenPosition();
    if (!Contains(camera->get_pixelRect(), position))
        return;
    Ray ray {};
    float maxDistance = 0.0f;
    BuildPointerRay(pointer, &ray, &maxDistance);
    const int32_t mask = EffectiveLayerMask();

    UiPhysicsQueryCache* queries = UiPhysicsQueryCache::Shared();
    int32_t count = 0;
    if (m_HitBufferSize == 0)
    {
        if (queries->m_RayAllHits == nullptr)
            return;
        m_HitBuffer = queries->m_RayAllHits(ray, maxDistance, mask);
        // In this mode the query sizes the array, so its length is the number of hits.
        count = static_cast<int32_t>(m_HitBuffer->Length());
    }
    else
    {
        if (queries->m_RayHitsInto == nullptr)
            return;
        if (m_AllocatedHitBufferSize != m_HitBufferSize)
        {
            m_HitBuffer = OrvaneNewArrayOf<RaycastHit>(m_HitBufferSize);
            m_AllocatedHitBufferSize = m_HitBufferSize;
        }
        // Entries past count can be left from an earlier query, so the sort and the loop below
        // stop at count.
        count = queries->m_RayHitsInto(ray, m_HitBuffer, maxDistance, mask);
    }
    if (count < 1)
        return;
    RaycastHit* hits = m_HitBuffer->Elements();
    // The test for below zero makes equal distances compare as not less, the strict order
    // std::sort needs. Hits at the same distance may come out in either order.
    std::sort(hits, hits + count, [](const RaycastHit& a, const RaycastHit& b) { return CompareHitDistance(a, b) < 0; });

    for (int32_t i = 0; i < count; ++i)
    {
        Collider* collider = hits[i].get_collider();
        RaycastResult result {};
        // A hit whose collider is gone still gives a result, with no object.
        result.SetGameObject(IsPresent(collider) ? collider->get_gameObject() : nullptr);
        result.raycaster = this;
        result.hitDistance = hits[i].m_Distance;
        // The list may already hold results, so numbering goes on from there: with 4 present, the
        // first one added here gets 4.
        result.appendIndex = static_cast<float>(results->get_Count());
        result.worldPosition = hits[i].m_Point;
        result.worldNormal = hits[i].m_Normal;
        result.screenPoint = position;
        results->Add(result);
    }
}
}

using VorelEngine::UI::PhysicsRaycaster;
using VorelEngine::UI::UiBehaviourBase;
using VorelEngine::UI::UiRaycasterBase;

ORVANE_CLASS(PhysicsRaycaster, "VorelEngine.EventSystems", "PhysicsRaycaster", kUiModule, UiRaycasterBase)
{
    // Not stored, since GetEventCamera finds the camera again when needed.
    ORVANE_FIELD(m_CachedCamera, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_LayerFilter, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_HitBufferSize, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<PhysicsRaycaster>(), "PhysicsRaycaster");
    ORVANE_FIELD(m_AllocatedHitBufferSize, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_HitBuffer, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_METHOD(".ctor", &PhysicsRaycaster::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("CastRay", &PhysicsRaycaster::CastRay, kOrvaneInstance, UiRaycasterBase::kSlotCastRay);
    ORVANE_METHOD("GetEventCamera", &PhysicsRaycaster::GetEventCamera, kOrvaneInstance, UiRaycasterBase::kSlotGetEventCamera);
    // This slot is first introduced by this class, unlike the two above, which fill slots of
    // UiRaycasterBase.
    ORVANE_METHOD("GetCameraDepthOrder", &PhysicsRaycaster::BaseGetCameraDepthOrder, kOrvaneInstance, PhysicsRaycaster::kSlotGetCameraDepthOrder);
    ORVANE_METHOD("EffectiveLayerMask", &PhysicsRaycaster::EffectiveLayerMask, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("BuildPointerRay", &PhysicsRaycaster::BuildPointerRay, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("CompareHitDistance", &PhysicsRaycaster::CompareHitDistance, kOrvaneStatic, kOrvaneNotVirtual);
}
