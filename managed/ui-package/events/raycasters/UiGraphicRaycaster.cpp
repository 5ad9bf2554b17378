/*
 * Turns a pointer position into hits on the graphics of one canvas. CastRay first rejects events
 * of another display or outside the viewport, then works out how far physics blockers let it see,
 * lets CollectHits gather the graphics under the point by depth, and finally drops those facing
 * away, behind the ray or blocked. The event camera steers the whole path: without one, positions
 * stay in screen pixels and graphics get distance 0. Two lists are reused between casts, one per
 * raycaster and one shared by the class, so each must be empty before it is filled.
 */
#include "managed/ui-package/events/raycasters/UiGraphicRaycaster.h"

#include <cmath>
#include <limits>

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/graphics/Camera.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/engine-api/math/Quaternion.h"
#include "managed/engine-api/services/display-and-input/Display.h"
#include "managed/engine-api/services/display-and-input/Screen.h"
#include "managed/engine-api/ui/Canvas.h"
#include "managed/engine-api/ui/CanvasRenderer.h"
#include "managed/engine-api/ui/RectTransformUtility.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/events/raycasters/RaycastResult.h"
#include "managed/ui-package/events/raycasters/UiPhysicsQueryCache.h"
#include "managed/ui-package/rendering/UiGraphic.h"
#include "managed/ui-package/rendering/UiGraphicRegistry.h"

namespace
{
using VorelEngine::Object;
using VorelEngine::Vector3;

// Length of the blocker ray when there are no clip planes to derive it from.
constexpr float kReachWithoutCamera = 100.0f;
const Vector3 kForward { 0.0f, 0.0f, 1.0f };

bool IsNull(Object* object) { return Object::op_Equality(object, nullptr); }

// Both ends count as inside. NaN fails both comparisons and so counts as outside.
bool InUnitRange(float value) { return value >= 0.0f && value <= 1.0f; }

// Negative means a goes first: depths 5 and 2 give -1, so 5 stays ahead of 2. Comparing instead of
// subtracting cannot overflow.
int32_t ByDepthDescending(OrvaneObject* a, OrvaneObject* b)
{
    const int32_t depthA = reinterpret_cast<VorelEngine::UI::UiGraphic*>(a)->GetDepth();
    const int32_t depthB = reinterpret_cast<VorelEngine::UI::UiGraphic*>(b)->GetDepth();
    return depthB < depthA ? -1 : (depthA < depthB ? 1 : 0);
}
}

namespace VorelEngine::UI
{
UiGraphicRaycaster::GraphicList* UiGraphicRaycaster::s_DepthSorted = nullptr;
System::Comparison<OrvaneObject*>* UiGraphicRaycaster::s_ByDepthDescending = nullptr;

// Creates the list and the delegate that CollectHits needs. CollectHits is static and may run
// before any raycaster exists, so it makes sure this has run.
void UiGraphicRaycaster::cctor()
{
    s_DepthSorted = GraphicList::New();
    s_ByDepthDescending = OrvaneNewDelegate<System::Comparison<OrvaneObject*>>(nullptr, &ByDepthDescending);
}

void UiGraphicRaycaster::ctor()
{
    m_SkipBackFacing = true;
    m_Blockers = BlockNone;
    // All bits set, so the mask leaves out no layer.
    m_BlockerLayers = -1;
    m_HitScratch = GraphicList::New();
    UiRaycasterBase::ctor();
}

Canvas* UiGraphicRaycaster::GetCanvas()
{
    // The engine's equality also treats a destroyed canvas as null, so a stale pointer is replaced
    // here. The result is still null if the object has no canvas, which CastRay checks for.
    if (IsNull(m_OwnerCanvas))
        m_OwnerCanvas = GetComponent<Canvas>();
    return m_OwnerCanvas;
}

int32_t UiGraphicRaycaster::SortOrderPriority()
{
    Canvas* canvas = GetCanvas();
    return canvas->get_renderMode() == RenderMode_ScreenSpaceOverlay ? canvas->get_sortingOrder() : kLowestPriority;
}

int32_t UiGraphicRaycaster::RenderOrderPriority()
{
    Canvas* canvas = GetCanvas();
    return canvas->get_renderMode() == RenderMode_ScreenSpaceOverlay ? canvas->get_rootCanvas()->get_renderOrder() : kLowestPriority;
}

// The mode decides what a missing camera means. A screen-space camera canvas without one is
// handled like an overlay and gets null, while a world-space canvas falls back to the main camera.
Camera* UiGraphicRaycaster::GetEventCamera()
{
    Canvas* canvas = GetCanvas();
    const RenderMode mode = canvas->get_renderMode();
    if (mode == RenderMode_ScreenSpaceOverlay)
        return nullptr;
    Camera* camera = canvas->get_worldCamera();
    if (mode == RenderMode_ScreenSpaceCamera && IsNull(camera))
        return nullptr;
    return !IsNull(camera) ? camera : Camera::get_main();
}

float UiGraphicRaycaster::BlockingDistance(Camera* eventCamera, const Ray& ray)
{
    float reach = kReachWithoutCamera;
    if (!IsNull(eventCamera))
    {
        const float depthStep = ray.get_direction().z;
        // Stretches the clip depth along a slanted ray: planes 1 and 101 with a direction z of 0.5
        // give 100 / 0.5 = 200. A z near 0 would divide by zero, so the reach becomes infinite,
        // and fabs keeps it positive for rays towards negative z.
        reach = Mathf::Approximately(depthStep, 0.0f)
            ? std::numeric_limits<float>::infinity()
            : std::fabs((eventCamera->get_farClipPlane() - eventCamera->get_nearClipPlane()) / depthStep);
    }
    // Stays at this value when nothing blocks, so the comparison in CastRay lets every ordinary
    // distance through.
    float distance = std::numeric_limits<float>::max();
    // A null query pointer means that kind of physics cannot be asked, and its blockers are then
    // ignored whatever m_Blockers says.
    UiPhysicsQueryCache* queries = UiPhysicsQueryCache::Shared();
    // The closest blocker decides; the single-hit query finds it without building an array.
    if ((m_Blockers == Block3D || m_Blockers == BlockAll) && queries->m_RayFirstHit != nullptr)
    {
        RaycastHit hit {};
        if (queries->m_RayFirstHit(ray, &hit, reach, m_BlockerLayers))
            distance = hit.m_Distance;
    }
    if ((m_Blockers == Block2D || m_Blockers == BlockAll) && queries->m_Ray2DAllHits != nullptr)
    {
        OrvaneArrayOf<RaycastHit2D>* hits = queries->m_Ray2DAllHits(ray, reach, m_BlockerLayers);
        if (hits->Length() > 0)
        {
            distance = hits->Elements()[0].m_Distance;
            // Looks at every hit for the smallest distance, so the order of the array does not
            // matter.
            for (int64_t i = 1; i < hits->Length(); ++i)
                distance = std::fmin(distance, hits->Elements()[i].m_Distance);
        }
    }
    return distance;
}

void UiGraphicRaycaster::CastRay(UiPointerEventData* pointer, ResultList* results)
{
    Canvas* canvas = GetCanvas();
    if (IsNull(canvas))
        return;
    GraphicSet* graphics = UiGraphicRegistry::GraphicsOf(canvas);
    if (graphics->get_Count() == 0)
        return;
    Camera* camera = GetEventCamera();
    const bool overlay = canvas->get_renderMode() == RenderMode_ScreenSpaceOverlay;
    // The display comes from whatever puts the canvas on screen: the canvas itself in overlay mode
    // or without a camera, otherwise the camera.
    const int32_t displayIndex = overlay || IsNull(camera) ? canvas->get_targetDisplay() : camera->get_targetDisplay();

    const Vector2 screenPosition = pointer->GetScreenPosition();
    Vector3 point = Display::RelativeMouseAt(Vector3 { screenPosition.x, screenPosition.y, 0.0f });
    if (point != Vector3::get_zero())
    {
        // z carries the display the point lies on, while x and y are relative to that display. A
        // point of (120, 80, 1) is dropped by a canvas on display 0.
        if (static_cast<int32_t>(point.z) != displayIndex)
            return;
    }
    else
    {
        // The platform reports no displays: every event is this display's.
        point = Vector3 { screenPosition.x, screenPosition.y, 0.0f };
    }

    Vector2 viewport {};
    if (IsNull(camera))
    {
        int32_t width = Screen::get_width();
        int32_t height = Screen::get_height();
        // displays is a static field, so its class must be initialized before the field is read.
        OrvaneEnsureClassInitialized(OrvaneClassOf<Display>());
        // Display 0 and indexes beyond the array use the screen size. The bounds check must
        // precede the element access.
        if (displayIndex > 0 && displayIndex < Display::displays->Length())
        {
            Display* target = Display::displays->Elements()[displayIndex];
            width = target->get_systemWidth();
            height = target->get_systemHeight();
        }
        // On a 200 x 100 screen the point (50, 101) becomes (0.25, 1.01) and is rejected below,
        // since 1.01 exceeds 1.
        viewport = Vector2 { point.x / static_cast<float>(width), point.y / static_cast<float>(height) };
    }
    else
    {
        const Vector3 converted = camera->ScreenToViewportPoint(point);
        viewport = Vector2 { converted.x, converted.y };
    }
    if (!InUnitRange(viewport.x) || !InUnitRange(viewport.y))
        return;

    Ray ray {};
    if (!IsNull(camera))
        ray = camera->ScreenPointToRay(point);
    float hitDistance = std::numeric_limits<float>::max();
    // Overlay canvases are never blocked. For them hitDistance keeps the largest float, and the
    // physics queries are not run.
    if (!overlay && m_Blockers != BlockNone)
        hitDistance = BlockingDistance(camera, ray);

    const Vector2 position { point.x, point.y };
    // CollectHits appends, so without this the graphics of the previous cast would be reported
    // again.
    m_HitScratch->Clear();
    CollectHits(canvas, camera, position, graphics, m_HitScratch);

    // The direction a graphic must share to count as facing the viewer: the camera's forward, or
    // plain +z without a camera.
    const Vector3 reference = IsNull(camera) ? kForward : camera->get_transform()->get_rotation() * kForward;
    for (int32_t i = 0; i < m_HitScratch->get_Count(); ++i)
    {
        UiGraphic* graphic = reinterpret_cast<UiGraphic*>(m_HitScratch->get_Item(i));
        GameObject* gameObject = graphic->get_gameObject();
        Transform* transform = gameObject->get_transform();
        // The dot product is the cosine of the angle between the two directions. A graphic turned
        // by 60 degrees gives 0.5 and stays; one seen edge-on gives 0 and is skipped, like any
        // turned further.
        if (m_SkipBackFacing && Vector3::Dot(reference, transform->get_rotation() * kForward) <= 0.0f)
            continue;
        float distance = 0.0f;
        if (!IsNull(camera) && !overlay)
        {
            const Vector3 facing = transform->get_forward();
            // Intersects the ray with the graphic's plane. With facing (0, 0, 1), a plane 10 units
            // ahead and a ray direction z of 0.8, the distance is 10 / 0.8 = 12.5. A negative
            // value means the plane lies behind the ray's origin.
            distance = Vector3::Dot(facing, transform->get_position() - ray.get_origin()) / Vector3::Dot(facing, ray.get_direction());
            if (distance < 0.0f)
                continue;
        }
        // Equality blocks too: a blocker at 5 hides a graphic at 5.
        if (distance >= hitDistance)
            continue;
        // Starts from zero, so the world position and normal, which are not set here, stay zero.
        RaycastResult result {};
        result.SetGameObject(gameObject);
        result.raycaster = this;
        result.hitDistance = distance;
        result.screenPoint = position;
        // Must be read before Add. The list is not cleared here, so if it already holds 3 results,
        // the first hit gets 3.
        result.appendIndex = static_cast<float>(results->get_Count());
        result.graphicDepth = graphic->GetDepth();
        result.sortLayerId = canvas->get_sortingLayerID();
        result.layerOrder = canvas->get_sortingOrder();
        results->Add(result);
    }
}

void UiGraphicRaycaster::CollectHits(Canvas*, Camera* eventCamera, Vector2 position, GraphicSet* graphics, GraphicList* output)
{
    OrvaneEnsureClassInitialized(OrvaneClassOf<UiGraphicRaycaster>());
    for (int32_t i = 0; i < graphics->get_Count(); ++i)
    {
        UiGraphic* graphic = reinterpret_cast<UiGraphic*>(graphics->get_Item(i));
        // Depth -1 marks a graphic that has not been drawn. These tests need no geometry, so they
        // come before the rectangle and filter tests.
        if (graphic->GetDepth() == -1 || !graphic->GetHitTestable() || graphic->GetUiRenderer()->get_cull())
            continue;
        RectTransform* rect = graphic->GetOwnRect();
        if (!RectTransformUtility::RectangleContainsScreenPoint(rect, position, eventCamera))
            continue;
        // Measures the rectangle's own position, not the point under the pointer.
        if (!IsNull(eventCamera) && eventCamera->WorldToScreenPoint(rect->get_position()).z > eventCamera->get_farClipPlane())
            continue;
        if (!graphic->PassesRaycastFilters(position, eventCamera))
            continue;
        s_DepthSorted->Add(reinterpret_cast<OrvaneObject*>(graphic));
    }
    // Sorting happens in the shared list rather than in output, so entries already in output keep
    // their places ahead of the new ones.
    s_DepthSorted->Sort(s_ByDepthDescending);
    for (int32_t i = 0; i < s_DepthSorted->get_Count(); ++i)
        output->Add(s_DepthSorted->get_Item(i));
    // The next call, from whichever raycaster, relies on finding the shared list empty.
    s_DepthSorted->Clear();
}
}

using VorelEngine::UI::UiBehaviourBase;
using VorelEngine::UI::UiGraphicRaycaster;
using VorelEngine::UI::UiRaycasterBase;

ORVANE_CLASS(UiGraphicRaycaster, "VorelEngine.UI", "UiGraphicRaycaster", kUiModule, UiRaycasterBase)
{
    ORVANE_FIELD(m_SkipBackFacing, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Blockers, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_BlockerLayers, kOrvaneFieldPrivate);
    // Runs after the three stored fields are declared and before the two marked as not serialized.
    DescribeUiStoredFields(builder, OrvaneClassOf<UiGraphicRaycaster>(), "UiGraphicRaycaster");
    ORVANE_FIELD(m_OwnerCanvas, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_HitScratch, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_STATIC_FIELD(s_DepthSorted, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_ByDepthDescending, kOrvaneFieldPrivate);
    ORVANE_STATIC_CONSTRUCTOR(&UiGraphicRaycaster::cctor);
    ORVANE_METHOD(".ctor", &UiGraphicRaycaster::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    // This and the next three methods take over slots of UiRaycasterBase, so calls made through a
    // base pointer, such as those in RaycastResult::DescribeText, reach this class.
    ORVANE_METHOD("CastRay", &UiGraphicRaycaster::CastRay, kOrvaneInstance, UiRaycasterBase::kSlotCastRay);
    ORVANE_METHOD("GetEventCamera", &UiGraphicRaycaster::GetEventCamera, kOrvaneInstance, UiRaycasterBase::kSlotGetEventCamera);
    ORVANE_METHOD("get_sortOrderPriority", &UiGraphicRaycaster::SortOrderPriority, kOrvaneInstance, UiRaycasterBase::kSlotSortOrderPriority);
    ORVANE_METHOD("get_renderOrderPriority", &UiGraphicRaycaster::RenderOrderPriority, kOrvaneInstance, UiRaycasterBase::kSlotRenderOrderPriority);
    ORVANE_METHOD("GetCanvas", &UiGraphicRaycaster::GetCanvas, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("CollectHits", &UiGraphicRaycaster::CollectHits, kOrvaneStatic, kOrvaneNotVirtual);
}

ORVANE_CLASS(VorelEngine::UI::UiBlockerKind, "VorelEngine.UI", "UiBlockerKind", kUiModule, System::Enum) {}
