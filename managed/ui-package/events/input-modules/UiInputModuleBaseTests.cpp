/*
 * Checks the parts of the module base that need no real input: classifying moves, picking a usable
 * hit, finding a shared ancestor, moving hover, choosing the input source and staying idle without
 * an event system. The fixture gives each test a scripted module with its event system and one
 * pointer record. Hover tests read a shared journal that receivers write to as events reach them,
 * so the tests clear it between steps.
 */
#include "managed/ui-package/events/input-modules/UiInputModuleBase.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/ui-package/events/UiEventTestScene.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/events/input-modules/UiInputSource.h"

namespace UiEventTests
{
// Feeds other input on purpose; never the default source.
struct FeedingSource : VorelEngine::UI::UiInputSource
{
};
}

// The empty body binds no slot of its own, so the class answers like its base. What sets it apart
// is its class alone, which is what the default source is chosen by.
ORVANE_CLASS(UiEventTests::FeedingSource, "UiEventTests", "FeedingSource", kTestScriptImage, VorelEngine::UI::UiInputSource) {}

namespace
{
using UiEventTests::EventJournal;
using UiEventTests::Journal;
using UiEventTests::ScriptedModule;
using VorelEngine::GameObject;
using VorelEngine::Object;
using VorelEngine::UI::RaycastResult;
using VorelEngine::UI::UiInputModuleBase;
using VorelEngine::UI::UiInputSource;
using VorelEngine::UI::UiMoveDirection;
using Notes = std::vector<std::string>;

class UiInputModuleBaseTest : public UiEventTests::UiEventTestScene
{
protected:
    void SetUp() override
    {
        UiEventTestScene::SetUp();
        module = MakeSystem("System", 1)->GetComponent<ScriptedModule>();
        pointer = NewPointer(module->GetOwnerSystem());
    }

    // The journal component makes enter and exit visible to the tests; objects from plain
    // MakeObject leave no entries.
    GameObject* MakeHoverable(const char* name, GameObject* parent = nullptr)
    {
        GameObject* object = MakeObject(name, parent);
        Add<EventJournal>(object);
        return object;
    }

    ScriptedModule* module = nullptr;
};

TEST_F(UiInputModuleBaseTest, MovesAreClassifiedBeyondTheDeadZoneByTheLongerAxisWithTiesVertical)
{
    // 0.5, 0.5 has squared length 0.25 + 0.25 = 0.5, past 0.36, and its equal axes resolve to up.
    // 0.7, 0.1 also comes to 0.5, but x is longer, so it goes right.
    const struct
    {
        float x, y;
        UiMoveDirection direction;
    } cases[] = {
        { 0.4f, 0.4f, VorelEngine::UI::MoveNone },   // 0.32 below 0.36
        { 0.0f, 0.0f, VorelEngine::UI::MoveNone },
        { 0.5f, 0.5f, VorelEngine::UI::MoveUp },
        { -0.5f, 0.5f, VorelEngine::UI::MoveUp },
        { 0.5f, -0.5f, VorelEngine::UI::MoveDown },
        { -1.0f, 0.0f, VorelEngine::UI::MoveLeft },
        { 0.7f, 0.1f, VorelEngine::UI::MoveRight },
    };
    for (const auto& test : cases)
        EXPECT_EQ(UiInputModuleBase::ClassifyMove(test.x, test.y), test.direction) << test.x << ", " << test.y;

    // A caller's own dead zone replaces the default: 0.3 squared is 0.09, above 0.2 squared at
    // 0.04, though it would be no move against 0.36.
    VorelEngine::UI::UiAxisEventData* axis = module->PrepareAxisRecord(0.0f, -0.3f, 0.2f);
    EXPECT_EQ(axis->GetDirection(), VorelEngine::UI::MoveDown);
    // The same record comes back refilled, so whatever a caller needs from the previous one must
    // be read first, as the line above does.
    EXPECT_EQ(module->PrepareAxisRecord(1.0f, 0.0f, 0.2f), axis);
}

TEST_F(UiInputModuleBaseTest, TheFirstUsableHitIsTheFirstWithALiveObject)
{
    UiInputModuleBase::ResultList* results = UiInputModuleBase::ResultList::New();
    EXPECT_EQ(UiInputModuleBase::FirstUsableHit(results).GetGameObject(), nullptr);
    GameObject* gone = MakeObject("Gone");
    GameObject* live = MakeObject("Live");
    RaycastResult hit {};
    hit.SetGameObject(gone);
    results->Add(hit);
    // Destroyed after it was added, so the list still holds a reference to an object that is no
    // longer live; the search has to skip it rather than stop at it.
    Object::DestroyImmediate(gone);
    EXPECT_EQ(UiInputModuleBase::FirstUsableHit(results).GetGameObject(), nullptr);
    hit.SetGameObject(live);
    hit.hitDistance = 2.0f;
    results->Add(hit);
    EXPECT_EQ(UiInputModuleBase::FirstUsableHit(results).GetGameObject(), live);
    EXPECT_EQ(UiInputModuleBase::FirstUsableHit(results).hitDistance, 2.0f);
}

TEST_F(UiInputModuleBaseTest, TheSharedAncestorIsTheNearestCommonTransform)
{
    GameObject* root = MakeObject("Root");
    GameObject* left = MakeObject("Left", root);
    GameObject* leftChild = MakeObject("LeftChild", left);
    GameObject* right = MakeObject("Right", root);
    GameObject* apart = MakeObject("Apart");
    EXPECT_EQ(UiInputModuleBase::SharedAncestor(leftChild, right), root);
    // An object counts as its own ancestor, so a child and its parent share the parent.
    EXPECT_EQ(UiInputModuleBase::SharedAncestor(leftChild, left), left);
    EXPECT_EQ(UiInputModuleBase::SharedAncestor(left, left), left);
    EXPECT_EQ(UiInputModuleBase::SharedAncestor(left, apart), nullptr);
    EXPECT_EQ(UiInputModuleBase::SharedAncestor(left, nullptr), nullptr);
}

TEST_F(UiInputModuleBaseTest, HoverMovesSendExitAndEnterOnlyBelowTheSharedAncestor)
{
    GameObject* parent = MakeHoverable("Parent");
    GameObject* first = MakeHoverable("First", parent);
    GameObject* second = MakeHoverable("Second", parent);

    // With nothing hovered before, the target and its ancestors are all entered, the child first.
    module->UpdateHoverTarget(pointer, first);
    EXPECT_EQ(Journal(), (Notes { "First:enter", "Parent:enter" }));
    Journal().clear();
    module->UpdateHoverTarget(pointer, first);
    EXPECT_TRUE(Journal().empty());

    // Parent is shared by both siblings, so it stays hovered and hears nothing.
    module->UpdateHoverTarget(pointer, second);
    EXPECT_EQ(Journal(), (Notes { "First:exit", "Second:enter" }));
    Journal().clear();

    // Onto its own parent: the child leaves, nothing is entered.
    module->UpdateHoverTarget(pointer, parent);
    EXPECT_EQ(Journal(), (Notes { "Second:exit" }));
    EXPECT_EQ(pointer->GetHoveredObjects()->get_Count(), 1);
    Journal().clear();

    module->UpdateHoverTarget(pointer, second);
    Journal().clear();
    // The hovered list kept Parent from the step before and had Second added after it, and the
    // exits follow that order.
    module->UpdateHoverTarget(pointer, nullptr);
    EXPECT_EQ(Journal(), (Notes { "Parent:exit", "Second:exit" }));
    EXPECT_EQ(pointer->GetHoveredObjects()->get_Count(), 0);
    EXPECT_EQ(pointer->GetEnteredObject(), nullptr);

    // Hovering back and forth allocates nothing once the hovered list has grown (the journal's
    // receivers would: they read object names).
    GameObject* plainParent = MakeObject("PlainParent");
    GameObject* plainFirst = MakeObject("PlainFirst", plainParent);
    GameObject* plainSecond = MakeObject("PlainSecond", plainParent);
    // These two moves grow the hovered list to its full size before the allocation count is taken.
    module->UpdateHoverTarget(pointer, plainFirst);
    module->UpdateHoverTarget(pointer, plainSecond);
    const uint64_t before = OrvaneThreadAllocationCount();
    module->UpdateHoverTarget(pointer, plainFirst);
    module->UpdateHoverTarget(pointer, plainSecond);
    EXPECT_EQ(OrvaneThreadAllocationCount(), before);
}

TEST_F(UiInputModuleBaseTest, OnlyAPlainSourceIsTheDefaultAndADestroyedOverrideFallsBackToIt)
{
    // Added before the first request, so the module meets a source of another class on its object
    // and must pass it over.
    GameObject* object = module->get_gameObject();
    auto* feeding = Add<UiEventTests::FeedingSource>(object);
    UiInputSource* source = module->GetInputSource();
    ASSERT_NE(source, nullptr);
    EXPECT_NE(source, static_cast<UiInputSource*>(feeding));
    EXPECT_EQ(source->klass, OrvaneClassOf<UiInputSource>());
    // The source is kept after the first request; asking again neither searches for nor adds
    // another.
    EXPECT_EQ(module->GetInputSource(), source);

    module->SetSourceOverride(feeding);
    EXPECT_EQ(module->GetInputSource(), static_cast<UiInputSource*>(feeding));
    // The module still holds the reference to the destroyed override, so the fallback depends on a
    // liveness check and not on the field being cleared.
    Object::DestroyImmediate(feeding);
    EXPECT_EQ(module->GetInputSource(), source);
}

TEST_F(UiInputModuleBaseTest, AModuleWithoutAnEventSystemIsUnsupportedAndInert)
{
    GameObject* lonely = MakeObject("Lonely");
    ScriptedModule* orphan = AddModule(lonely, 2);
    EXPECT_EQ(orphan->GetOwnerSystem(), nullptr);
    EXPECT_FALSE(orphan->IsSupportedHere());
    // Runs the disable and enable messages with no system to notify.
    orphan->set_enabled(false);
    orphan->set_enabled(true);
    EXPECT_EQ(orphan->PrepareBaseRecord()->GetOwnerSystem(), nullptr);
    // The fixture's own system is still in the scene during these frames, so the count looks for
    // this module's entries alone.
    Frames(2);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "2:run"), 0);
}
}
