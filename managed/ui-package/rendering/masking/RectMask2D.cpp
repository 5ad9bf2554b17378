/*
 * Clips the elements below a rectangle to the area it shares with the rectangle masks around it.
 * Elements register themselves with the mask, and enabling puts the mask in the clipper registry,
 * whose pass calls ApplyClipping. That call refreshes the list of enclosing masks if it was marked
 * out of date, combines their rectangles in canvas space and sends the result to the registered
 * elements for clipping and culling. The last rectangle and two flags carry over between passes,
 * so an unchanged scene costs little.
 */
#include "managed/ui-package/rendering/masking/RectMask2D.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/events/InstancePool.h"
#include "managed/engine-api/graphics/Camera.h"
#include "managed/engine-api/math/Matrix4x4.h"
#include "managed/engine-api/ui/Canvas.h"
#include "managed/engine-api/ui/CanvasRenderer.h"
#include "managed/engine-api/ui/ICanvasHitFilter.h"
#include "managed/engine-api/ui/RectTransformUtility.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/rendering/UiMaskableGraphic.h"
#include "managed/ui-package/rendering/masking/IUiClippable.h"
#include "managed/ui-package/rendering/masking/IUiClipper.h"
#include "managed/ui-package/rendering/masking/UiClipRectMath.h"
#include "managed/ui-package/rendering/masking/UiClipperRegistry.h"
#include "managed/ui-package/rendering/masking/UiMaskUtility.h"

namespace
{
using VorelEngine::Matrix4x4;
using VorelEngine::Object;
using VorelEngine::Rect;
using VorelEngine::Vector3;
using ObjectList = System::Collections::Generic::List<OrvaneObject*>;
using ObjectPool = VorelEngine::Events::ListPool<OrvaneObject*>;

// The rectangle from corner 0 to corner 2 of four corners.
Rect SpanOf(const Vector3* corners)
{
    // Corners 0 and 2 must be diagonal opposites. With (-10, -10) and (30, 30) the result has
    // position -10, -10 and size 40 by 40. Corners 1 and 3 are not read, so the rectangle's sides
    // should run along the axes of the target space.
    return Rect { corners[0].x, corners[0].y, corners[2].x - corners[0].x, corners[2].y - corners[0].y };
}

void ToLocal(const Matrix4x4& worldToLocal, const Vector3* from, Vector3* to)
{
    // Each point is read before its own slot is written and no other slot is touched, so both
    // pointers may name the same array; RectInRootCanvas relies on this.
    for (int32_t i = 0; i < 4; ++i)
        to[i] = worldToLocal.MultiplyPoint3x4(from[i]);
}
}

namespace VorelEngine::UI
{
void UiRectClipperCorners::ctor()
{
    // Allocated once and reused by every RectInCanvasSpace call, so computing a rectangle creates
    // no arrays. The contents are overwritten each time and mean nothing between calls.
    m_WorldPoints = OrvaneNewArrayOf<Vector3>(4);
    m_CanvasPoints = OrvaneNewArrayOf<Vector3>(4);
}

Rect UiRectClipperCorners::RectInCanvasSpace(RectTransform* rect, Canvas* canvas)
{
    // Without a canvas there is no space to convert into, and the caller gets an empty rectangle.
    if (Object::op_Equality(canvas, nullptr))
        return Rect::get_zero();
    rect->GetWorldCorners(m_WorldPoints);
    ToLocal(canvas->get_transform()->get_worldToLocalMatrix(), m_WorldPoints->Elements(), m_CanvasPoints->Elements());
    return SpanOf(m_CanvasPoints->Elements());
}

void RectMask2D::ctor()
{
    UiRectClipperCorners* corners = OrvaneNew<UiRectClipperCorners>();
    corners->ctor();
    m_CornerClipper = corners;
    auto* clippables = OrvaneNew<Events::ListedSet<OrvaneObject*>>();
    clippables->ctor();
    m_Clippables = clippables;
    m_EnclosingMasks = System::Collections::Generic::List<RectMask2D*>::New();
    m_CornerScratch = OrvaneNewArrayOf<Vector3>(4);
    UiBehaviourBase::ctor();
}

RectTransform* RectMask2D::OwnRect()
{
    if (m_OwnRect == nullptr)
        m_OwnRect = GetComponent<RectTransform>();
    return m_OwnRect;
}

Canvas* RectMask2D::OwnCanvas()
{
    // Looked up only while no canvas is held; OnCanvasHierarchyChanged drops the held one. A mask
    // without a canvas above it searches again on each call.
    if (Object::op_Equality(m_OwnCanvas, nullptr))
    {
        ObjectList* canvases = ObjectPool::Get();
        GetComponentsInParent<Canvas>(false, canvases);
        const int32_t count = canvases->get_Count();
        // The last entry of the parent search is the outermost canvas, so nested masks under the
        // same one express their rectangles in a common space and can be intersected.
        m_OwnCanvas = count > 0 ? static_cast<Canvas*>(canvases->get_Item(count - 1)) : nullptr;
        // The pooled list goes back only after the canvas has been taken from it.
        ObjectPool::Release(canvases);
    }
    return m_OwnCanvas;
}

Rect RectMask2D::get_RectInCanvas() { return m_CornerClipper->RectInCanvasSpace(OwnRect(), OwnCanvas()); }

Rect RectMask2D::RectInRootCanvas()
{
    OwnRect()->GetWorldCorners(m_CornerScratch);
    Vector3* corners = m_CornerScratch->Elements();
    // Converts the corners in place. With no canvas they stay in world space, and the span is
    // taken from those.
    if (Canvas* canvas = OwnCanvas(); Object::op_Inequality(canvas, nullptr))
        ToLocal(canvas->get_rootCanvas()->get_transform()->get_worldToLocalMatrix(), corners, corners);
    return SpanOf(corners);
}

void RectMask2D::RegisterClippable(IUiClippable* clippable)
{
    if (clippable == nullptr)
        return;
    m_RecalcClippers = true;
    // Registering twice keeps one entry, so an element is not clipped twice in a pass.
    m_Clippables->AddIfAbsent(clippable);
    // A newcomer has not received the rectangle yet. Without this flag, ApplyClipping would send
    // it nothing while the rectangle stays the same.
    m_ForceClipPass = true;
}

void RectMask2D::UnregisterClippable(IUiClippable* clippable)
{
    if (clippable == nullptr)
        return;
    m_RecalcClippers = true;
    // Turns clipping off on the element itself, because this mask will no longer update it. This
    // happens even if the element is not in the list, for example after OnDisable has emptied it.
    clippable->ApplyClipRect(Rect::get_zero(), false);
    m_Clippables->Remove(clippable);
    m_ForceClipPass = true;
}

bool RectMask2D::AcceptsHit(Vector2 screenPoint, Camera* eventCamera)
{
    if (!get_isActiveAndEnabled())
        return true;
    return RectTransformUtility::RectangleContainsScreenPoint(OwnRect(), screenPoint, eventCamera);
}

// Runs once per pass. It does nothing without a canvas, and then keeps both flags set for a later
// pass.
void RectMask2D::ApplyClipping()
{
    Canvas* canvas = OwnCanvas();
    if (Object::op_Equality(canvas, nullptr))
        return;
    // Walking up the hierarchy is done only after registration, enabling, a new parent or a canvas
    // change has marked the list out of date.
    if (m_RecalcClippers)
    {
        UiMaskUtility::CollectRectMasks(this, m_EnclosingMasks);
        m_RecalcClippers = false;
    }
    bool valid = false;
    // Masks spanning -20 to 20 and -10 to 30 combine to -10 to 20. The valid flag is passed on
    // with the rectangle to each element.
    const Rect clip = UiClipRectMath::CombinedClipRect(m_EnclosingMasks, &valid);
    // Screen-space canvases cull everything when the clip rectangle lies outside the root canvas.
    // The clip rectangle is in the space of the outermost canvas, where the root canvas's own
    // rectangle is: the mask's own rectangle there would always contain the clip rectangle.
    Canvas* root = canvas->get_rootCanvas();
    const RenderMode mode = root->get_renderMode();
    // In other render modes the root canvas's rectangle is no screen limit, so only the element's
    // own cull test applies there.
    const bool culledAll = (mode == RenderMode_ScreenSpaceOverlay || mode == RenderMode_ScreenSpaceCamera)
        && !clip.Overlaps(root->GetComponent<RectTransform>()->get_rect(), true);
    // Must be compared before m_LastClipRect is overwritten at the end of the pass.
    const bool changed = !clip.Equals(m_LastClipRect);
    const bool force = m_ForceClipPass;
    for (int32_t i = 0; i < m_Clippables->get_Count(); ++i)
    {
        IUiClippable* clippable = static_cast<IUiClippable*>(m_Clippables->get_Item(i));
        if (changed || force)
            clippable->ApplyClipRect(clip, valid);
        // An unmoved graphic under an unchanged rectangle keeps its cull state.
        if (UiMaskableGraphic* graphic = OrvaneAs<UiMaskableGraphic>(clippable); graphic != nullptr && !changed && !graphic->GetUiRenderer()->get_hasMoved())
            continue;
        // Only the cull call gets the empty, invalid rectangle. The clip rectangle sent above
        // stays the real one, so m_LastClipRect still matches what the elements hold.
        if (culledAll)
            clippable->ApplyCull(Rect::get_zero(), false);
        else
            clippable->ApplyCull(clip, valid);
    }
    m_LastClipRect = clip;
    m_ForceClipPass = false;
}

void RectMask2D::OnEnable()
{
    UiBehaviourBase::BaseOnEnable();
    m_RecalcClippers = true;
    // RectMask2D does not derive from IUiClipper in C++; the interface is declared in the class
    // registration below. The cast keeps the address, and the wrapper's call is resolved through
    // the managed object.
    UiClipperRegistry::AddClipper(reinterpret_cast<IUiClipper*>(this));
    UiMaskUtility::BroadcastClippingChange(this);
}

void RectMask2D::OnDisable()
{
    UiBehaviourBase::BaseOnDisable();
    // Both lists are emptied before the broadcast, so this mask holds no elements while those
    // below react to the change.
    m_Clippables->Clear();
    m_EnclosingMasks->Clear();
    UiClipperRegistry::RemoveClipper(reinterpret_cast<IUiClipper*>(this));
    UiMaskUtility::BroadcastClippingChange(this);
}

void RectMask2D::OnTransformParentChanged()
{
    UiBehaviourBase::BaseOnTransformParentChanged();
    m_RecalcClippers = true;
}

void RectMask2D::OnCanvasHierarchyChanged()
{
    // Cleared before the base handler runs, so a call to OwnCanvas from then on searches the new
    // hierarchy.
    m_OwnCanvas = nullptr;
    UiBehaviourBase::BaseOnCanvasHierarchyChanged();
    m_RecalcClippers = true;
}
}

using System::Collections::Generic::List;
using VorelEngine::UI::RectMask2D;
using VorelEngine::UI::UiBehaviourBase;
using VorelEngine::UI::UiRectClipperCorners;

// Registers the list type used by m_EnclosingMasks as an instance of the generic List, which the
// runtime needs as a class of its own.
ORVANE_CLASS(List<RectMask2D*>, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(List<OrvaneGenericParameter<0>>, RectMask2D*);
    System::Collections::Generic::DescribeList<RectMask2D*>(builder);
}

ORVANE_CLASS(UiRectClipperCorners, "VorelEngine.UI", "UiRectClipperCorners", kUiModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_FIELD(m_WorldPoints, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_CanvasPoints, kOrvaneFieldPrivate);
}

// Every field here is marked not serialized: the constructor, the lookups and the first pass after
// enabling rebuild the state, so nothing of it is stored with a scene.
ORVANE_CLASS(RectMask2D, "VorelEngine.UI", "RectMask2D", kUiModule, UiBehaviourBase)
{
    ORVANE_INTERFACE(VorelEngine::UI::IUiClipper);
    ORVANE_INTERFACE(VorelEngine::ICanvasHitFilter);
    ORVANE_FIELD(m_CornerClipper, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_OwnRect, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_Clippables, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_RecalcClippers, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_EnclosingMasks, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_LastClipRect, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_ForceClipPass, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_OwnCanvas, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_CornerScratch, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_METHOD(".ctor", &RectMask2D::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AcceptsHit", &RectMask2D::AcceptsHit, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ApplyClipping", &RectMask2D::ApplyClipping, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnEnable", &RectMask2D::OnEnable, kOrvaneInstance, UiBehaviourBase::kSlotOnEnable);
    ORVANE_METHOD("OnDisable", &RectMask2D::OnDisable, kOrvaneInstance, UiBehaviourBase::kSlotOnDisable);
    ORVANE_METHOD("OnTransformParentChanged", &RectMask2D::OnTransformParentChanged, kOrvaneInstance, UiBehaviourBase::kSlotOnTransformParentChanged);
    ORVANE_METHOD("OnCanvasHierarchyChanged", &RectMask2D::OnCanvasHierarchyChanged, kOrvaneInstance, UiBehaviourBase::kSlotOnCanvasHierarchyChanged);
}
