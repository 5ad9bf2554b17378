/*
 * Collects the children that take part in layout, turns stored margins and the child anchor into
 * offsets, and writes child positions through the driven-property tracker. A subclass measures
 * first: collecting refills the child list and clears the tracker, then the totals are stored per
 * axis, and the arranging step asks for a start offset and places each child. Changes to settings,
 * children, size or enabled state end in a mark on UiLayoutRebuilder, put off by one frame when a
 * layout pass is already running. The tables at the end register the class, its fields and its
 * virtual slots with the managed runtime.
 */
#include "managed/ui-package/layout/UiLayoutGroup.h"

#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/events/InstancePool.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"
#include "managed/ui-package/layout/IUiLayoutGroupDriver.h"
#include "managed/ui-package/layout/IUiLayoutIgnorer.h"
#include "managed/ui-package/layout/IUiLayoutSource.h"
#include "managed/ui-package/layout/UiLayoutRebuilder.h"
#include "managed/ui-package/rendering/UiRebuildRegistry.h"

namespace
{
using VorelEngine::Object;
using VorelEngine::RectTransform;
using ComponentPool = VorelEngine::Events::ListPool<OrvaneObject*>;
using ComponentList = System::Collections::Generic::List<OrvaneObject*>;

// Takes part unless every ignorer answers true; disabled ignorers count like enabled ones.
bool TakesPart(ComponentList* ignorers)
{
    // Without this test a child with no ignorer would fall through the loop to the final false and
    // be left out.
    if (ignorers->get_Count() == 0)
        return true;
    for (int32_t i = 0; i < ignorers->get_Count(); ++i)
    {
        // One false answer is enough: with answers true, false the second one returns true and the
        // child stays in layout.
        if (!static_cast<VorelEngine::UI::IUiLayoutIgnorer*>(ignorers->get_Item(i))->get_IsLayoutIgnored())
            return true;
    }
    return false;
}

// The parameter lives in the coroutine frame across the yield. MarkForRebuild repeats its own null
// check on it, so a rectangle that equals null by the next frame is passed over.
OrvaneCoroutine MarkNextFrame(RectTransform* rect)
{
    co_yield nullptr;
    VorelEngine::UI::UiLayoutRebuilder::MarkForRebuild(rect);
}
}

namespace VorelEngine::UI
{
void UiLayoutGroup::ctor()
{
    m_LayoutChildren = System::Collections::Generic::List<OrvaneObject*>::New();
    UiBehaviourBase::ctor();
    // Margins that are already set by this point are kept; otherwise an empty set is made, because
    // PaddingAlong and StartOffsetAlong read m_Margins without a null check.
    if (m_Margins == nullptr)
    {
        m_Margins = OrvaneNew<RectOffset>();
        m_Margins->ctor();
    }
}

// Marks the group when the reference is replaced. Sides edited through get_Padding do not pass
// here, so this setter marks nothing for them.
void UiLayoutGroup::set_Padding(RectOffset* value)
{
    if (UiSetPropertyHelper::ChangeReference(m_Margins, value))
        MarkGroupDirty();
}

RectTransform* UiLayoutGroup::GetRectTransform()
{
    if (Object::op_Equality(m_RectCache, nullptr))
        m_RectCache = GetComponent<RectTransform>();
    return m_RectCache;
}

RectTransform* UiLayoutGroup::LayoutChildAt(int32_t index) { return static_cast<RectTransform*>(m_LayoutChildren->get_Item(index)); }

// Has to run before any child is placed in a pass: it ends by clearing the tracker, which would
// wipe registrations made earlier. When the own rectangle equals null the child list stays empty
// and the tracker is left as it was.
void UiLayoutGroup::CollectLayoutChildren()
{
    m_LayoutChildren->Clear();
    RectTransform* rect = GetRectTransform();
    if (Object::op_Equality(rect, nullptr))
        return;
    ComponentList* ignorers = ComponentPool::Get();
    const int32_t childCount = rect->get_childCount();
    for (int32_t i = 0; i < childCount; ++i)
    {
        // The cast gives null for a child with a plain transform, which is skipped together with
        // children inactive in the hierarchy.
        auto* child = OrvaneAs<RectTransform>(rect->GetChild(i));
        if (child == nullptr || !child->get_gameObject()->get_activeInHierarchy())
            continue;
        // One pooled list serves every child, so this relies on GetComponents replacing the
        // previous contents.
        child->GetComponents(System::TypeOf<IUiLayoutIgnorer>(), ignorers);
        if (TakesPart(ignorers))
            m_LayoutChildren->Add(child);
    }
    ComponentPool::Release(ignorers);
    // Drops the holds of the previous arrangement, so a child that has left the list is no longer
    // driven; PlaceChildAlong registers the current ones again.
    m_DrivenTracker.Clear();
}

// Axis 0 fills the x parts read by the width getters, axis 1 the y parts read by the height
// getters.
void UiLayoutGroup::StoreAxisTotals(float least, float ideal, float stretch, int32_t axis)
{
    m_TotalLeast.set_Item(axis, least);
    m_TotalIdeal.set_Item(axis, ideal);
    m_TotalStretch.set_Item(axis, stretch);
}

float UiLayoutGroup::AlignmentAlong(int32_t axis)
{
    // The anchor counts cells row by row, three to a row: 5 gives column 5 % 3 = 2, so 1.0 across,
    // and row 5 / 3 = 1, so 0.5 down. The 0-8 range is what keeps the result between 0 and 1.
    const int32_t step = axis == 0 ? m_ChildAnchor % 3 : m_ChildAnchor / 3;
    return static_cast<float>(step) * 0.5f;
}

float UiLayoutGroup::PaddingAlong(int32_t axis) { return static_cast<float>(axis == 0 ? m_Margins->get_horizontal() : m_Margins->get_vertical()); }

float UiLayoutGroup::StartOffsetAlong(int32_t axis, float requiredSpaceWithoutPadding)
{
    const float required = requiredSpaceWithoutPadding + PaddingAlong(axis);
    const float available = GetRectTransform()->get_rect().get_size().get_Item(axis);
    // With height 100, top and bottom 10 each, content 40 and anchor 4, required is 60 and surplus
    // 40, so content starts at 10 + 40 * 0.5 = 30. Content of 100 makes the surplus -20 and the
    // start 0: the overflow is shared out by the same alignment.
    const float surplus = available - required;
    return static_cast<float>(axis == 0 ? m_Margins->get_left() : m_Margins->get_top()) + surplus * AlignmentAlong(axis);
}

void UiLayoutGroup::PlaceChildAlong(RectTransform* rect, int32_t axis, float pos)
{
    if (Object::op_Equality(rect, nullptr))
        return;
    m_DrivenTracker.Add(this, rect, axis == 0 ? kDrivenAnchorsAndPositionX : kDrivenAnchorsAndPositionY);
    // Edge 0 is the left and 2 the top. The call needs a size, so the current one is handed back;
    // the tracker was told of anchors and position alone.
    rect->SetInsetAndSizeFromParentEdge(axis == 0 ? 0 : 2, pos, rect->get_sizeDelta().get_Item(axis));
}

void UiLayoutGroup::PlaceChildAlong(RectTransform* rect, int32_t axis, float pos, float size)
{
    if (Object::op_Equality(rect, nullptr))
        return;
    // The set registered here includes the size, since this overload decides it too.
    m_DrivenTracker.Add(this, rect, axis == 0 ? kDrivenAnchorsPositionAndSizeX : kDrivenAnchorsPositionAndSizeY);
    rect->SetInsetAndSizeFromParentEdge(axis == 0 ? 0 : 2, pos, size);
}

bool UiLayoutGroup::IsRootGroup()
{
    Transform* parent = get_transform()->get_parent();
    if (parent == nullptr)
        return true;
    // Looks at the direct parent alone. A group below a driverless parent is a root even if a
    // group sits higher up, which matches the climb in MarkForRebuild stopping at such a parent.
    return Object::op_Equality(parent->GetComponent(System::TypeOf<IUiLayoutGroupDriver>()), nullptr);
}

void UiLayoutGroup::MarkGroupDirty()
{
    if (!IsLive())
        return;
    // During a pass the mark is handed to a coroutine, so that the change is queued in a later
    // frame instead of the pass that is running.
    if (UiRebuildRegistry::IsLayoutPassRunning())
        StartCoroutine(DeferredMarkDirty(GetRectTransform()));
    else
        UiLayoutRebuilder::MarkForRebuild(GetRectTransform());
}

System::Collections::IEnumerator* UiLayoutGroup::DeferredMarkDirty(RectTransform* rect) { return MarkNextFrame(rect); }

void UiLayoutGroup::OnEnable()
{
    UiBehaviourBase::BaseOnEnable();
    MarkGroupDirty();
}

void UiLayoutGroup::OnDisable()
{
    m_DrivenTracker.Clear();
    // Marks directly, without the IsLive test and the coroutine of MarkGroupDirty, so the mark
    // does not depend on the state of a group that is being switched off.
    UiLayoutRebuilder::MarkForRebuild(GetRectTransform());
    UiBehaviourBase::BaseOnDisable();
}

// A nested group is resized by its parent group; marking itself then would loop.
void UiLayoutGroup::OnRectTransformDimensionsChange()
{
    UiBehaviourBase::BaseOnRectTransformDimensionsChange();
    if (IsRootGroup())
        MarkGroupDirty();
}
}

using VorelEngine::UI::UiBehaviourBase;
using VorelEngine::UI::UiLayoutGroup;

ORVANE_CLASS(UiLayoutGroup, "VorelEngine.UI", "UiLayoutGroup", kUiModule, UiBehaviourBase)
{
    builder.Abstract();
    // The two interfaces are how other code finds a group: MeasureWalk and UiLayoutQuery look for
    // the source, IsRootGroup and the climb in MarkForRebuild for the group driver.
    ORVANE_INTERFACE(VorelEngine::UI::IUiLayoutSource);
    ORVANE_INTERFACE(VorelEngine::UI::IUiLayoutGroupDriver);
    ORVANE_FIELD(m_Margins, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ChildAnchor, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<UiLayoutGroup>(), "UiLayoutGroup");
    // From here on the fields are working state, refilled by lookup, measuring or collecting, and
    // so kept out of serialization.
    ORVANE_FIELD(m_RectCache, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_DrivenTracker, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_TotalLeast, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_TotalIdeal, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_TotalStretch, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_LayoutChildren, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_METHOD(".ctor", &UiLayoutGroup::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Padding", &UiLayoutGroup::get_Padding, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_Padding", &UiLayoutGroup::set_Padding, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_ChildAlignment", &UiLayoutGroup::get_ChildAlignment, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_ChildAlignment", &UiLayoutGroup::set_ChildAlignment, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_LeastWidth", &UiLayoutGroup::get_LeastWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IdealWidth", &UiLayoutGroup::get_IdealWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_StretchWidth", &UiLayoutGroup::get_StretchWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_LeastHeight", &UiLayoutGroup::get_LeastHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IdealHeight", &UiLayoutGroup::get_IdealHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_StretchHeight", &UiLayoutGroup::get_StretchHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_SourcePriority", &UiLayoutGroup::get_SourcePriority, kOrvaneInstance, kOrvaneNotVirtual);
    // Binds the Base body, not the MeasureHorizontal wrapper: the wrapper calls through this same
    // slot and would recurse without end.
    ORVANE_METHOD("MeasureHorizontal", &UiLayoutGroup::BaseMeasureHorizontal, kOrvaneInstance, UiLayoutGroup::kSlotMeasureHorizontal);
    // These three slots have no body here; a concrete subclass must fill them, as the wrappers in
    // the header call through them.
    ORVANE_ABSTRACT_METHOD("MeasureVertical", void(), UiLayoutGroup::kSlotMeasureVertical);
    ORVANE_ABSTRACT_METHOD("ArrangeHorizontal", void(), UiLayoutGroup::kSlotArrangeHorizontal);
    ORVANE_ABSTRACT_METHOD("ArrangeVertical", void(), UiLayoutGroup::kSlotArrangeVertical);
    ORVANE_METHOD("CollectLayoutChildren", &UiLayoutGroup::CollectLayoutChildren, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("StoreAxisTotals", &UiLayoutGroup::StoreAxisTotals, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AlignmentAlong", &UiLayoutGroup::AlignmentAlong, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("StartOffsetAlong", &UiLayoutGroup::StartOffsetAlong, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("IsRootGroup", &UiLayoutGroup::IsRootGroup, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("MarkGroupDirty", &UiLayoutGroup::MarkGroupDirty, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("DeferredMarkDirty", &UiLayoutGroup::DeferredMarkDirty, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("OnEnable", &UiLayoutGroup::OnEnable, kOrvaneInstance, UiBehaviourBase::kSlotOnEnable);
    ORVANE_METHOD("OnDisable", &UiLayoutGroup::OnDisable, kOrvaneInstance, UiBehaviourBase::kSlotOnDisable);
    ORVANE_METHOD("OnRectTransformDimensionsChange", &UiLayoutGroup::OnRectTransformDimensionsChange, kOrvaneInstance,
        UiBehaviourBase::kSlotOnRectTransformDimensionsChange);
    ORVANE_METHOD("OnTransformChildrenChanged", &UiLayoutGroup::OnTransformChildrenChanged, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnDidApplyAnimationProperties", &UiLayoutGroup::OnDidApplyAnimationProperties, kOrvaneInstance,
        UiBehaviourBase::kSlotOnDidApplyAnimationProperties);
}
