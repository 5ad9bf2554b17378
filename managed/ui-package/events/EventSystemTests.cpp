#include "managed/ui-package/events/EventSystem.h"

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Testing/LogRecorder.h"
#include "managed/engine-api/graphics/Camera.h"
#include "managed/ui-package/events/UiEventTestScene.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"

namespace
{
using UiEventTests::EventJournal;
using UiEventTests::Journal;
using UiEventTests::ScriptedModule;
using VorelEngine::GameObject;
using VorelEngine::UI::EventSystem;
using VorelEngine::UI::RaycastResult;
using Notes = std::vector<std::string>;

class EventSystemTest : public UiEventTests::UiEventTestScene
{
};

TEST_F(EventSystemTest, OnlyThePrimarySystemRunsUntilAnotherIsMadePrimary)
{
    MakeSystem("First", 1);
    EventSystem* second = MakeSystem("Second", 2);
    Frames(2);
    EXPECT_EQ(Journal(), (Notes { "1:on", "1:run" }));
    Journal().clear();
    EventSystem::SetPrimary(second);
    Frames(2);
    EXPECT_EQ(Journal(), (Notes { "2:on", "2:run" }));
    EXPECT_EQ(EventSystem::GetPrimary(), second);
}

TEST_F(EventSystemTest, DisablingThePrimaryDeactivatesItsModuleAndTheNextTakesOverNextFrame)
{
    EventSystem* first = MakeSystem("First", 1);
    MakeSystem("Second", 2);
    Frames(2);
    Journal().clear();
    first->set_enabled(false);
    EXPECT_EQ(Journal(), (Notes { "1:off" }));
    EXPECT_EQ(first->GetActiveModule(), nullptr);
    Frames(2);
    EXPECT_EQ(Journal(), (Notes { "1:off", "2:on", "2:run" }));
}

TEST_F(EventSystemTest, WithoutAWishTheFirstSupportedModuleRunsFromTheFollowingFrame)
{
    EventSystem* system = MakeSystem("System", 1);
    GameObject* object = system->get_gameObject();
    object->GetComponent<ScriptedModule>()->m_Supported = false;
    ScriptedModule* second = AddModule(object, 2);
    ScriptedModule* third = AddModule(object, 3);
    second->m_Wants = false;
    third->m_Wants = false;
    Frames(2);
    EXPECT_EQ(Journal(), (Notes { "2:on", "2:run" }));
    Journal().clear();
    // A module that wants to run takes over from the one without a wish.
    third->m_Wants = true;
    Frames(2);
    EXPECT_EQ(Journal(), (Notes { "2:off", "3:on", "3:run" }));
    // Once none wants, the active one keeps running.
    Journal().clear();
    third->m_Wants = false;
    Frame();
    EXPECT_EQ(Journal(), (Notes { "3:run" }));
    EXPECT_FALSE(system->PointerHitsObject());
}

TEST_F(EventSystemTest, NoModuleMeansNoPointerHits)
{
    GameObject* object = MakeObject("Bare");
    EventSystem* system = Add<EventSystem>(object);
    Frame();
    EXPECT_EQ(system->GetActiveModule(), nullptr);
    EXPECT_FALSE(system->PointerHitsObject(-1));
}

TEST_F(EventSystemTest, SelectionChangesSendDeselectThenSelectAndRefuseToNest)
{
    EventSystem* system = MakeSystem("System", 1);
    GameObject* first = MakeObject("First");
    GameObject* second = MakeObject("Second");
    GameObject* third = MakeObject("Third");
    EventJournal* firstJournal = Add<EventJournal>(first);
    Add<EventJournal>(second);
    system->SelectWithSharedData(first);
    system->SelectWithSharedData(first);
    EXPECT_EQ(Journal(), (Notes { "First:select" }));

    firstJournal->m_System = system;
    firstJournal->m_SelectFromDeselect = third;
    LogRecorder log;
    system->SelectWithSharedData(second);
    EXPECT_EQ(Journal(), (Notes { "First:select", "First:deselect", "Second:select" }));
    EXPECT_EQ(system->GetSelection(), second);
    EXPECT_EQ(OrvaneStringToUTF8(system->DescribeText()).rfind("Selected: Second", 0), 0u);
    EXPECT_EQ(log.WithPrefix("Attempting to select Third").size(), 1u);
    EXPECT_FALSE(system->IsSelecting());

    system->SelectWithSharedData(nullptr);
    EXPECT_EQ(system->GetSelection(), nullptr);
    EXPECT_EQ(Journal().back(), "Second:deselect");
}

TEST_F(EventSystemTest, HitsOfOneRaycasterOrderByLayerDepthDistanceThenAppendIndex)
{
    auto hit = [](int32_t layerOrder, int32_t depth, float distance, float index) {
        RaycastResult result {};
        result.layerOrder = layerOrder;
        result.graphicDepth = depth;
        result.hitDistance = distance;
        result.appendIndex = index;
        return result;
    };
    const struct
    {
        RaycastResult first, second;
    } cases[] = {
        { hit(0, 0, 1.0f, 1.0f), hit(0, 0, 1.0f, 2.0f) },
        { hit(0, 0, 1.0f, 5.0f), hit(0, 0, 2.0f, 0.0f) },
        { hit(0, 3, 9.0f, 5.0f), hit(0, 2, 1.0f, 0.0f) },
        { hit(1, 0, 9.0f, 5.0f), hit(0, 9, 1.0f, 0.0f) },
        { hit(0, 0, NAN, 5.0f), hit(0, 0, 0.0f, 0.0f) },
    };
    for (const auto& test : cases)
    {
        EXPECT_LT(EventSystem::CompareHits(test.first, test.second), 0) << test.first.appendIndex;
        EXPECT_GT(EventSystem::CompareHits(test.second, test.first), 0) << test.first.appendIndex;
    }
}
}

namespace
{
using UiEventTests::ScriptedRaycaster;

class EventSystemRaycastTest : public UiEventTests::UiEventTestScene
{
protected:
    ScriptedRaycaster* MakeRaycaster(const char* name, float depth, float distance)
    {
        GameObject* object = MakeObject(name);
        auto* camera = Add<VorelEngine::Camera>(object);
        static_cast<::Camera*>(camera->m_CachedPtr)->SetDepth(depth);
        auto* raycaster = Add<ScriptedRaycaster>(object);
        raycaster->m_Camera = camera;
        raycaster->m_Distance = distance;
        return raycaster;
    }
    std::vector<std::string> HitNames(EventSystem* system)
    {
        EventSystem::ResultList* results = EventSystem::ResultList::New();
        system->RaycastEverything(pointer, results);
        std::vector<std::string> names;
        for (int32_t i = 0; i < results->get_Count(); ++i)
            names.push_back(OrvaneStringToUTF8(results->get_Item(i).GetGameObject()->get_name()));
        return names;
    }
};

TEST_F(EventSystemRaycastTest, TheLaterCameraRanksFirstEvenBehindAndOnlyLiveRaycastersCast)
{
    EventSystem* system = MakeSystem("System", 1);
    MakeRaycaster("NearLow", 0.0f, 1.0f);
    MakeRaycaster("FarHigh", 5.0f, 50.0f);
    ScriptedRaycaster* disabled = MakeRaycaster("Disabled", 9.0f, 1.0f);
    ScriptedRaycaster* destroyed = MakeRaycaster("Destroyed", 9.0f, 1.0f);
    disabled->set_enabled(false);
    VorelEngine::Object::DestroyImmediate(destroyed);
    EXPECT_EQ(HitNames(system), (Notes { "FarHigh", "NearLow" }));

    // Raycasting again into the same list allocates nothing.
    EventSystem::ResultList* results = EventSystem::ResultList::New();
    system->RaycastEverything(pointer, results);
    const uint64_t before = OrvaneThreadAllocationCount();
    system->RaycastEverything(pointer, results);
    EXPECT_EQ(OrvaneThreadAllocationCount(), before);
}
}
