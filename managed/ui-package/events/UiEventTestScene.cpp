/*
 * Provides the scripted parts that event tests put into a scene and registers their classes with
 * the managed runtime. Receivers and input modules append what they hear to one shared journal,
 * while the raycaster reports a hit on its own object. SetUp clears the journal and makes a fresh
 * pointer record; the Make and Add helpers then build event systems and labelled modules on scene
 * objects. Overrides take effect through the slots given in the class registrations at the end.
 */
#include "managed/ui-package/events/UiEventTestScene.h"

#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/graphics/Camera.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/events/receivers/IUiDeselectReceiver.h"
#include "managed/ui-package/events/receivers/IUiPointerEnterReceiver.h"
#include "managed/ui-package/events/receivers/IUiPointerExitReceiver.h"
#include "managed/ui-package/events/receivers/IUiSelectReceiver.h"

namespace UiEventTests
{
using VorelEngine::UI::EventSystem;

// Built on the first call and kept until the process ends, so entries outlive a test unless SetUp
// clears them.
std::vector<std::string>& Journal()
{
    static std::vector<std::string> journal;
    return journal;
}

// The name is read at the time of the call, so the object must still exist and a renamed one is
// journaled under its new name.
void EventJournal::Note(const char* what) { Journal().push_back(OrvaneStringToUTF8(get_gameObject()->get_name()) + ":" + what); }

void EventJournal::HandleDeselect(VorelEngine::UI::UiEventData* record)
{
    Note("deselect");
    // "deselect" is already journaled, so entries caused by the nested selection come after it.
    // m_System must be set whenever m_SelectFromDeselect is.
    if (m_SelectFromDeselect != nullptr)
        m_System->Select(m_SelectFromDeselect, record);
}

// Both flags start true, leaving the decision to the base class. WantsActivation and
// IsSupportedHere combine them with the base answer by "and", so a test can veto a module but not
// force one on.
void ScriptedModule::ctor()
{
    UiInputModuleBase::ctor();
    m_Wants = true;
    m_Supported = true;
}

// This and the two handlers below only write to the journal and do not call the base class.
void ScriptedModule::RunFrame() { Journal().push_back(std::to_string(m_Label) + ":run"); }
void ScriptedModule::OnModuleActivated() { Journal().push_back(std::to_string(m_Label) + ":on"); }
void ScriptedModule::OnModuleDeactivated() { Journal().push_back(std::to_string(m_Label) + ":off"); }

// Reports a hit wherever the pointer is; the position is only copied into the result. Both
// arguments must be non-null.
void ScriptedRaycaster::CastRay(VorelEngine::UI::UiPointerEventData* pointer, ResultList* results)
{
    VorelEngine::UI::RaycastResult hit {};
    hit.SetGameObject(get_gameObject());
    hit.raycaster = this;
    hit.hitDistance = m_Distance;
    // The count is taken before the hit is added, so it equals the hit's own position: 0 in an
    // empty list, 2 when two hits are already there.
    hit.appendIndex = static_cast<float>(results->get_Count());
    hit.screenPoint = pointer->GetScreenPosition();
    results->Add(hit);
}

// A fixture that overrides this must call it, or pointer stays null and the journal keeps entries
// of the previous test.
void UiEventTestScene::SetUp()
{
    GameSceneTest::SetUp();
    Journal().clear();
    pointer = NewPointer(nullptr);
}

// Allocation and construction are separate steps; the record is ready for use only after ctor. The
// owner may be null.
VorelEngine::UI::UiPointerEventData* UiEventTestScene::NewPointer(EventSystem* owner)
{
    auto* made = OrvaneNew<VorelEngine::UI::UiPointerEventData>();
    made->ctor(owner);
    return made;
}

// The system is added before its module, on the same object. Further modules can join it by
// calling AddModule with that object.
EventSystem* UiEventTestScene::MakeSystem(const char* name, int32_t moduleLabel)
{
    VorelEngine::GameObject* object = MakeObject(name);
    EventSystem* system = Add<EventSystem>(object);
    AddModule(object, moduleLabel);
    return system;
}

ScriptedModule* UiEventTestScene::AddModule(VorelEngine::GameObject* object, int32_t label)
{
    ScriptedModule* module = Add<ScriptedModule>(object);
    // Set after Add returns, so anything the module journals during Add would not yet carry this
    // label.
    module->m_Label = label;
    return module;
}
}

using UiEventTests::EventJournal;
using UiEventTests::ScriptedModule;
using UiEventTests::ScriptedRaycaster;
using VorelEngine::UI::UiBehaviourBase;
using VorelEngine::UI::UiInputModuleBase;

// These four interfaces decide which events reach the journal; a handler added to the struct also
// needs its interface declared here.
ORVANE_CLASS(EventJournal, "UiEventTests", "EventJournal", kTestScriptImage, UiBehaviourBase)
{
    ORVANE_INTERFACE(VorelEngine::UI::IUiPointerEnterReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiPointerExitReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiSelectReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiDeselectReceiver);
    ORVANE_FIELD(m_System, kOrvaneFieldPublic);
    ORVANE_FIELD(m_SelectFromDeselect, kOrvaneFieldPublic);
    ORVANE_METHOD("HandlePointerEnter", &EventJournal::HandlePointerEnter, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandlePointerExit", &EventJournal::HandlePointerExit, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleSelect", &EventJournal::HandleSelect, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleDeselect", &EventJournal::HandleDeselect, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(ScriptedModule, "UiEventTests", "ScriptedModule", kTestScriptImage, UiInputModuleBase)
{
    ORVANE_FIELD(m_Label, kOrvaneFieldPublic);
    ORVANE_FIELD(m_Wants, kOrvaneFieldPublic);
    ORVANE_FIELD(m_Supported, kOrvaneFieldPublic);
    ORVANE_METHOD(".ctor", &ScriptedModule::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    // The slot binds this method to the base class's virtual one, which the C++ declaration does
    // not do. With kOrvaneNotVirtual it would be a separate method that merely shares the name.
    ORVANE_METHOD("RunFrame", &ScriptedModule::RunFrame, kOrvaneInstance, UiInputModuleBase::kSlotRunFrame);
    ORVANE_METHOD("WantsActivation", &ScriptedModule::WantsActivation, kOrvaneInstance, UiInputModuleBase::kSlotWantsActivation);
    ORVANE_METHOD("IsSupportedHere", &ScriptedModule::IsSupportedHere, kOrvaneInstance, UiInputModuleBase::kSlotIsSupportedHere);
    ORVANE_METHOD("OnModuleActivated", &ScriptedModule::OnModuleActivated, kOrvaneInstance, UiInputModuleBase::kSlotOnModuleActivated);
    ORVANE_METHOD("OnModuleDeactivated", &ScriptedModule::OnModuleDeactivated, kOrvaneInstance, UiInputModuleBase::kSlotOnModuleDeactivated);
}

ORVANE_CLASS(ScriptedRaycaster, "UiEventTests", "ScriptedRaycaster", kTestScriptImage, VorelEngine::UI::UiRaycasterBase)
{
    ORVANE_FIELD(m_Camera, kOrvaneFieldPublic);
    ORVANE_FIELD(m_Distance, kOrvaneFieldPublic);
    // Calls made through UiRaycasterBase reach the scripted hit and camera by these two slots.
    ORVANE_METHOD("CastRay", &ScriptedRaycaster::CastRay, kOrvaneInstance, VorelEngine::UI::UiRaycasterBase::kSlotCastRay);
    ORVANE_METHOD("GetEventCamera", &ScriptedRaycaster::GetEventCamera, kOrvaneInstance, VorelEngine::UI::UiRaycasterBase::kSlotGetEventCamera);
}
