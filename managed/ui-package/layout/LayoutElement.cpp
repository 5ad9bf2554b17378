/*
 * Holds explicit layout sizes for a rectangle and asks for a rebuild when they change. The setters
 * go through Change, which compares and stores, and then through MarkElementDirty, which hands the
 * rectangle to UiLayoutRebuilder while the element is live. Enabling, disabling, a new parent and
 * applied animation values mark it too, without any comparison. The class is registered as both a
 * layout source and an ignorer, so queries and parent groups can read the stored values.
 */
#include "managed/ui-package/layout/LayoutElement.h"

#include "managed/engine-api/core/RectTransform.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"
#include "managed/ui-package/layout/IUiLayoutIgnorer.h"
#include "managed/ui-package/layout/IUiLayoutSource.h"
#include "managed/ui-package/layout/UiLayoutRebuilder.h"
#include "managed/ui-package/rendering/UiSetPropertyHelper.h"

namespace VorelEngine::UI
{
void LayoutElement::ctor()
{
    // A negative size means no value, whereas 0 would be a real answer that overrides lower
    // priorities. The sizes must therefore be set here and not left at zero.
    m_LeastWidth = -1.0f;
    m_LeastHeight = -1.0f;
    m_IdealWidth = -1.0f;
    m_IdealHeight = -1.0f;
    m_StretchWidth = -1.0f;
    m_StretchHeight = -1.0f;
    m_SourcePriority = 1;
    UiBehaviourBase::ctor();
}

template<class T>
void LayoutElement::Change(T& field, T value)
{
    // The mark follows the store and is skipped for an equal value, so writing the same size again
    // costs no layout pass.
    if (UiSetPropertyHelper::ChangeValue(field, value))
        MarkElementDirty();
}

void LayoutElement::set_IsLayoutIgnored(bool value) { Change(m_SkipLayout, value); }
void LayoutElement::set_LeastWidth(float value) { Change(m_LeastWidth, value); }
void LayoutElement::set_LeastHeight(float value) { Change(m_LeastHeight, value); }
void LayoutElement::set_IdealWidth(float value) { Change(m_IdealWidth, value); }
void LayoutElement::set_IdealHeight(float value) { Change(m_IdealHeight, value); }
void LayoutElement::set_StretchWidth(float value) { Change(m_StretchWidth, value); }
void LayoutElement::set_StretchHeight(float value) { Change(m_StretchHeight, value); }
// A priority change is marked like a size change, because it can alter which source answers a
// query.
void LayoutElement::set_SourcePriority(int32_t value) { Change(m_SourcePriority, value); }

// A transform that is not a rectangle transform marks nothing.
void LayoutElement::MarkElementDirty()
{
    // An element that isn't live still stores the new value; the mark made in OnEnable brings it
    // into the layout later.
    if (!IsLive())
        return;
    // The cast gives null for another kind of transform. The rebuilder works out the root from
    // this rectangle, which can be a parent group instead of the rectangle itself.
    UiLayoutRebuilder::MarkForRebuild(OrvaneAs<RectTransform>(get_transform()));
}

void LayoutElement::OnEnable()
{
    // The base part runs first, so the element is set up before it asks for a layout that counts
    // its values.
    UiBehaviourBase::BaseOnEnable();
    MarkElementDirty();
}

void LayoutElement::OnDisable()
{
    // Marked before the base part takes the element down, the reverse of the order in OnEnable.
    // The layout has to run again because the element's values no longer count.
    MarkElementDirty();
    UiBehaviourBase::BaseOnDisable();
}
}

using VorelEngine::UI::LayoutElement;
using VorelEngine::UI::UiBehaviourBase;

ORVANE_CLASS(LayoutElement, "VorelEngine.UI", "LayoutElement", kUiModule, UiBehaviourBase)
{
    // The two interfaces are independent: one offers the sizes, the other the answer of
    // m_SkipLayout.
    ORVANE_INTERFACE(VorelEngine::UI::IUiLayoutSource);
    ORVANE_INTERFACE(VorelEngine::UI::IUiLayoutIgnorer);
    ORVANE_FIELD(m_SkipLayout, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_LeastWidth, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_LeastHeight, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_IdealWidth, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_IdealHeight, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_StretchWidth, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_StretchHeight, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_SourcePriority, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<LayoutElement>(), "LayoutElement");
    ORVANE_METHOD(".ctor", &LayoutElement::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IsLayoutIgnored", &LayoutElement::get_IsLayoutIgnored, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_IsLayoutIgnored", &LayoutElement::set_IsLayoutIgnored, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_LeastWidth", &LayoutElement::get_LeastWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_LeastWidth", &LayoutElement::set_LeastWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_LeastHeight", &LayoutElement::get_LeastHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_LeastHeight", &LayoutElement::set_LeastHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IdealWidth", &LayoutElement::get_IdealWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_IdealWidth", &LayoutElement::set_IdealWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IdealHeight", &LayoutElement::get_IdealHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_IdealHeight", &LayoutElement::set_IdealHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_StretchWidth", &LayoutElement::get_StretchWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_StretchWidth", &LayoutElement::set_StretchWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_StretchHeight", &LayoutElement::get_StretchHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_StretchHeight", &LayoutElement::set_StretchHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_SourcePriority", &LayoutElement::get_SourcePriority, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_SourcePriority", &LayoutElement::set_SourcePriority, kOrvaneInstance, kOrvaneNotVirtual);
    // Both bodies are empty but still registered, because IUiLayoutSource declares them as
    // abstract methods.
    ORVANE_METHOD("MeasureHorizontal", &LayoutElement::MeasureHorizontal, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("MeasureVertical", &LayoutElement::MeasureVertical, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("MarkElementDirty", &LayoutElement::MarkElementDirty, kOrvaneInstance, kOrvaneNotVirtual);
    // The lifecycle methods take the base class's slots, so calls made through UiBehaviourBase
    // arrive here.
    ORVANE_METHOD("OnEnable", &LayoutElement::OnEnable, kOrvaneInstance, UiBehaviourBase::kSlotOnEnable);
    ORVANE_METHOD("OnDisable", &LayoutElement::OnDisable, kOrvaneInstance, UiBehaviourBase::kSlotOnDisable);
    // Handled before and after the move, so a rebuild is requested under the old parent and again
    // under the new one.
    ORVANE_METHOD("OnBeforeTransformParentChanged", &LayoutElement::OnBeforeTransformParentChanged, kOrvaneInstance,
        UiBehaviourBase::kSlotOnBeforeTransformParentChanged);
    ORVANE_METHOD("OnTransformParentChanged", &LayoutElement::OnTransformParentChanged, kOrvaneInstance, UiBehaviourBase::kSlotOnTransformParentChanged);
    ORVANE_METHOD("OnDidApplyAnimationProperties", &LayoutElement::OnDidApplyAnimationProperties, kOrvaneInstance,
        UiBehaviourBase::kSlotOnDidApplyAnimationProperties);
}
