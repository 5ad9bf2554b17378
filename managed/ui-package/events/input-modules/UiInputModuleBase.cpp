/*
 * Gives input modules their shared base: finding the input source, preparing reusable event
 * records, classifying moves and sending hover enter and exit events. OnEnable looks up the event
 * system on the same object, and support checks and new records depend on that reference. The two
 * records are made on first use and then shared by later sends, so a caller must read the consumed
 * flag before preparing the same record again. A pointer carries its own hover state, the entered
 * object and the list of hovered ones, which UpdateHoverTarget keeps in step.
 */
#include "managed/ui-package/events/input-modules/UiInputModuleBase.h"

#include <cmath>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/events/InstancePool.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/events/EventSystem.h"
#include "managed/ui-package/events/UiEventDispatch.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/events/input-modules/UiInputSource.h"

namespace
{
using VorelEngine::Object;
using VorelEngine::Transform;
using ObjectList = System::Collections::Generic::List<OrvaneObject*>;
using ObjectPool = VorelEngine::Events::ListPool<OrvaneObject*>;
}

namespace VorelEngine::UI
{
void UiInputModuleBase::ctor()
{
    m_ResultScratch = ResultList::New();
    UiBehaviourBase::ctor();
}

// Looks for the source in order: the override, the default found earlier, a plain source on this
// object, and last a newly added one. An override that is null or no longer alive falls through to
// the default.
UiInputSource* UiInputModuleBase::GetInputSource()
{
    if (Object::op_Implicit(m_SourceOverride))
        return m_SourceOverride;
    if (!Object::op_Implicit(m_DefaultSource))
    {
        // The old default may be a dead object whose pointer is not null. The loop and the test
        // after it compare raw pointers, so without this reset they would stop at once and return
        // the dead one.
        m_DefaultSource = nullptr;
        ObjectList* sources = ObjectPool::Get();
        GetComponents<UiInputSource>(sources);
        for (int32_t i = 0; i < sources->get_Count() && m_DefaultSource == nullptr; ++i)
        {
            // A subclass feeds other input on purpose; only a plain source serves as the default.
            auto* source = static_cast<UiInputSource*>(sources->get_Item(i));
            // The exact class is compared, so a derived source is passed over even if it is the
            // only one; a plain one is then added beside it.
            if (source->klass == OrvaneClassOf<UiInputSource>() && Object::op_Implicit(source))
                m_DefaultSource = source;
        }
        // The list is borrowed from a pool and has to go back before the method moves on.
        ObjectPool::Release(sources);
        if (m_DefaultSource == nullptr)
            m_DefaultSource = get_gameObject()->AddComponent<UiInputSource>();
    }
    return m_DefaultSource;
}

UiAxisEventData* UiInputModuleBase::BasePrepareAxisRecord(float x, float y, float deadZone)
{
    if (m_AxisRecord == nullptr)
    {
        m_AxisRecord = OrvaneNew<UiAxisEventData>();
        m_AxisRecord->ctor(m_OwnerSystem);
    }
    // The record is reused, so a flag left from the previous move would make this one look
    // consumed before it was sent.
    m_AxisRecord->ClearConsumed();
    m_AxisRecord->SetMoveAxes(Vector2 { x, y });
    m_AxisRecord->SetDirection(ClassifyMove(x, y, deadZone));
    return m_AxisRecord;
}

UiEventData* UiInputModuleBase::BasePrepareBaseRecord()
{
    if (m_BaseRecord == nullptr)
    {
        m_BaseRecord = OrvaneNew<UiEventData>();
        m_BaseRecord->ctor(m_OwnerSystem);
    }
    m_BaseRecord->ClearConsumed();
    return m_BaseRecord;
}

bool UiInputModuleBase::BaseWantsActivation() { return get_enabled() && get_gameObject()->get_activeInHierarchy(); }

bool UiInputModuleBase::BaseIsSupportedHere() { return Object::op_Implicit(m_OwnerSystem); }

// Takes the first hit whose object is still alive, so the order of the list decides. An empty
// list, or one with only dead objects, gives a default result.
RaycastResult UiInputModuleBase::FirstUsableHit(ResultList* results)
{
    for (int32_t i = 0; i < results->get_Count(); ++i)
    {
        const RaycastResult result = results->get_Item(i);
        if (Object::op_Implicit(result.GetGameObject()))
            return result;
    }
    return RaycastResult {};
}

UiMoveDirection UiInputModuleBase::ClassifyMove(float x, float y, float deadZone)
{
    // Squared lengths are compared, which avoids a square root. Input exactly on the edge of the
    // dead zone counts as a move.
    if (x * x + y * y < deadZone * deadZone)
        return MoveNone;
    // The larger axis wins and a tie goes to the vertical one: (0.5, 0.5) is up, and (-0.8, 0.5)
    // is left.
    if (std::fabs(x) > std::fabs(y))
        return x > 0.0f ? MoveRight : MoveLeft;
    return y > 0.0f ? MoveUp : MoveDown;
}

// Finds the nearest object that is in both parent chains. The search starts at the objects
// themselves, so for a child and its own parent the answer is the parent. Null comes back if
// either is missing or they share no parent.
GameObject* UiInputModuleBase::SharedAncestor(GameObject* a, GameObject* b)
{
    if (!Object::op_Implicit(a) || !Object::op_Implicit(b))
        return nullptr;
    for (Transform* fromA = a->get_transform(); fromA != nullptr; fromA = fromA->get_parent())
    {
        for (Transform* fromB = b->get_transform(); fromB != nullptr; fromB = fromB->get_parent())
        {
            if (Object::op_Equality(fromA, fromB))
                return fromA->get_gameObject();
        }
    }
    return nullptr;
}

// Moves a pointer's hover from the entered object to the target, sending exits and enters only
// below their shared ancestor. With Left and Right both under Panel, going from Left to Right
// sends an exit to Left and an enter to Right, while Panel hears nothing and stays in the list.
// Going from Left to Panel sends only the exit, because the enter loop stops at Panel straight
// away.
void UiInputModuleBase::UpdateHoverTarget(UiPointerEventData* pointer, GameObject* target)
{
    UiPointerEventData::ObjectList* hovered = pointer->GetHoveredObjects();
    if (Object::op_Equality(target, nullptr) || Object::op_Equality(pointer->GetEnteredObject(), nullptr))
    {
        // With no target or nothing entered there is no chain to compare, so whatever is still
        // listed as hovered gets its exit from the list.
        for (int32_t i = 0; i < hovered->get_Count(); ++i)
            UiEventDispatch::Deliver(hovered->get_Item(i), pointer, UiEventDispatch::ExitCaller());
        hovered->Clear();
        if (Object::op_Equality(target, nullptr))
        {
            pointer->SetEnteredObject(nullptr);
            return;
        }
    }
    // Staying on the same live object sends nothing, so this can be called every frame.
    if (Object::op_Equality(pointer->GetEnteredObject(), target) && Object::op_Implicit(target))
        return;

    GameObject* root = SharedAncestor(pointer->GetEnteredObject(), target);
    Transform* rootTransform = Object::op_Implicit(root) ? root->get_transform() : nullptr;
    if (Object::op_Implicit(pointer->GetEnteredObject()))
    {
        for (Transform* left = pointer->GetEnteredObject()->get_transform(); left != nullptr; left = left->get_parent())
        {
            // The shared ancestor and everything above it stay hovered. Without a shared ancestor
            // the walk runs to the top of the hierarchy.
            if (rootTransform != nullptr && Object::op_Equality(left, rootTransform))
                break;
            GameObject* exited = left->get_gameObject();
            UiEventDispatch::Deliver(exited, pointer, UiEventDispatch::ExitCaller());
            hovered->Remove(exited);
        }
    }
    // Set before the enters go out, so their receivers already see the new object on the pointer.
    pointer->SetEnteredObject(target);
    for (Transform* reached = target->get_transform(); reached != nullptr; reached = reached->get_parent())
    {
        GameObject* entered = reached->get_gameObject();
        if (root != nullptr && Object::op_Equality(entered, root))
            break;
        UiEventDispatch::Deliver(entered, pointer, UiEventDispatch::EnterCaller());
        // Each object that hears an enter is listed, which is what lets a later call with no
        // target send the matching exits.
        hovered->Add(entered);
    }
}

void UiInputModuleBase::OnEnable()
{
    UiBehaviourBase::BaseOnEnable();
    // The event system has to sit on the same object as the module. The lookup is repeated on each
    // enable and comes before the refresh, which needs its result.
    m_OwnerSystem = GetComponent<EventSystem>();
    if (Object::op_Implicit(m_OwnerSystem))
        m_OwnerSystem->RefreshModules();
}

void UiInputModuleBase::OnDisable()
{
    UiBehaviourBase::BaseOnDisable();
    // The reference is kept after disabling, and the system is asked to refresh so that it can
    // take the change into account.
    if (Object::op_Implicit(m_OwnerSystem))
        m_OwnerSystem->RefreshModules();
}
}

using VorelEngine::UI::UiBehaviourBase;
using VorelEngine::UI::UiInputModuleBase;

ORVANE_CLASS(UiInputModuleBase, "VorelEngine.EventSystems", "UiInputModuleBase", kUiModule, UiBehaviourBase)
{
    builder.Abstract();
    // None of this is serialized: the constructor makes the scratch list, OnEnable finds the
    // system, and the records and the default source are made when first needed.
    ORVANE_FIELD(m_ResultScratch, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_AxisRecord, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_OwnerSystem, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_BaseRecord, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_SourceOverride, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_DefaultSource, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_METHOD(".ctor", &UiInputModuleBase::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    // The one method without a body here; a concrete module has to fill this slot, while the other
    // slots already hold defaults it may replace.
    ORVANE_ABSTRACT_METHOD("RunFrame", void(), UiInputModuleBase::kSlotRunFrame);
    ORVANE_METHOD("PrepareAxisRecord", &UiInputModuleBase::BasePrepareAxisRecord, kOrvaneInstance, UiInputModuleBase::kSlotPrepareAxisRecord);
    ORVANE_METHOD("PrepareBaseRecord", &UiInputModuleBase::BasePrepareBaseRecord, kOrvaneInstance, UiInputModuleBase::kSlotPrepareBaseRecord);
    ORVANE_METHOD("PointerHitsObject", &UiInputModuleBase::BasePointerHitsObject, kOrvaneInstance, UiInputModuleBase::kSlotPointerHitsObject);
    ORVANE_METHOD("WantsActivation", &UiInputModuleBase::BaseWantsActivation, kOrvaneInstance, UiInputModuleBase::kSlotWantsActivation);
    ORVANE_METHOD("OnModuleDeactivated", &UiInputModuleBase::BaseOnModuleDeactivated, kOrvaneInstance, UiInputModuleBase::kSlotOnModuleDeactivated);
    ORVANE_METHOD("OnModuleActivated", &UiInputModuleBase::BaseOnModuleActivated, kOrvaneInstance, UiInputModuleBase::kSlotOnModuleActivated);
    ORVANE_METHOD("TickModule", &UiInputModuleBase::BaseTickModule, kOrvaneInstance, UiInputModuleBase::kSlotTickModule);
    ORVANE_METHOD("IsSupportedHere", &UiInputModuleBase::BaseIsSupportedHere, kOrvaneInstance, UiInputModuleBase::kSlotIsSupportedHere);
    ORVANE_METHOD("OnEnable", &UiInputModuleBase::OnEnable, kOrvaneInstance, UiBehaviourBase::kSlotOnEnable);
    ORVANE_METHOD("OnDisable", &UiInputModuleBase::OnDisable, kOrvaneInstance, UiBehaviourBase::kSlotOnDisable);
    ORVANE_METHOD("GetInputSource", &UiInputModuleBase::GetInputSource, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("UpdateHoverTarget", &UiInputModuleBase::UpdateHoverTarget, kOrvaneInstance, kOrvaneNotVirtual);
}
