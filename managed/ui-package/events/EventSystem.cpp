#include "managed/ui-package/events/EventSystem.h"

#include <cmath>
#include <string>

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/graphics/Camera.h"
#include "managed/engine-api/services/logging/Debug.h"
#include "managed/engine-api/sprites/SortingLayer.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"
#include "managed/ui-package/events/UiEventDispatch.h"
#include "managed/ui-package/events/UiEventText.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/events/input-modules/UiInputModuleBase.h"
#include "managed/ui-package/events/raycasters/UiRaycasterBase.h"
#include "managed/ui-package/events/raycasters/UiRaycasterRegistry.h"

namespace
{
using VorelEngine::Camera;
using VorelEngine::Debug;
using VorelEngine::Object;
using VorelEngine::UI::UiEventText;
using VorelEngine::UI::UiRaycasterBase;

constexpr const char* kNoModule = "No active input module";

// Float order in which NaN sorts before every number and equals itself.
int32_t CompareFloats(float a, float b)
{
    if (a < b)
        return -1;
    if (a > b)
        return 1;
    if (a == b)
        return 0;
    if (std::isnan(a))
        return std::isnan(b) ? 0 : -1;
    return 1;
}

// The greater value first.
int32_t CompareDescending(int32_t a, int32_t b) { return a == b ? 0 : (a > b ? -1 : 1); }

// Hits of different raycasters: the camera drawn later, then the raycasters' priorities. A gone
// raycaster has neither.
int32_t CompareRaycasters(UiRaycasterBase* a, UiRaycasterBase* b)
{
    if (!Object::op_Implicit(a) || !Object::op_Implicit(b))
        return 0;
    Camera* cameraA = a->GetEventCamera();
    Camera* cameraB = b->GetEventCamera();
    if (Object::op_Implicit(cameraA) && Object::op_Implicit(cameraB))
    {
        if (const int32_t order = CompareFloats(cameraB->get_depth(), cameraA->get_depth()); order != 0)
            return order;
    }
    if (const int32_t order = CompareDescending(a->get_sortOrderPriority(), b->get_sortOrderPriority()); order != 0)
        return order;
    return CompareDescending(a->get_renderOrderPriority(), b->get_renderOrderPriority());
}
}

namespace VorelEngine::UI
{
EventSystem::SystemList* EventSystem::s_Systems = nullptr;
System::Comparison<RaycastResult>* EventSystem::s_HitOrder = nullptr;

void EventSystem::cctor()
{
    s_Systems = SystemList::New();
    s_HitOrder = OrvaneNewDelegate<System::Comparison<RaycastResult>>(nullptr, &CompareHits);
}

void EventSystem::ctor()
{
    m_NavigationEnabled = true;
    m_DragStartDistance = 10;
    m_Modules = ModuleList::New();
    m_AppFocused = true;
    UiBehaviourBase::ctor();
}

EventSystem* EventSystem::GetPrimary()
{
    OrvaneEnsureClassInitialized(OrvaneClassOf<EventSystem>());
    return s_Systems->get_Count() > 0 ? s_Systems->get_Item(0) : nullptr;
}

void EventSystem::SetPrimary(EventSystem* system)
{
    OrvaneEnsureClassInitialized(OrvaneClassOf<EventSystem>());
    const int32_t position = s_Systems->IndexOf(system);
    if (position < 0)
        return;
    s_Systems->RemoveAt(position);
    s_Systems->Insert(0, system);
}

void EventSystem::RefreshModules()
{
    m_Modules->Clear();
    GetComponents<UiInputModuleBase>(m_Modules);
    for (int32_t i = m_Modules->get_Count() - 1; i >= 0; --i)
    {
        UiInputModuleBase* module = m_Modules->get_Item(i);
        if (!Object::op_Implicit(module) || !module->IsLive())
            m_Modules->RemoveAt(i);
    }
}

void EventSystem::Select(GameObject* object, UiEventData* record)
{
    if (m_SelectingNow)
    {
        const std::string message = "Attempting to select " + UiEventText::NameOf(object) + " while already selecting an object.";
        Debug::LogError(OrvaneNewString(message.c_str()));
        return;
    }
    m_SelectingNow = true;
    if (Object::op_Equality(object, m_Selection))
    {
        m_SelectingNow = false;
        return;
    }
    UiEventDispatch::Deliver(m_Selection, record, UiEventDispatch::DeselectCaller());
    m_Selection = object;
    UiEventDispatch::Deliver(m_Selection, record, UiEventDispatch::SelectCaller());
    m_SelectingNow = false;
}

void EventSystem::SelectWithSharedData(GameObject* object) { Select(object, GetSharedEventData()); }

UiEventData* EventSystem::GetSharedEventData()
{
    if (m_SharedEventData == nullptr)
    {
        m_SharedEventData = OrvaneNew<UiEventData>();
        m_SharedEventData->ctor(this);
    }
    return m_SharedEventData;
}

int32_t EventSystem::CompareHits(RaycastResult a, RaycastResult b)
{
    if (Object::op_Inequality(a.raycaster, b.raycaster))
    {
        if (const int32_t order = CompareRaycasters(a.raycaster, b.raycaster); order != 0)
            return order;
    }
    if (a.sortLayerId != b.sortLayerId)
    {
        const int32_t order = CompareDescending(SortingLayer::GetLayerValueFromID(a.sortLayerId), SortingLayer::GetLayerValueFromID(b.sortLayerId));
        if (order != 0)
            return order;
    }
    if (const int32_t order = CompareDescending(a.layerOrder, b.layerOrder); order != 0)
        return order;
    if (const int32_t order = CompareDescending(a.graphicDepth, b.graphicDepth); order != 0)
        return order;
    if (const int32_t order = CompareFloats(a.hitDistance, b.hitDistance); order != 0)
        return order;
    return CompareFloats(a.appendIndex, b.appendIndex);
}

void EventSystem::RaycastEverything(UiPointerEventData* pointer, ResultList* results)
{
    results->Clear();
    UiRaycasterRegistry::RaycasterList* raycasters = UiRaycasterRegistry::GetAll();
    for (int32_t i = 0; i < raycasters->get_Count(); ++i)
    {
        auto* raycaster = static_cast<UiRaycasterBase*>(raycasters->get_Item(i));
        if (Object::op_Implicit(raycaster) && raycaster->IsLive())
            raycaster->CastRay(pointer, results);
    }
    OrvaneEnsureClassInitialized(OrvaneClassOf<EventSystem>());
    results->Sort(s_HitOrder);
}

bool EventSystem::PointerHitsObject(int32_t pointerKey)
{
    return Object::op_Implicit(m_ActiveModule) && m_ActiveModule->PointerHitsObject(pointerKey);
}

void EventSystem::TickAllModules()
{
    for (int32_t i = 0; i < m_Modules->get_Count(); ++i)
    {
        UiInputModuleBase* module = m_Modules->get_Item(i);
        if (Object::op_Implicit(module))
            module->TickModule();
    }
}

void EventSystem::SwitchModule(UiInputModuleBase* module)
{
    if (Object::op_Equality(module, m_ActiveModule))
        return;
    if (Object::op_Implicit(m_ActiveModule))
        m_ActiveModule->OnModuleDeactivated();
    if (Object::op_Implicit(module))
        module->OnModuleActivated();
    m_ActiveModule = module;
}

OrvaneString* EventSystem::DescribeText()
{
    std::string text = "Selected: " + UiEventText::NameOf(m_Selection) + "\n\n\n";
    if (Object::op_Implicit(m_ActiveModule))
        text += UiEventText::Of(m_ActiveModule->ToString());
    else
        text += kNoModule;
    return OrvaneNewString(text.c_str());
}

void EventSystem::OnEnable()
{
    UiBehaviourBase::BaseOnEnable();
    OrvaneEnsureClassInitialized(OrvaneClassOf<EventSystem>());
    s_Systems->Add(this);
}

void EventSystem::OnDisable()
{
    if (Object::op_Implicit(m_ActiveModule))
        m_ActiveModule->OnModuleDeactivated();
    m_ActiveModule = nullptr;
    s_Systems->Remove(this);
    UiBehaviourBase::BaseOnDisable();
}

void EventSystem::Update()
{
    if (GetPrimary() != this)
        return;
    TickAllModules();
    bool moduleChanged = false;
    for (int32_t i = 0; i < m_Modules->get_Count(); ++i)
    {
        UiInputModuleBase* module = m_Modules->get_Item(i);
        if (!Object::op_Implicit(module) || !module->IsSupportedHere() || !module->WantsActivation())
            continue;
        if (Object::op_Inequality(module, m_ActiveModule))
        {
            SwitchModule(module);
            moduleChanged = true;
        }
        break;
    }
    if (!Object::op_Implicit(m_ActiveModule))
    {
        for (int32_t i = 0; i < m_Modules->get_Count(); ++i)
        {
            UiInputModuleBase* module = m_Modules->get_Item(i);
            if (Object::op_Implicit(module) && module->IsSupportedHere())
            {
                SwitchModule(module);
                moduleChanged = true;
                break;
            }
        }
    }
    if (!moduleChanged && Object::op_Implicit(m_ActiveModule))
        m_ActiveModule->RunFrame();
}
}

using System::Collections::Generic::DescribeList;
using System::Collections::Generic::List;
using VorelEngine::UI::EventSystem;
using VorelEngine::UI::RaycastResult;
using VorelEngine::UI::UiBehaviourBase;
using VorelEngine::UI::UiInputModuleBase;

ORVANE_CLASS(List<EventSystem*>, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(List<OrvaneGenericParameter<0>>, EventSystem*);
    DescribeList<EventSystem*>(builder);
}

ORVANE_CLASS(List<UiInputModuleBase*>, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(List<OrvaneGenericParameter<0>>, UiInputModuleBase*);
    DescribeList<UiInputModuleBase*>(builder);
}

ORVANE_CLASS(System::Comparison<RaycastResult>, "System", "Comparison`1", "mscorlib.dll", System::MulticastDelegate)
{
    ORVANE_INFLATED_FROM(System::Comparison<OrvaneGenericParameter<0>>, RaycastResult);
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &System::Comparison<RaycastResult>::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(EventSystem, "VorelEngine.EventSystems", "EventSystem", kUiModule, UiBehaviourBase)
{
    ORVANE_FIELD(m_InitialSelection, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_NavigationEnabled, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_DragStartDistance, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<EventSystem>(), "EventSystem");
    ORVANE_FIELD(m_Modules, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_ActiveModule, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_Selection, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_AppFocused, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_SelectingNow, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_SharedEventData, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_STATIC_FIELD(s_Systems, kOrvaneFieldPrivate | kOrvaneFieldReadOnly);
    ORVANE_STATIC_FIELD(s_HitOrder, kOrvaneFieldPrivate | kOrvaneFieldReadOnly);
    ORVANE_STATIC_CONSTRUCTOR(&EventSystem::cctor);
    ORVANE_METHOD(".ctor", &EventSystem::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnEnable", &EventSystem::OnEnable, kOrvaneInstance, UiBehaviourBase::kSlotOnEnable);
    ORVANE_METHOD("OnDisable", &EventSystem::OnDisable, kOrvaneInstance, UiBehaviourBase::kSlotOnDisable);
    ORVANE_METHOD("OnApplicationFocus", &EventSystem::OnApplicationFocus, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Update", &EventSystem::Update, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetPrimary", &EventSystem::GetPrimary, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("SetPrimary", &EventSystem::SetPrimary, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("CompareHits", &EventSystem::CompareHits, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("RefreshModules", &EventSystem::RefreshModules, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Select", &EventSystem::Select, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_lastSelectedGameObject", &EventSystem::get_lastSelectedGameObject, kOrvaneInstance, kOrvaneNotVirtual);
}
