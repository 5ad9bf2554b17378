#pragma once
// Delivers UI events to the receiver components of game objects. A component receives an event
// by implementing its receiver interface; receivers are found afresh at every delivery, in
// component order, and one that fails is logged while delivery goes on. Main thread only.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "managed/ui-package/events/event-data/UiEventData.h"

namespace VorelEngine
{
struct Component;
struct GameObject;
}

namespace VorelEngine::UI
{
// One kind of event: the receiver interface it reaches and the call it makes on a receiver, after
// checking the record's class where the interface needs a particular record.
struct UiEventCaller
{
    OrvaneClass* (*receiverInterface)();
    void (*call)(OrvaneObject* receiver, UiEventData* record);
};

struct UiEventDispatch : OrvaneObject
{
    using ObjectList = System::Collections::Generic::List<OrvaneObject*>;

    // Calls every eligible receiver of the target; true when it had at least one, whether or not
    // any of them consumed the event or failed.
    static bool Deliver(GameObject* target, UiEventData* record, const UiEventCaller* caller);
    // Delivers to the root, then its ancestors, up to the first object that had receivers, which
    // is returned; null when none had. Each call walks a list of its own, so a receiver may
    // deliver upward again.
    static GameObject* DeliverUpward(GameObject* root, UiEventData* record, const UiEventCaller* caller);
    static bool HasReceiver(GameObject* target, const UiEventCaller* caller);
    // The first object from the root upward with an eligible receiver; null when none.
    static GameObject* FindReceiverObject(GameObject* root, const UiEventCaller* caller);
    // Appends the eligible receivers of the object (none for a null, destroyed or inactive one);
    // a null list raises ArgumentNullException.
    static void CollectReceivers(GameObject* target, ObjectList* results, const OrvaneClass* receiverInterface);
    // Implements the interface and, when it is a behaviour, is active and enabled.
    static bool IsEligibleReceiver(Component* component, const OrvaneClass* receiverInterface);
    // The root's transform, then its parent and on to the top; empty for a null or destroyed root.
    static void CollectAncestors(GameObject* root, ObjectList* transforms);

    // The record as a T; ArgumentException for a record of another class, ArgumentNullException
    // for none.
    template<class T>
    static T* RequireEventType(UiEventData* record)
    {
        if (record == nullptr)
            OrvaneRaiseArgumentNull("record");
        if (!OrvaneIsInstance(record, OrvaneClassOf<T>()))
            RaiseWrongRecord(record, OrvaneClassOf<T>());
        return static_cast<T*>(record);
    }
    [[noreturn]] static void RaiseWrongRecord(OrvaneObject* record, const OrvaneClass* expected);

    static const UiEventCaller* EnterCaller();
    static const UiEventCaller* ExitCaller();
    static const UiEventCaller* DownCaller();
    static const UiEventCaller* UpCaller();
    static const UiEventCaller* ClickCaller();
    static const UiEventCaller* PotentialDragCaller();
    static const UiEventCaller* BeginDragCaller();
    static const UiEventCaller* DragCaller();
    static const UiEventCaller* EndDragCaller();
    static const UiEventCaller* DropCaller();
    static const UiEventCaller* ScrollCaller();
    static const UiEventCaller* UpdateSelectedCaller();
    static const UiEventCaller* SelectCaller();
    static const UiEventCaller* DeselectCaller();
    static const UiEventCaller* MoveCaller();
    static const UiEventCaller* SubmitCaller();
    static const UiEventCaller* CancelCaller();
};
}
