#include "managed/ui-package/events/UiEventDispatch.h"

#include <string>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/events/InstancePool.h"
#include "managed/engine-api/services/logging/Debug.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/events/event-data/UiAxisEventData.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/events/receivers/IUiBeginDragReceiver.h"
#include "managed/ui-package/events/receivers/IUiCancelReceiver.h"
#include "managed/ui-package/events/receivers/IUiDeselectReceiver.h"
#include "managed/ui-package/events/receivers/IUiDragReceiver.h"
#include "managed/ui-package/events/receivers/IUiDropReceiver.h"
#include "managed/ui-package/events/receivers/IUiEndDragReceiver.h"
#include "managed/ui-package/events/receivers/IUiMoveReceiver.h"
#include "managed/ui-package/events/receivers/IUiPointerClickReceiver.h"
#include "managed/ui-package/events/receivers/IUiPointerDownReceiver.h"
#include "managed/ui-package/events/receivers/IUiPointerEnterReceiver.h"
#include "managed/ui-package/events/receivers/IUiPointerExitReceiver.h"
#include "managed/ui-package/events/receivers/IUiPointerUpReceiver.h"
#include "managed/ui-package/events/receivers/IUiPotentialDragReceiver.h"
#include "managed/ui-package/events/receivers/IUiScrollReceiver.h"
#include "managed/ui-package/events/receivers/IUiSelectReceiver.h"
#include "managed/ui-package/events/receivers/IUiSubmitReceiver.h"
#include "managed/ui-package/events/receivers/IUiUpdateSelectedReceiver.h"

namespace
{
using namespace VorelEngine::UI;
using VorelEngine::Behaviour;
using VorelEngine::Component;
using VorelEngine::Debug;
using VorelEngine::GameObject;
using VorelEngine::Object;
using VorelEngine::Transform;
using ObjectPool = VorelEngine::Events::ListPool<OrvaneObject*>;

// The caller of receiver interface R's operation, taking records of class Record. Records of the
// plain class pass unchecked.
template<class R, class Record, void (R::*Operation)(Record*)>
void CallReceiver(OrvaneObject* receiver, UiEventData* record)
{
    Record* typed;
    if constexpr (std::is_same_v<Record, UiEventData>)
        typed = record;
    else
        typed = UiEventDispatch::RequireEventType<Record>(record);
    (static_cast<R*>(receiver)->*Operation)(typed);
}

template<class R, class Record, void (R::*Operation)(Record*)>
constexpr UiEventCaller kCaller { &OrvaneClassOf<R>, &CallReceiver<R, Record, Operation> };

std::string ClassName(const OrvaneClass* klass) { return klass != nullptr ? OrvaneClassFullName(klass) : std::string("null"); }

void LogFailure(const OrvaneExceptionWrapper& failure, Object* receiver)
{
    if (auto* exception = OrvaneAs<System::Exception>(failure.Exception()))
        Debug::LogExceptionContext(exception, receiver);
    else
        Debug::LogErrorContext(failure.Exception(), receiver);
}

// A collected receiver that does not implement the interface after all.
void LogNotAReceiver(OrvaneObject* entry, const OrvaneClass* receiverInterface)
{
    const std::string message = "Type " + ClassName(receiverInterface) + " expected, " + ClassName(entry != nullptr ? entry->klass : nullptr) + " received.";
    OrvaneObject* exception = OrvaneCreateException(OrvaneClassOf<System::InvalidCastException>(), message.c_str());
    Debug::LogException(static_cast<System::Exception*>(exception));
}
}

namespace VorelEngine::UI
{
bool UiEventDispatch::Deliver(GameObject* target, UiEventData* record, const UiEventCaller* caller)
{
    const OrvaneClass* receiverInterface = caller->receiverInterface();
    ObjectList* receivers = ObjectPool::Get();
    CollectReceivers(target, receivers, receiverInterface);
    const int32_t count = receivers->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        OrvaneObject* receiver = receivers->get_Item(i);
        if (!OrvaneIsInstance(receiver, receiverInterface))
        {
            LogNotAReceiver(receiver, receiverInterface);
            continue;
        }
        try
        {
            caller->call(receiver, record);
        }
        catch (const OrvaneExceptionWrapper& failure)
        {
            LogFailure(failure, static_cast<Object*>(receiver));
        }
    }
    ObjectPool::Release(receivers);
    return count > 0;
}

GameObject* UiEventDispatch::DeliverUpward(GameObject* root, UiEventData* record, const UiEventCaller* caller)
{
    ObjectList* ancestors = ObjectPool::Get();
    CollectAncestors(root, ancestors);
    GameObject* handler = nullptr;
    for (int32_t i = 0; i < ancestors->get_Count() && handler == nullptr; ++i)
    {
        GameObject* candidate = static_cast<Transform*>(ancestors->get_Item(i))->get_gameObject();
        if (Deliver(candidate, record, caller))
            handler = candidate;
    }
    ObjectPool::Release(ancestors);
    return handler;
}

bool UiEventDispatch::HasReceiver(GameObject* target, const UiEventCaller* caller)
{
    ObjectList* receivers = ObjectPool::Get();
    CollectReceivers(target, receivers, caller->receiverInterface());
    const int32_t count = receivers->get_Count();
    ObjectPool::Release(receivers);
    return count != 0;
}

GameObject* UiEventDispatch::FindReceiverObject(GameObject* root, const UiEventCaller* caller)
{
    if (!Object::op_Implicit(root))
        return nullptr;
    for (Transform* transform = root->get_transform(); transform != nullptr; transform = transform->get_parent())
    {
        GameObject* candidate = transform->get_gameObject();
        if (HasReceiver(candidate, caller))
            return candidate;
    }
    return nullptr;
}

void UiEventDispatch::CollectReceivers(GameObject* target, ObjectList* results, const OrvaneClass* receiverInterface)
{
    if (results == nullptr)
        OrvaneRaiseArgumentNull("results");
    if (!Object::op_Implicit(target) || !target->get_activeInHierarchy())
        return;
    ObjectList* components = ObjectPool::Get();
    target->GetComponents<Component>(components);
    for (int32_t i = 0; i < components->get_Count(); ++i)
    {
        Component* component = static_cast<Component*>(components->get_Item(i));
        if (IsEligibleReceiver(component, receiverInterface))
            results->Add(component);
    }
    ObjectPool::Release(components);
}

bool UiEventDispatch::IsEligibleReceiver(Component* component, const OrvaneClass* receiverInterface)
{
    if (!OrvaneIsInstance(component, receiverInterface))
        return false;
    if (Behaviour* behaviour = OrvaneAs<Behaviour>(component))
        return behaviour->get_isActiveAndEnabled();
    return true;
}

void UiEventDispatch::CollectAncestors(GameObject* root, ObjectList* transforms)
{
    transforms->Clear();
    if (!Object::op_Implicit(root))
        return;
    for (Transform* transform = root->get_transform(); transform != nullptr; transform = transform->get_parent())
        transforms->Add(transform);
}

void UiEventDispatch::RaiseWrongRecord(OrvaneObject* record, const OrvaneClass* expected)
{
    const std::string message = "Invalid type: " + ClassName(record->klass) + " passed to event expecting " + ClassName(expected);
    OrvaneRaiseArgument(message.c_str());
}

const UiEventCaller* UiEventDispatch::EnterCaller()
{
    return &kCaller<IUiPointerEnterReceiver, UiPointerEventData, &IUiPointerEnterReceiver::HandlePointerEnter>;
}
const UiEventCaller* UiEventDispatch::ExitCaller()
{
    return &kCaller<IUiPointerExitReceiver, UiPointerEventData, &IUiPointerExitReceiver::HandlePointerExit>;
}
const UiEventCaller* UiEventDispatch::DownCaller()
{
    return &kCaller<IUiPointerDownReceiver, UiPointerEventData, &IUiPointerDownReceiver::HandlePointerDown>;
}
const UiEventCaller* UiEventDispatch::UpCaller()
{
    return &kCaller<IUiPointerUpReceiver, UiPointerEventData, &IUiPointerUpReceiver::HandlePointerUp>;
}
const UiEventCaller* UiEventDispatch::ClickCaller()
{
    return &kCaller<IUiPointerClickReceiver, UiPointerEventData, &IUiPointerClickReceiver::HandlePointerClick>;
}
const UiEventCaller* UiEventDispatch::PotentialDragCaller()
{
    return &kCaller<IUiPotentialDragReceiver, UiPointerEventData, &IUiPotentialDragReceiver::HandlePotentialDrag>;
}
const UiEventCaller* UiEventDispatch::BeginDragCaller()
{
    return &kCaller<IUiBeginDragReceiver, UiPointerEventData, &IUiBeginDragReceiver::HandleBeginDrag>;
}
const UiEventCaller* UiEventDispatch::DragCaller() { return &kCaller<IUiDragReceiver, UiPointerEventData, &IUiDragReceiver::HandleDrag>; }
const UiEventCaller* UiEventDispatch::EndDragCaller()
{
    return &kCaller<IUiEndDragReceiver, UiPointerEventData, &IUiEndDragReceiver::HandleEndDrag>;
}
const UiEventCaller* UiEventDispatch::DropCaller() { return &kCaller<IUiDropReceiver, UiPointerEventData, &IUiDropReceiver::HandleDrop>; }
const UiEventCaller* UiEventDispatch::ScrollCaller() { return &kCaller<IUiScrollReceiver, UiPointerEventData, &IUiScrollReceiver::HandleScroll>; }
const UiEventCaller* UiEventDispatch::UpdateSelectedCaller()
{
    return &kCaller<IUiUpdateSelectedReceiver, UiEventData, &IUiUpdateSelectedReceiver::HandleUpdateSelected>;
}
const UiEventCaller* UiEventDispatch::SelectCaller() { return &kCaller<IUiSelectReceiver, UiEventData, &IUiSelectReceiver::HandleSelect>; }
const UiEventCaller* UiEventDispatch::DeselectCaller() { return &kCaller<IUiDeselectReceiver, UiEventData, &IUiDeselectReceiver::HandleDeselect>; }
const UiEventCaller* UiEventDispatch::MoveCaller() { return &kCaller<IUiMoveReceiver, UiAxisEventData, &IUiMoveReceiver::HandleMove>; }
const UiEventCaller* UiEventDispatch::SubmitCaller() { return &kCaller<IUiSubmitReceiver, UiEventData, &IUiSubmitReceiver::HandleSubmit>; }
const UiEventCaller* UiEventDispatch::CancelCaller() { return &kCaller<IUiCancelReceiver, UiEventData, &IUiCancelReceiver::HandleCancel>; }
}

using VorelEngine::UI::UiEventDispatch;

ORVANE_CLASS(UiEventDispatch, "VorelEngine.EventSystems", "UiEventDispatch", kUiModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassAbstract | kOrvaneClassSealed);
    ORVANE_METHOD("CollectAncestors", &UiEventDispatch::CollectAncestors, kOrvaneStatic, kOrvaneNotVirtual);
}
