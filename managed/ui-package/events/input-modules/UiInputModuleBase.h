#pragma once
// The base of the components that turn raw input into UI events. A module lives on the object of
// its event system, which runs one module a frame. The base supplies the input source, the reused
// records, the first usable hit, move classification and the hover bookkeeping of a pointer.
//
// A module whose object has no event system is not supported there: it never becomes active and
// does nothing.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "managed/ui-package/core/UiBehaviourBase.h"
#include "managed/ui-package/events/event-data/UiAxisEventData.h"
#include "managed/ui-package/events/raycasters/RaycastResult.h"

namespace VorelEngine::UI
{
struct EventSystem;
struct UiInputSource;
struct UiPointerEventData;

struct UiInputModuleBase : UiBehaviourBase
{
    enum : int32_t
    {
        kSlotRunFrame = UiBehaviourBase::kVirtualSlotCount,
        kSlotPrepareAxisRecord,
        kSlotPrepareBaseRecord,
        kSlotPointerHitsObject,
        kSlotWantsActivation,
        kSlotOnModuleDeactivated,
        kSlotOnModuleActivated,
        kSlotTickModule,
        kSlotIsSupportedHere,
        kVirtualSlotCount
    };
    // Squared axes below this squared length make no move.
    static constexpr float kMoveDeadZone = 0.6f;

    using ResultList = System::Collections::Generic::List<RaycastResult>;

    ResultList* m_ResultScratch;        // reused by raycasts; never null
    UiAxisEventData* m_AxisRecord;      // made on first use
    EventSystem* m_OwnerSystem;         // found on the module's object when enabled; may be null
    UiEventData* m_BaseRecord;          // made on first use
    UiInputSource* m_SourceOverride;    // used instead of the default source while live
    UiInputSource* m_DefaultSource;     // found or added on first use

    void ctor();

    // The override while it is live, else the module's own plain source.
    UiInputSource* GetInputSource();
    UiInputSource* GetSourceOverride() { return m_SourceOverride; }
    void SetSourceOverride(UiInputSource* value) { m_SourceOverride = value; }
    EventSystem* GetOwnerSystem() { return m_OwnerSystem; }

    // Called by the event system on its active module once a frame.
    void RunFrame() { OrvaneCallVirtual<void>(this, kSlotRunFrame); }
    UiAxisEventData* PrepareAxisRecord(float x, float y, float deadZone)
    {
        return OrvaneCallVirtual<UiAxisEventData*>(this, kSlotPrepareAxisRecord, x, y, deadZone);
    }
    UiEventData* PrepareBaseRecord() { return OrvaneCallVirtual<UiEventData*>(this, kSlotPrepareBaseRecord); }
    bool PointerHitsObject(int32_t pointerKey) { return OrvaneCallVirtual<bool>(this, kSlotPointerHitsObject, pointerKey); }
    bool WantsActivation() { return OrvaneCallVirtual<bool>(this, kSlotWantsActivation); }
    void OnModuleDeactivated() { OrvaneCallVirtual<void>(this, kSlotOnModuleDeactivated); }
    void OnModuleActivated() { OrvaneCallVirtual<void>(this, kSlotOnModuleActivated); }
    // Every frame on every module of the primary system, active or not.
    void TickModule() { OrvaneCallVirtual<void>(this, kSlotTickModule); }
    bool IsSupportedHere() { return OrvaneCallVirtual<bool>(this, kSlotIsSupportedHere); }

    // The record for the owner system with its consumed flag cleared, axes set and direction
    // classified.
    UiAxisEventData* BasePrepareAxisRecord(float x, float y, float deadZone);
    UiEventData* BasePrepareBaseRecord();
    bool BasePointerHitsObject(int32_t) { return false; }
    // Enabled on an object active in the hierarchy.
    bool BaseWantsActivation();
    void BaseOnModuleDeactivated() {}
    void BaseOnModuleActivated() {}
    void BaseTickModule() {}
    // Only beside a live event system.
    bool BaseIsSupportedHere();

    // The first result whose object is live; the zero result when none is.
    static RaycastResult FirstUsableHit(ResultList* results);
    static UiMoveDirection ClassifyMove(float x, float y) { return ClassifyMove(x, y, kMoveDeadZone); }
    static UiMoveDirection ClassifyMove(float x, float y, float deadZone);
    // The nearest object that is the two objects' own or common ancestor; null when either is
    // not live or they share none.
    static GameObject* SharedAncestor(GameObject* a, GameObject* b);
    // Moves the pointer's hover from its entered object to the target: exit to the objects left,
    // enter to the objects reached, nothing at and above the shared ancestor. A null target exits
    // everything hovered.
    void UpdateHoverTarget(UiPointerEventData* pointer, GameObject* target);

    // Engine messages; subclasses that override them call these.
    void OnEnable();
    void OnDisable();
};
}
