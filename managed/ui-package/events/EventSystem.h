#pragma once
// Drives UI input: each frame the primary event system ticks the input modules on its object,
// picks the one to run and lets it process input. It owns the selection, sending deselect and
// select as it changes, and answers raycasts by asking every registered raycaster and sorting
// their hits into one order. Main thread only; the statics are shared by every event system.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Platform/ManagedRuntime/ClassLibrary/Predicate.h"
#include "managed/ui-package/core/UiBehaviourBase.h"
#include "managed/ui-package/events/raycasters/RaycastResult.h"

namespace VorelEngine::UI
{
struct UiEventData;
struct UiInputModuleBase;
struct UiPointerEventData;

struct EventSystem : UiBehaviourBase
{
    using SystemList = System::Collections::Generic::List<EventSystem*>;
    using ModuleList = System::Collections::Generic::List<UiInputModuleBase*>;
    using ResultList = System::Collections::Generic::List<RaycastResult>;

    GameObject* m_InitialSelection;     // stored; selected when a module activates with nothing selected
    bool m_NavigationEnabled;           // stored; modules send move, submit and cancel
    int32_t m_DragStartDistance;        // stored; pixels from the press before a drag starts
    ModuleList* m_Modules;              // the live modules on this object, in component order
    UiInputModuleBase* m_ActiveModule;  // may be null or destroyed
    GameObject* m_Selection;
    bool m_AppFocused;
    bool m_SelectingNow;                // a selection change is in progress
    UiEventData* m_SharedEventData;     // made on first use

    static SystemList* s_Systems;                               // enabled systems in enable order; the first is primary
    static System::Comparison<RaycastResult>* s_HitOrder;       // CompareHits

    static void cctor();
    void ctor();

    // The first enabled system, or null.
    static EventSystem* GetPrimary();
    // Moves an enabled system to the front; nothing for one that is not enabled.
    static void SetPrimary(EventSystem* system);

    bool GetNavigationEnabled() { return m_NavigationEnabled; }
    void SetNavigationEnabled(bool value) { m_NavigationEnabled = value; }
    int32_t GetDragStartDistance() { return m_DragStartDistance; }
    void SetDragStartDistance(int32_t value) { m_DragStartDistance = value; }
    GameObject* GetInitialSelection() { return m_InitialSelection; }
    void SetInitialSelection(GameObject* value) { m_InitialSelection = value; }
    UiInputModuleBase* GetActiveModule() { return m_ActiveModule; }
    GameObject* GetSelection() { return m_Selection; }
    // No longer supported: always null.
    GameObject* get_lastSelectedGameObject() { return nullptr; }
    bool HasAppFocus() { return m_AppFocused; }
    bool IsSelecting() { return m_SelectingNow; }

    // Lists the live input modules of this object again; modules call it as they are enabled
    // and disabled.
    void RefreshModules();
    // Deselects the old selection and selects the object with the record. A change requested
    // from inside a deselect or select handler is logged and dropped.
    void Select(GameObject* object, UiEventData* record);
    void SelectWithSharedData(GameObject* object);
    // Returned as it is, consumed or not.
    UiEventData* GetSharedEventData();

    // Negative when a sorts before b: the higher camera, the higher raycaster priorities, the
    // higher sorting layer and order, the deeper graphic, the nearer hit, the earlier append.
    static int32_t CompareHits(RaycastResult a, RaycastResult b);
    // Clears the list and fills it with the sorted hits of every live registered raycaster.
    void RaycastEverything(UiPointerEventData* pointer, ResultList* results);
    // The active module's answer for the pointer; false without an active module.
    bool PointerHitsObject(int32_t pointerKey);
    bool PointerHitsObject() { return PointerHitsObject(-1); }

    void TickAllModules();
    // Deactivates the active module and activates the new one (which may be null).
    void SwitchModule(UiInputModuleBase* module);
    OrvaneString* DescribeText();

    void OnEnable();
    void OnDisable();
    void OnApplicationFocus(bool focused) { m_AppFocused = focused; }
    void Update();
};
}
