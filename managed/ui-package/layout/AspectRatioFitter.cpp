/*
 * Sizes a component's own rectangle to a width-to-height ratio, either deriving one side from the
 * other or fitting the whole to the parent. OnEnable only sets a flag; the next Update clears it
 * and calls RefreshRect, which does the work. RefreshRect drops its earlier claims on the
 * rectangle, claims the properties the current mode drives and then writes them. OnDisable gives
 * the claims up and asks for a layout rebuild.
 */
#include "managed/ui-package/layout/AspectRatioFitter.h"

#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"
#include "managed/ui-package/layout/IUiLayoutSelfDriver.h"
#include "managed/ui-package/layout/UiLayoutRebuilder.h"
#include "managed/ui-package/rendering/UiSetPropertyHelper.h"

namespace VorelEngine::UI
{
void AspectRatioFitter::ctor()
{
    // Starts as a square; RefreshRect divides by the ratio in some modes, so it cannot be left at
    // 0.
    m_Ratio = 1.0f;
    UiBehaviourBase::ctor();
}

void AspectRatioFitter::set_FitMode(UiAspectFitMode value)
{
    if (UiSetPropertyHelper::ChangeValue(m_FitMode, value))
        MarkFitStale();
}

void AspectRatioFitter::set_Ratio(float value)
{
    if (UiSetPropertyHelper::ChangeValue(m_Ratio, value))
        MarkFitStale();
}

RectTransform* AspectRatioFitter::GetOwnRect()
{
    // Engine-object equality also counts a destroyed object as null, so a dead cached rect is
    // looked up again.
    if (Object::op_Equality(m_OwnRect, nullptr))
        m_OwnRect = GetComponent<RectTransform>();
    return m_OwnRect;
}

Vector2 AspectRatioFitter::ParentRectSize()
{
    Transform* parent = GetOwnRect()->get_parent();
    // The exact class test is what makes the cast below valid. Without a RectTransform parent the
    // size is zero, and both parent-fitting modes then end with a zero sizeDelta.
    if (parent == nullptr || parent->klass != OrvaneClassOf<RectTransform>())
        return Vector2 { 0.0f, 0.0f };
    return static_cast<RectTransform*>(parent)->get_rect().get_size();
}

float AspectRatioFitter::SizeDeltaForSize(float size, int32_t axis)
{
    RectTransform* rect = GetOwnRect();
    // A side's length is the anchors' share of the parent plus sizeDelta, solved here for
    // sizeDelta: length 300 in a parent of 400 with anchors 0 and 1 gives 300 - 400 * 1 = -100.
    return size - ParentRectSize().get_Item(axis) * (rect->get_anchorMax().get_Item(axis) - rect->get_anchorMin().get_Item(axis));
}

void AspectRatioFitter::RefreshRect()
{
    if (!IsLive())
        return;
    // Claims of the previous mode go first, since the new mode may drive another axis or none.
    m_DrivenTracker.Clear();
    RectTransform* rect = GetOwnRect();
    switch (m_FitMode)
    {
    case HeightFollowsWidth:
        m_DrivenTracker.Add(this, rect, kDrivenSizeY);
        // Axis 1 is vertical: width 200 at ratio 2 gives height 100.
        rect->SetSizeWithCurrentAnchors(1, rect->get_rect().get_width() / m_Ratio);
        break;
    case WidthFollowsHeight:
        m_DrivenTracker.Add(this, rect, kDrivenSizeX);
        rect->SetSizeWithCurrentAnchors(0, rect->get_rect().get_height() * m_Ratio);
        break;
    case InsideParent:
    case CoverParent:
    {
        m_DrivenTracker.Add(this, rect, kDrivenAll);
        // The anchors are set before the size is worked out because SizeDeltaForSize reads them
        // back. Stretched over the parent, they make a sizeDelta of 0 mean the parent's full
        // length on that axis.
        rect->set_anchorMin(Vector2 { 0.0f, 0.0f });
        rect->set_anchorMax(Vector2 { 1.0f, 1.0f });
        rect->set_anchoredPosition(Vector2 { 0.0f, 0.0f });
        const Vector2 parent = ParentRectSize();
        Vector2 sizeDelta { 0.0f, 0.0f };
        // Tells which side to change; the other keeps the parent's length. In a 400 by 200 parent
        // at ratio 1, 200 < 400 holds: InsideParent sets x to 200 - 400 = -200, giving 200 by 200,
        // while CoverParent sets y to 400 - 200 = 200, giving 400 by 400.
        if ((parent.y * m_Ratio < parent.x) == (m_FitMode == InsideParent))
            sizeDelta.x = SizeDeltaForSize(parent.y * m_Ratio, 0);
        else
            sizeDelta.y = SizeDeltaForSize(parent.x / m_Ratio, 1);
        rect->set_sizeDelta(sizeDelta);
        break;
    }
    default:
        break;
    }
}

void AspectRatioFitter::OnEnable()
{
    UiBehaviourBase::BaseOnEnable();
    m_PendingRefresh = true;
}

void AspectRatioFitter::OnDisable()
{
    // Claims are released before the rebuild is requested, so the fitter no longer drives the rect
    // when layout runs.
    m_DrivenTracker.Clear();
    UiLayoutRebuilder::MarkForRebuild(GetOwnRect());
    UiBehaviourBase::BaseOnDisable();
}

void AspectRatioFitter::Update()
{
    if (!m_PendingRefresh)
        return;
    // Cleared before the work, so a request made while RefreshRect runs survives to the next
    // Update.
    m_PendingRefresh = false;
    RefreshRect();
}
}

using VorelEngine::UI::AspectRatioFitter;
using VorelEngine::UI::UiBehaviourBase;

ORVANE_CLASS(VorelEngine::UI::UiAspectFitMode, "VorelEngine.UI", "UiAspectFitMode", kUiModule, System::Enum) {}

ORVANE_CLASS(AspectRatioFitter, "VorelEngine.UI", "AspectRatioFitter", kUiModule, UiBehaviourBase)
{
    ORVANE_INTERFACE(VorelEngine::UI::IUiLayoutSelfDriver);
    ORVANE_FIELD(m_FitMode, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Ratio, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<AspectRatioFitter>(), "AspectRatioFitter");
    // Run-time state, found or set again as the component runs, so it is kept out of the
    // serialized data.
    ORVANE_FIELD(m_OwnRect, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_PendingRefresh, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_DrivenTracker, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_METHOD(".ctor", &AspectRatioFitter::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_FitMode", &AspectRatioFitter::get_FitMode, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_FitMode", &AspectRatioFitter::set_FitMode, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Ratio", &AspectRatioFitter::get_Ratio, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_Ratio", &AspectRatioFitter::set_Ratio, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ArrangeHorizontal", &AspectRatioFitter::ArrangeHorizontal, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ArrangeVertical", &AspectRatioFitter::ArrangeVertical, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("RefreshRect", &AspectRatioFitter::RefreshRect, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnEnable", &AspectRatioFitter::OnEnable, kOrvaneInstance, UiBehaviourBase::kSlotOnEnable);
    ORVANE_METHOD("OnDisable", &AspectRatioFitter::OnDisable, kOrvaneInstance, UiBehaviourBase::kSlotOnDisable);
    ORVANE_METHOD("Update", &AspectRatioFitter::Update, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnRectTransformDimensionsChange", &AspectRatioFitter::OnRectTransformDimensionsChange, kOrvaneInstance,
        UiBehaviourBase::kSlotOnRectTransformDimensionsChange);
}
