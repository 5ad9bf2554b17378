/*
 * Tests what scripts can do to game objects: searching for components, adding them, creating
 * objects and losing a culling group without disposing it. Three small managed classes stand for a
 * script, a script derived from it and a class unrelated to the engine. The fixture gives every
 * object it makes one derived script, so a search for the base class counts the objects visited.
 * Objects are remembered as they are made and destroyed after each test.
 */
#include "Runtime/Scripting/ScriptingObjectOperations.h"

#include <gtest/gtest.h>

#include <thread>

#include "Platform/ManagedRuntime/OrvaneRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/GameObjectBindings.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/ManagedModuleFixture.h"
#include "Runtime/Testing/ManagedTestClasses.h"
#include "Runtime/Transform/Transform.h"

namespace OperationScripts
{
struct Finder : VorelEngine::MonoBehaviour {};
struct DerivedFinder : Finder {};
// Derives from the plain managed object and not from an engine class, so adding it as a component
// must fail.
struct Unrelated : OrvaneObject {};
}

ORVANE_CLASS(OperationScripts::Finder, "OperationScripts", "Finder", kTestScriptImage, VorelEngine::MonoBehaviour) {}
ORVANE_CLASS(OperationScripts::DerivedFinder, "OperationScripts", "DerivedFinder", kTestScriptImage, OperationScripts::Finder) {}
ORVANE_CLASS(OperationScripts::Unrelated, "OperationScripts", "Unrelated", kTestScriptImage, System::Object) {}

namespace
{
ScriptingClassPtr TestClass(const char* name) { return FindScriptingClass(kTestScriptImage, "OperationScripts", name); }
ScriptingObjectPtr TypeOf(ScriptingClassPtr klass) { return GetScriptingSystemTypeOfClass(klass); }

class ScriptingObjectOperationsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (GameObject* gameObject : m_Created)
        {
            if (Object::IDToPointer(gameObject->GetInstanceID()) == gameObject)
                DestroyObjectImmediate(gameObject);
        }
    }

    // Builds a game object with a DerivedFinder on it, optionally under a parent. The parent is
    // set with false for the second argument, and the active flag is applied last, once the
    // component is there.
    GameObject* Make(const char* name, GameObject* parent = nullptr, bool active = true)
    {
        GameObject* gameObject = CreateGameObjectForScript(name);
        m_Created.push_back(gameObject);
        if (parent != nullptr)
            gameObject->QueryTransform()->SetParent(parent->QueryTransform(), false);
        AddComponentByType(*gameObject, &MonoBehaviour::s_TypeRecord, TestClass("DerivedFinder"), nullptr);
        gameObject->SetActive(active);
        return gameObject;
    }

    // Searches for Finder although the objects carry DerivedFinder, so each hit also proves that
    // derived classes match. The array length is the number of hits.
    static int32_t CountFound(GameObject& start, int32_t direction, bool includeInactive)
    {
        ComponentSearchQuery query {};
        query.gameObject = &start;
        query.systemType = TypeOf(TestClass("Finder"));
        query.recursive = 1;
        query.includeInactive = includeInactive;
        // Down walks from the start into its children, up walks from the start through its
        // parents.
        query.direction = direction;
        ScriptingExceptionPtr exception = nullptr;
        return GetScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(GameObjectBindings::FindComponents(query, &exception)));
    }

    ScopedFixtureMonoManager m_Manager;
    std::vector<GameObject*> m_Created;
};

TEST_F(ScriptingObjectOperationsTest, ChildrenSearchKeepsAnInactiveStartButSkipsInactiveSubtrees)
{
    GameObject* root = Make("Root", nullptr, false);
    GameObject* inactive = Make("Inactive", root, false);
    // Active itself, but below an inactive parent, so a search that skips inactive objects must
    // not reach it.
    Make("UnderInactive", inactive);
    Make("Active", root);
    // Root counts although it is inactive, because the search starts there, and Active is the
    // second hit. Including inactive objects adds Inactive and UnderInactive, giving 4.
    EXPECT_EQ(CountFound(*root, kComponentSearchDown, false), 2);
    EXPECT_EQ(CountFound(*root, kComponentSearchDown, true), 4);
}

TEST_F(ScriptingObjectOperationsTest, ParentSearchSkipsInactiveAncestorsAndReachesActiveOnesAbove)
{
    GameObject* top = Make("Top");
    GameObject* middle = Make("Middle", top);
    GameObject* leaf = Make("Leaf", middle);
    // Deactivated after the hierarchy is built, so only Top is still active in the hierarchy.
    middle->SetActive(false);
    // The middle object's deactivation makes the leaf inactive in the hierarchy too.
    EXPECT_EQ(CountFound(*leaf, kComponentSearchUp, false), 1);
    // Leaf, Middle and Top each hold one script, and now all of them count.
    EXPECT_EQ(CountFound(*leaf, kComponentSearchUp, true), 3);
}

TEST_F(ScriptingObjectOperationsTest, SearchWithoutTypeGivesArgumentException)
{
    // Value initialisation leaves systemType null, which is the missing type under test.
    ComponentSearchQuery query {};
    query.gameObject = Make("Lone");
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(GameObjectBindings::FindComponents(query, &exception), nullptr);
    EXPECT_NE(exception, nullptr);
}

TEST_F(ScriptingObjectOperationsTest, FastPathFindsScriptsByBaseClassAndNativeComponents)
{
    GameObject* gameObject = Make("Fast");
    // The object holds a DerivedFinder, so this lookup has to succeed through its script base
    // class; the next one asks for the engine's own MonoBehaviour class.
    EXPECT_NE(GameObjectBindings::GetComponentFastPath(*gameObject, TypeOf(TestClass("Finder"))), nullptr);
    EXPECT_NE(GameObjectBindings::GetComponentFastPath(*gameObject, TypeOf(GetCoreScriptingClasses().Class(kCoreMonoBehaviour))), nullptr);
}

// Each refusal answers null and logs its own message: MonoBehaviour itself, a class from outside
// the engine, and no type at all.
TEST_F(ScriptingObjectOperationsTest, AddComponentRefusesMonoBehaviourItselfAndNonEngineClasses)
{
    GameObject* gameObject = Make("Adder");
    ConsoleCapture console;
    EXPECT_EQ(MonoAddComponentWithType(*gameObject, TypeOf(GetCoreScriptingClasses().Class(kCoreMonoBehaviour))), nullptr);
    EXPECT_TRUE(console.Contains("AddComponent with MonoBehaviour is not allowed."));
    EXPECT_EQ(MonoAddComponentWithType(*gameObject, TypeOf(TestClass("Unrelated"))), nullptr);
    EXPECT_TRUE(console.Contains("AddComponent asking for \"Unrelated\" which is not a Vorel engine type."));
    EXPECT_EQ(MonoAddComponentWithType(*gameObject, nullptr), nullptr);
    EXPECT_TRUE(console.Contains("AddComponent asking for invalid type"));
}

TEST_F(ScriptingObjectOperationsTest, AddingAScriptClassWithoutAssetCreatesTheAsset)
{
    GameObject* gameObject = Make("Adder");
    // Precondition: Make adds only DerivedFinder, so Finder has no script asset yet. Without this
    // check the last expectation could pass on an asset that was already there.
    ASSERT_EQ(FindMonoScriptForClass(GetMonoManager()->m_Scripts, TestClass("Finder")), nullptr);
    EXPECT_NE(MonoAddComponentWithType(*gameObject, TypeOf(TestClass("Finder"))), nullptr);
    EXPECT_NE(FindMonoScriptForClass(GetMonoManager()->m_Scripts, TestClass("Finder")), nullptr);
}

TEST_F(ScriptingObjectOperationsTest, NullNameMakesNewGameObjectWithTransform)
{
    GameObject* gameObject = CreateGameObjectForScript(nullptr);
    // This object was not built by Make, so it is added by hand for TearDown to destroy.
    m_Created.push_back(gameObject);
    EXPECT_STREQ(gameObject->GetName(), "New Game Object");
    EXPECT_NE(gameObject->QueryTransform(), nullptr);
}

// Plays the finalizer of a forgotten culling group on a second thread and checks that the group
// goes away only when the main thread runs its jobs.
TEST_F(ScriptingObjectOperationsTest, UndisposedCullingGroupIsDisposedOnTheMainThread)
{
    ASSERT_NE(GetBackgroundJobQueue(), nullptr);
    // Compared relatively, so groups registered before this test do not matter.
    const uint32_t before = CullingGroup::GetRegisteredCount();
    CullingGroup* group = NewObjectWithLabel<CullingGroup>(kMemCulling);
    ConsoleCapture console;
    std::thread finalizer([group] { CullingGroup_Bindings::FinalizerFailure(group); });
    // Joining first ensures that the message and the queued job exist before they are checked.
    finalizer.join();
    EXPECT_TRUE(console.Contains("Culling group was not disposed."));
    // Still registered: the finalizer thread has reported the problem but has not removed the
    // group.
    EXPECT_EQ(CullingGroup::GetRegisteredCount(), before + 1);
    // Runs the queued disposal on this thread, which brings the count back to its starting value.
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    EXPECT_EQ(CullingGroup::GetRegisteredCount(), before);
}
}
