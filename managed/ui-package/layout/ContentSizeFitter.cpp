/*
 * Turns the sizes reported by layout queries into rectangle sizes, one axis at a time. Property
 * changes, enabling and changed dimensions lead to MarkFitStale, which only requests a rebuild;
 * FitAxis does the sizing later, reached through ArrangeHorizontal and ArrangeVertical. Both axes
 * share one tracker of driven properties, which the horizontal step empties, so that step has to
 * run before the vertical one.
 */
#include "managed/ui-package/layout/ContentSizeFitter.h"

#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"
#include "managed/ui-package/layout/IUiLayoutSelfDriver.h"
#include "managed/ui-package/layout/UiLayoutQuery.h"
#include "managed/ui-package/layout/UiLayoutRebuilder.h"
#include "managed/ui-package/rendering/UiSetPropertyHelper.h"

namespace VorelEngine::UI
{
void ContentSizeFitter::set_WidthFit(UiContentFit value)
{
    // A rebuild is requested only when ChangeValue reports a change, so assigning the current
    // value costs no layout work.
    if (UiSetPropertyHelper::ChangeValue(m_WidthFit, value))
        MarkFitStale();
}

void ContentSizeFitter::set_HeightFit(UiContentFit value)
{
    if (UiSetPropertyHelper::ChangeValue(m_HeightFit, value))
        MarkFitStale();
}

RectTransform* ContentSizeFitter::GetOwnRect()
{
    if (Object::op_Equality(m_OwnRect, nullptr))
        m_OwnRect = GetComponent<RectTransform>();
    return m_OwnRect;
}

// Clearing here drops the entries of both axes from the previous pass; ArrangeVertical only adds
// its own. Run in the opposite order, this would discard the height entry just made.
void ContentSizeFitter::ArrangeHorizontal()
{
    m_DrivenTracker.Clear();
    FitAxis(0);
}

void ContentSizeFitter::FitAxis(int32_t axis)
{
    const UiContentFit fit = axis == 0 ? m_WidthFit : m_HeightFit;
    RectTransform* rect = GetOwnRect();
    if (fit == FitNone)
    {
        // The rectangle is still registered, but with no driven property, and its size on this
        // axis is left as it is.
        m_DrivenTracker.Add(this, rect, 0);
        return;
    }
    // The width flag for axis 0, the height flag for axis 1; AspectRatioFitter names the same
    // values kDrivenSizeX and kDrivenSizeY.
    m_DrivenTracker.Add(this, rect, axis == 0 ? 4096 : 8192);
    // Any fit other than FitMinimum that gets this far takes the preferred size.
    const float size = fit == FitMinimum ? UiLayoutQuery::QueryLeastSize(rect, axis) : UiLayoutQuery::QueryIdealSize(rect, axis);
    rect->SetSizeWithCurrentAnchors(axis, size);
}

void ContentSizeFitter::MarkFitStale()
{
    if (IsLive())
        UiLayoutRebuilder::MarkForRebuild(GetOwnRect());
}

void ContentSizeFitter::OnEnable()
{
    UiBehaviourBase::BaseOnEnable();
    MarkFitStale();
}

// Calls the rebuilder directly, without the IsLive test of MarkFitStale, so the layout is
// requested even if the component no longer counts as live. The tracker is cleared first, so the
// fitter stops claiming the size before that rebuild.
void ContentSizeFitter::OnDisable()
{
    m_DrivenTracker.Clear();
    UiLayoutRebuilder::MarkForRebuild(GetOwnRect());
    UiBehaviourBase::BaseOnDisable();
}
}

using VorelEngine::UI::ContentSizeFitter;
using VorelEngine::UI::UiBehaviourBase;

ORVANE_CLASS(VorelEngine::UI::UiContentFit, "VorelEngine.UI", "UiContentFit", kUiModule, System::Enum) {}

ORVANE_CLASS(ContentSizeFitter, "VorelEngine.UI", "ContentSizeFitter", kUiModule, UiBehaviourBase)
{
    // Declares the class as a layout self driver, the role in which its two Arrange methods are
    // called.
    ORVANE_INTERFACE(VorelEngine::UI::IUiLayoutSelfDriver);
    ORVANE_FIELD(m_WidthFit, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_HeightFit, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<ContentSizeFitter>(), "ContentSizeFitter");
    // The cached rectangle and the tracker are not serialized; GetOwnRect finds the rectangle
    // again and each pass refills the tracker.
    ORVANE_FIELD(m_OwnRect, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_DrivenTracker, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_METHOD(".ctor", &ContentSizeFitter::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_WidthFit", &ContentSizeFitter::get_WidthFit, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_WidthFit", &ContentSizeFitter::set_WidthFit, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_HeightFit", &ContentSizeFitter::get_HeightFit, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_HeightFit", &ContentSizeFitter::set_HeightFit, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ArrangeHorizontal", &ContentSizeFitter::ArrangeHorizontal, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ArrangeVertical", &ContentSizeFitter::ArrangeVertical, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("FitAxis", &ContentSizeFitter::FitAxis, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("MarkFitStale", &ContentSizeFitter::MarkFitStale, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnEnable", &ContentSizeFitter::OnEnable, kOrvaneInstance, UiBehaviourBase::kSlotOnEnable);
    ORVANE_METHOD("OnDisable", &ContentSizeFitter::OnDisable, kOrvaneInstance, UiBehaviourBase::kSlotOnDisable);
    ORVANE_METHOD("OnRectTransformDimensionsChange", &ContentSizeFitter::OnRectTransformDimensionsChange, kOrvaneInstance,
        UiBehaviourBase::kSlotOnRectTransformDimensionsChange);
}
