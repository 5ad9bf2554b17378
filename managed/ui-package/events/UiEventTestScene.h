#pragma once
// The scene of the event tests: a journal of what receivers and modules heard, a receiver of
// hover and selection events, an input module whose wishes the test sets, a raycaster of fixed
// hits, and a pointer record.
#include <string>
#include <vector>

#include "managed/game/testing/GameSceneTest.h"
#include "managed/ui-package/events/EventSystem.h"
#include "managed/ui-package/events/input-modules/UiInputModuleBase.h"
#include "managed/ui-package/events/raycasters/UiRaycasterBase.h"

namespace UiEventTests
{
// "label:what" for each call heard, in order.
std::vector<std::string>& Journal();

// Notes pointer enter and exit, select and deselect under its object's name. Its deselect
// handler selects m_SelectFromDeselect through m_System when that is set.
struct EventJournal : VorelEngine::UI::UiBehaviourBase
{
    VorelEngine::UI::EventSystem* m_System;
    VorelEngine::GameObject* m_SelectFromDeselect;

    void Note(const char* what);
    void HandlePointerEnter(VorelEngine::UI::UiPointerEventData*) { Note("enter"); }
    void HandlePointerExit(VorelEngine::UI::UiPointerEventData*) { Note("exit"); }
    void HandleSelect(VorelEngine::UI::UiEventData*) { Note("select"); }
    void HandleDeselect(VorelEngine::UI::UiEventData* record);
};

// Notes its activation, deactivation and frames under its label.
struct ScriptedModule : VorelEngine::UI::UiInputModuleBase
{
    int32_t m_Label;
    bool m_Wants;
    bool m_Supported;

    void ctor();
    void RunFrame();
    bool WantsActivation() { return m_Wants && BaseWantsActivation(); }
    bool IsSupportedHere() { return m_Supported && BaseIsSupportedHere(); }
    void OnModuleActivated();
    void OnModuleDeactivated();
};

// Appends one hit on its own object at its distance, seen from its camera.
struct ScriptedRaycaster : VorelEngine::UI::UiRaycasterBase
{
    VorelEngine::Camera* m_Camera;
    float m_Distance;

    void CastRay(VorelEngine::UI::UiPointerEventData* pointer, ResultList* results);
    VorelEngine::Camera* GetEventCamera() { return m_Camera; }
};

class UiEventTestScene : public GameTesting::GameSceneTest
{
protected:
    // Clears the journal and makes a pointer record without owner system.
    void SetUp() override;
    static VorelEngine::UI::UiPointerEventData* NewPointer(VorelEngine::UI::EventSystem* owner);
    // An object with an event system and a module of the label.
    VorelEngine::UI::EventSystem* MakeSystem(const char* name, int32_t moduleLabel);
    ScriptedModule* AddModule(VorelEngine::GameObject* object, int32_t label);

    VorelEngine::UI::UiPointerEventData* pointer = nullptr;
};
}
