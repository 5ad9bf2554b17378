/*
 * Queues and runs layout for a subtree. Marking a rectangle climbs to the topmost group in an
 * unbroken chain of live group drivers, and a pooled rebuilder for that root goes to
 * UiRebuildRegistry. When run, it walks the subtree four times: measure and arrange horizontally,
 * then measure and arrange vertically. Measuring goes from the children up, arranging from the
 * parent down. A rebuilder belongs to the pool except while it is queued or running, and has to be
 * given back exactly once.
 */
#include "managed/ui-package/layout/UiLayoutRebuilder.h"

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/events/InstancePool.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/layout/IUiLayoutGroupDriver.h"
#include "managed/ui-package/layout/IUiLayoutSelfDriver.h"
#include "managed/ui-package/layout/IUiLayoutSource.h"
#include "managed/ui-package/rendering/UiRebuildRegistry.h"

namespace
{
using VorelEngine::Object;
using VorelEngine::RectTransform;
using VorelEngine::UI::IUiLayoutDriver;
using VorelEngine::UI::IUiLayoutGroupDriver;
using VorelEngine::UI::IUiLayoutSelfDriver;
using VorelEngine::UI::IUiLayoutSource;
using VorelEngine::UI::UiLayoutRebuilder;
using ComponentPool = VorelEngine::Events::ListPool<OrvaneObject*>;

constexpr const char* kTextPrefix = "(Layout Rebuilder for) ";

// These adapters give the walks one function type for four interface calls. The casts hold because
// each walk fetches its components by the matching interface.
void CallMeasureHorizontal(OrvaneObject* component) { static_cast<IUiLayoutSource*>(component)->MeasureHorizontal(); }
void CallMeasureVertical(OrvaneObject* component) { static_cast<IUiLayoutSource*>(component)->MeasureVertical(); }
void CallArrangeHorizontal(OrvaneObject* component) { static_cast<IUiLayoutDriver*>(component)->ArrangeHorizontal(); }
void CallArrangeVertical(OrvaneObject* component) { static_cast<IUiLayoutDriver*>(component)->ArrangeVertical(); }

// Given to the pool as its callback, so that a rebuilder put back does not keep hold of its former
// root.
void ResetOf(UiLayoutRebuilder* rebuilder) { rebuilder->ResetRebuilder(); }

// A parent counts only when it is a rectangle transform.
RectTransform* RectParentOf(VorelEngine::Transform* transform) { return OrvaneAs<RectTransform>(transform->get_parent()); }

// A component that is no behaviour counts as not live here, while IsInactiveBehaviour does not
// call it inactive either; the two are not opposites.
bool IsLiveBehaviour(OrvaneObject* component)
{
    auto* behaviour = OrvaneAs<VorelEngine::Behaviour>(component);
    return behaviour != nullptr && Object::op_Inequality(behaviour, nullptr) && behaviour->get_isActiveAndEnabled();
}

bool AnyLive(UiLayoutRebuilder::ComponentList* list)
{
    for (int32_t i = 0; i < list->get_Count(); ++i)
    {
        if (IsLiveBehaviour(list->get_Item(i)))
            return true;
    }
    return false;
}
}

namespace VorelEngine::UI
{
// All three stay null until the static constructor has run, so entry points go through
// OrvaneEnsureClassInitialized first.
Events::InstancePool<UiLayoutRebuilder*>* UiLayoutRebuilder::s_Pool = nullptr;
Events::EventListener<OrvaneObject*>* UiLayoutRebuilder::s_ResetAction = nullptr;
RectTransform::ReapplyDrivenProperties* UiLayoutRebuilder::s_ReapplyHandler = nullptr;

// The reset delegate must exist before the pool is constructed with it. The reapply handler is
// also kept in a static, beside its subscription.
void UiLayoutRebuilder::cctor()
{
    s_ResetAction = OrvaneNewDelegate<Events::EventListener<OrvaneObject*>>(nullptr, &ResetOf);
    auto* pool = OrvaneNew<Events::InstancePool<UiLayoutRebuilder*>>();
    pool->ctor(nullptr, s_ResetAction);
    s_Pool = pool;
    s_ReapplyHandler = OrvaneNewDelegate<RectTransform::ReapplyDrivenProperties>(nullptr, &UiLayoutRebuilder::OnDrivenPropertiesReapplied);
    RectTransform::add_reapplyDrivenProperties(s_ReapplyHandler);
}

// Use this instead of s_Pool, which may still be null when the class has not been initialized.
Events::InstancePool<UiLayoutRebuilder*>* UiLayoutRebuilder::Pool()
{
    OrvaneEnsureClassInitialized(OrvaneClassOf<UiLayoutRebuilder>());
    return s_Pool;
}

// The first mark also subscribes the rebuilder to the engine's reapply requests.
void UiLayoutRebuilder::MarkForRebuild(RectTransform* rect)
{
    OrvaneEnsureClassInitialized(OrvaneClassOf<UiLayoutRebuilder>());
    if (Object::op_Equality(rect, nullptr) || Object::op_Equality(rect->get_gameObject(), nullptr))
        return;
    ComponentList* list = ComponentPool::Get();
    RectTransform* root = rect;
    RectTransform* parent = rect;
    // Starts true so that the first parent is examined. After a parent without a live group driver
    // the next turn leaves the loop, before any higher ancestor is asked.
    bool found = true;
    for (;;)
    {
        parent = RectParentOf(parent);
        if (!found || Object::op_Equality(parent, nullptr) || Object::op_Equality(parent->get_gameObject(), nullptr))
            break;
        parent->GetComponents(System::TypeOf<IUiLayoutGroupDriver>(), list);
        found = AnyLive(list);
        // With groups A over B over the marked rectangle, root moves to B and then to A. If B had
        // no live driver the climb would end there and root would stay the marked rectangle, even
        // though A is a group.
        if (found)
            root = parent;
    }
    // When no parent took over, a pass is worth queuing only if the rectangle has a live driver of
    // its own. The list is lent to HasLiveDriver, as its contents are no longer needed.
    if (root != rect || HasLiveDriver(rect, list))
        QueueRootPass(root);
    ComponentPool::Release(list);
}

bool UiLayoutRebuilder::HasLiveDriver(RectTransform* rect, ComponentList* list)
{
    if (Object::op_Equality(rect, nullptr) || Object::op_Equality(rect->get_gameObject(), nullptr))
        return false;
    // Asks for any driver, not just group drivers, so a rectangle that only sizes itself also
    // qualifies.
    rect->GetComponents(System::TypeOf<IUiLayoutDriver>(), list);
    return AnyLive(list);
}

void UiLayoutRebuilder::QueueRootPass(RectTransform* root)
{
    if (Object::op_Equality(root, nullptr))
        return;
    Events::InstancePool<UiLayoutRebuilder*>* pool = Pool();
    UiLayoutRebuilder* rebuilder = pool->Get();
    rebuilder->InitRebuilder(root);
    // A refused rebuilder is not held by the queue and goes back at once. An accepted one is given
    // back by OnLayoutRebuilt, so releasing it here as well would return it twice.
    if (!UiRebuildRegistry::TryQueueLayoutRebuild(static_cast<IUiRebuildTarget*>(static_cast<OrvaneObject*>(rebuilder))))
        pool->Release(rebuilder);
}

// Runs the pass immediately, past the registry, and starts at exactly the rectangle given, without
// climbing to a parent group. A null pointer raises an argument error.
void UiLayoutRebuilder::ForceRebuildNow(RectTransform* root)
{
    if (root == nullptr)
        OrvaneRaiseArgumentNull("layoutRoot");
    Events::InstancePool<UiLayoutRebuilder*>* pool = Pool();
    UiLayoutRebuilder* rebuilder = pool->Get();
    rebuilder->InitRebuilder(root);
    try
    {
        rebuilder->RunStage(DuringLayout);
    }
    catch (...)
    {
        // A measuring or arranging call may throw; the rebuilder is returned before the error
        // travels on.
        pool->Release(rebuilder);
        throw;
    }
    pool->Release(rebuilder);
}

// Compacts in place, keeping the order of what stays.
void UiLayoutRebuilder::DropInactiveBehaviours(ComponentList* list)
{
    int32_t kept = 0;
    const int32_t count = list->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        OrvaneObject* component = list->get_Item(i);
        if (IsInactiveBehaviour(component))
            continue;
        // With A, inactive, B, inactive, A stays at 0 and B moves to 1, so kept ends at 2 and the
        // loop below trims two entries. The test avoids writing an entry onto itself.
        if (kept != i)
            list->set_Item(kept, component);
        ++kept;
    }
    // Removing from the end means no remaining entry has to shift.
    while (list->get_Count() > kept)
        list->RemoveAt(list->get_Count() - 1);
}

bool UiLayoutRebuilder::IsInactiveBehaviour(OrvaneObject* component)
{
    auto* behaviour = OrvaneAs<Behaviour>(component);
    return behaviour != nullptr && !behaviour->get_isActiveAndEnabled();
}

// Children are handled before the rectangle's own sources, because a group builds its totals from
// what its children report. Each level of the recursion borrows its own list, which must survive
// the calls for the children.
void UiLayoutRebuilder::MeasureWalk(RectTransform* rect, LayoutAction action)
{
    if (Object::op_Equality(rect, nullptr))
        return;
    ComponentList* list = ComponentPool::Get();
    rect->GetComponents(System::TypeOf<IUiLayoutSource>(), list);
    DropInactiveBehaviours(list);
    // A rectangle with neither a live source nor a group driver ends the walk for its whole
    // subtree. GetComponent is not filtered for activity, so a disabled group still lets its
    // children be measured.
    if (list->get_Count() > 0 || Object::op_Inequality(rect->GetComponent(System::TypeOf<IUiLayoutGroupDriver>()), nullptr))
    {
        const int32_t childCount = rect->get_childCount();
        for (int32_t i = 0; i < childCount; ++i)
            MeasureWalk(OrvaneAs<RectTransform>(rect->GetChild(i)), action);
        for (int32_t i = 0; i < list->get_Count(); ++i)
            action(list->get_Item(i));
    }
    ComponentPool::Release(list);
}

// Works from the parent down: a child's drivers can rely on the size its parent has just given it.
// Where no live driver is found the walk stops, and the subtree below is not arranged.
void UiLayoutRebuilder::ArrangeWalk(RectTransform* rect, LayoutAction action)
{
    if (Object::op_Equality(rect, nullptr))
        return;
    ComponentList* list = ComponentPool::Get();
    rect->GetComponents(System::TypeOf<IUiLayoutDriver>(), list);
    DropInactiveBehaviours(list);
    if (list->get_Count() > 0)
    {
        OrvaneClass* selfDriver = OrvaneClassOf<IUiLayoutSelfDriver>();
        // Drivers of the own rectangle go first, so that the drivers in the second loop place
        // children inside the final size.
        for (int32_t i = 0; i < list->get_Count(); ++i)
        {
            if (OrvaneIsInstance(list->get_Item(i), selfDriver))
                action(list->get_Item(i));
        }
        for (int32_t i = 0; i < list->get_Count(); ++i)
        {
            if (!OrvaneIsInstance(list->get_Item(i), selfDriver))
                action(list->get_Item(i));
        }
        const int32_t childCount = rect->get_childCount();
        for (int32_t i = 0; i < childCount; ++i)
            ArrangeWalk(OrvaneAs<RectTransform>(rect->GetChild(i)), action);
    }
    ComponentPool::Release(list);
}

void UiLayoutRebuilder::InitRebuilder(RectTransform* root)
{
    m_Root = root;
    // The hash is stored because Equals must keep giving the same answer while the rebuilder is
    // queued, even if the root goes away meanwhile.
    m_RootHash = root->GetHashCode();
}

void UiLayoutRebuilder::ResetRebuilder()
{
    m_Root = nullptr;
    m_RootHash = 0;
}

// Stages other than DuringLayout are ignored. The horizontal axis is finished before the vertical
// one starts, so a height may depend on the width just arranged. The first walk also refills each
// live group's child list, which the later three use.
void UiLayoutRebuilder::RunStage(UiRebuildStage stage)
{
    if (stage != DuringLayout)
        return;
    MeasureWalk(m_Root, &CallMeasureHorizontal);
    ArrangeWalk(m_Root, &CallArrangeHorizontal);
    MeasureWalk(m_Root, &CallMeasureVertical);
    ArrangeWalk(m_Root, &CallArrangeVertical);
}

Transform* UiLayoutRebuilder::get_RebuildTransform() { return m_Root; }

// Ends the queue's hold on the rebuilder; after this call it may be handed out again for another
// root.
void UiLayoutRebuilder::OnLayoutRebuilt() { Pool()->Release(this); }

// Tells the owner of the queue that the root vanished between marking and running.
bool UiLayoutRebuilder::IsGone() { return Object::op_Equality(m_Root, nullptr); }

// Compares stored root hashes instead of the rebuilders themselves, so two rebuilders made for the
// same root are equal and can be recognised as duplicates.
bool UiLayoutRebuilder::Equals(OrvaneObject* other)
{
    auto* rebuilder = OrvaneAs<UiLayoutRebuilder>(other);
    return rebuilder != nullptr && rebuilder->m_RootHash == m_RootHash;
}

OrvaneString* UiLayoutRebuilder::ToString()
{
    // Without a root the second part is null, which managed string concatenation treats as empty,
    // leaving just the prefix.
    OrvaneString* root = m_Root != nullptr ? OrvaneCallVirtual<OrvaneString*>(m_Root, OrvaneObject::kSlotToString) : nullptr;
    return System::String_Concat(OrvaneNewString(kTextPrefix), root);
}
}

using VorelEngine::UI::UiLayoutRebuilder;

// The pool of rebuilders is a generic instantiation, and this one needs its own class description
// before cctor can create it.
ORVANE_CLASS(VorelEngine::Events::InstancePool<UiLayoutRebuilder*>, "VorelEngine.Events", "InstancePool`1", kCoreModule, System::Object)
{
    VorelEngine::Events::DescribeInstancePool<UiLayoutRebuilder*>(builder);
}

ORVANE_CLASS(UiLayoutRebuilder, "VorelEngine.UI", "UiLayoutRebuilder", kUiModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_INTERFACE(VorelEngine::UI::IUiRebuildTarget);
    ORVANE_FIELD(m_Root, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_RootHash, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_Pool, kOrvaneFieldPrivate | kOrvaneFieldReadOnly);
    ORVANE_STATIC_FIELD(s_ResetAction, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_ReapplyHandler, kOrvaneFieldPrivate);
    // Registered as the static constructor, this is what OrvaneEnsureClassInitialized triggers.
    ORVANE_STATIC_CONSTRUCTOR(&UiLayoutRebuilder::cctor);
    ORVANE_METHOD("MarkForRebuild", &UiLayoutRebuilder::MarkForRebuild, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ForceRebuildNow", &UiLayoutRebuilder::ForceRebuildNow, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("QueueRootPass", &UiLayoutRebuilder::QueueRootPass, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("HasLiveDriver", &UiLayoutRebuilder::HasLiveDriver, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("DropInactiveBehaviours", &UiLayoutRebuilder::DropInactiveBehaviours, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("OnDrivenPropertiesReapplied", &UiLayoutRebuilder::OnDrivenPropertiesReapplied, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("InitRebuilder", &UiLayoutRebuilder::InitRebuilder, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ResetRebuilder", &UiLayoutRebuilder::ResetRebuilder, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("RunStage", &UiLayoutRebuilder::RunStage, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_RebuildTransform", &UiLayoutRebuilder::get_RebuildTransform, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnLayoutRebuilt", &UiLayoutRebuilder::OnLayoutRebuilt, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnGraphicRebuilt", &UiLayoutRebuilder::OnGraphicRebuilt, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("IsGone", &UiLayoutRebuilder::IsGone, kOrvaneInstance, kOrvaneNotVirtual);
    // Equals and GetHashCode take over the object slots as a pair, since hashed collections need
    // equal rebuilders to have equal hashes.
    ORVANE_METHOD("Equals", &UiLayoutRebuilder::Equals, kOrvaneInstance, OrvaneObject::kSlotEquals);
    ORVANE_METHOD("GetHashCode", &UiLayoutRebuilder::GetHashCode, kOrvaneInstance, OrvaneObject::kSlotGetHashCode);
    ORVANE_METHOD("ToString", &UiLayoutRebuilder::ToString, kOrvaneInstance, OrvaneObject::kSlotToString);
}
