/*
 * Exercises component searches, adding components, script lookup for scriptable objects, and the
 * release bindings, using small managed classes declared at the top. The fixture's Make gives each
 * game object a Transform at index 0 and a DerivedFinder script at index 1, so the expected counts
 * and wrapper positions follow from the objects a test builds. Query and Find run a search with
 * preset options, and ConsoleCapture lets the tests tell one refusal from another by its message.
 * TearDown removes the recorded objects first and the recorded scripts after them.
 */
#include "Runtime/Scripting/Objects/ScriptingObjectOperations.h"

#include <gtest/gtest.h>

#include <thread>

#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culling/CullingGroup.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Math/Color/Gradient.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/Loading/AsyncOperation.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/Objects/GameObjectBindings.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Transform/Transform.h"

namespace OperationScripts
{
// Make adds DerivedFinder, not this class, so a search for Finder succeeds only through
// inheritance.
struct Finder : VorelEngine::MonoBehaviour {};
struct DerivedFinder : Finder {};
// Neither a component nor a ScriptableObject, which makes it the class that searches, AddComponent
// and script lookup must turn down.
struct Unrelated : OrvaneObject {};
struct IProbe : OrvaneObject {};
// The only script class here that implements IProbe, so an interface search can match nothing
// else.
struct Probed : VorelEngine::MonoBehaviour {};
struct Settings : VorelEngine::ScriptableObject {};
struct AbstractSettings : VorelEngine::ScriptableObject {};
}

ORVANE_CLASS(OperationScripts::Finder, "OperationScripts", "Finder", kTestScriptImage, VorelEngine::MonoBehaviour) {}
ORVANE_CLASS(OperationScripts::DerivedFinder, "OperationScripts", "DerivedFinder", kTestScriptImage, OperationScripts::Finder) {}
ORVANE_CLASS(OperationScripts::Unrelated, "OperationScripts", "Unrelated", kTestScriptImage, System::Object) {}
ORVANE_CLASS(OperationScripts::IProbe, "OperationScripts", "IProbe", kTestScriptImage, OrvaneNoBase)
{
    builder.Interface();
}
ORVANE_CLASS(OperationScripts::Probed, "OperationScripts", "Probed", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_INTERFACE(OperationScripts::IProbe);
}
ORVANE_CLASS(OperationScripts::Settings, "OperationScripts", "Settings", kTestScriptImage, VorelEngine::ScriptableObject) {}
ORVANE_CLASS(OperationScripts::AbstractSettings, "OperationScripts", "AbstractSettings", kTestScriptImage, VorelEngine::ScriptableObject)
{
    // The C++ struct looks like that of Settings; this flag alone makes the managed class abstract
    // and leads to the separate error message.
    builder.Abstract();
}

namespace
{
ScriptingClassPtr TestClass(const char* name) { return FindScriptingClass(kTestScriptImage, "OperationScripts", name); }
ScriptingObjectPtr TypeOf(ScriptingClassPtr klass) { return GetScriptingSystemTypeOfClass(klass); }

class ScriptingObjectOperationsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // By id: destroying a parent takes its children, and a test may destroy objects itself.
        for (InstanceID id : m_Created)
        {
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectImmediate(object);
        }
        // Scripts go after the objects, so the recorded behaviours are gone before the scripts
        // they may use.
        for (MonoScript* script : m_Scripts)
            Object::DestroySingleObject(script);
    }

    // Creates an object that TearDown will destroy. The parent is set without keeping the world
    // position, which does not matter to these tests.
    GameObject* Make(const char* name, GameObject* parent = nullptr, bool active = true)
    {
        GameObject* gameObject = CreateGameObjectForScript(name);
        m_Created.push_back(gameObject->GetInstanceID());
        if (parent != nullptr)
            gameObject->QueryTransform()->SetParent(parent->QueryTransform(), false);
        AddComponentByType(*gameObject, &MonoBehaviour::s_TypeRecord, TestClass("DerivedFinder"), nullptr);
        // Set last, so the script is added while the object's own active flag is still on, even
        // for objects that end up inactive.
        gameObject->SetActive(active);
        return gameObject;
    }

    static ComponentSearchQuery Query(GameObject& start, ScriptingClassPtr klass, int32_t direction = kComponentSearchDown)
    {
        // Empty braces zero the remaining options: no inactive objects, an array as the result and
        // no list to fill. Tests switch these on one at a time.
        ComponentSearchQuery query {};
        query.gameObject = &start;
        query.systemType = TypeOf(klass);
        query.recursive = 1;
        query.direction = direction;
        return query;
    }

    // For searches that must succeed: an exception fails the test. Depending on the query the
    // result is an array, a single wrapper, or null when a list was filled.
    static ScriptingObjectPtr Find(const ComponentSearchQuery& query)
    {
        ScriptingExceptionPtr exception = nullptr;
        ScriptingObjectPtr found = GameObjectBindings::FindComponents(query, &exception);
        EXPECT_EQ(exception, nullptr);
        return found;
    }

    static int32_t CountFound(GameObject& start, int32_t direction, bool includeInactive, const char* className = "Finder")
    {
        ComponentSearchQuery query = Query(start, TestClass(className), direction);
        query.includeInactive = includeInactive;
        // The cast holds only while the query asks for neither a single result nor a list, since
        // the search then returns an array.
        return GetScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(Find(query)));
    }

    static ScriptingObjectPtr WrapperAt(GameObject& gameObject, uint32_t index)
    {
        // Comparing pointers works because a component that already has a wrapper gets that same
        // one back.
        return GetOrCreateScriptingWrapper(&gameObject.GetComponentAtIndex(index));
    }

    // Makes the script asset that GetScriptForScriptableObjectClass looks for and records it for
    // TearDown.
    MonoScript* MakeScript(const char* className)
    {
        MonoScript* script = CreateMonoScriptForClass(TestClass(className));
        m_Scripts.push_back(script);
        return script;
    }

    // Declared first, so it is constructed before the other members and destroyed after them; it
    // is also still there while TearDown destroys the scripts.
    ScopedFixtureMonoManager m_Manager;
    std::vector<InstanceID> m_Created;
    std::vector<MonoScript*> m_Scripts;
};

TEST_F(ScriptingObjectOperationsTest, ChildrenSearchKeepsAnInactiveStartButSkipsInactiveSubtrees)
{
    GameObject* root = Make("Root", nullptr, false);
    GameObject* inactive = Make("Inactive", root, false);
    Make("UnderInactive", inactive);
    Make("Active", root);
    // Root counts because it is the start, and Active counts by its own flag although its parent
    // is inactive. Inactive is skipped together with UnderInactive below it, which leaves 2 of 4.
    EXPECT_EQ(CountFound(*root, kComponentSearchDown, false), 2);
    EXPECT_EQ(CountFound(*root, kComponentSearchDown, true), 4);
}

TEST_F(ScriptingObjectOperationsTest, ParentSearchSkipsInactiveAncestorsAndReachesActiveOnesAbove)
{
    GameObject* top = Make("Top");
    GameObject* middle = Make("Middle", top);
    GameObject* leaf = Make("Leaf", middle);
    middle->SetActive(false);
    // The middle object's deactivation makes the leaf inactive in the hierarchy too.
    EXPECT_EQ(CountFound(*leaf, kComponentSearchUp, false), 1);
    // Leaf, Middle and Top hold one match each, giving 3. Without inactive objects only Top
    // remains: unlike the downward search, this one goes by the state in the hierarchy, so Leaf
    // drops out along with Middle.
    EXPECT_EQ(CountFound(*leaf, kComponentSearchUp, true), 3);
}

TEST_F(ScriptingObjectOperationsTest, SearchesByInterfaceScriptBaseClassAndNativeClass)
{
    GameObject* root = Make("Root");
    GameObject* child = Make("Child", root);
    // Root now holds Transform, DerivedFinder and Probed; Child holds Transform and DerivedFinder.
    // That makes 3 scripts, and 5 components with the two transforms, which are the counts
    // expected in the table below.
    AddComponentByType(*root, &MonoBehaviour::s_TypeRecord, TestClass("Probed"), nullptr);
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    const struct
    {
        const char* label;
        ScriptingClassPtr klass;
        int32_t found;
    } cases[] = {
        { "script base class", TestClass("Finder"), 2 },
        { "script class", TestClass("DerivedFinder"), 2 },
        { "interface", TestClass("IProbe"), 1 },
        { "native script base", core.Class(kCoreMonoBehaviour), 3 },
        { "native base of all", core.Class(kCoreComponent), 5 },
        { "not a component", TestClass("Unrelated"), 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(Find(Query(*root, c.klass)))), c.found) << c.label;

    // Child has no Probed of its own, so the match must come from its parent, where Probed sits at
    // index 2.
    ComponentSearchQuery up = Query(*child, TestClass("IProbe"), kComponentSearchUp);
    up.single = 1;
    EXPECT_EQ(Find(up), WrapperAt(*root, 2));
    // Without recursion the search stays on Child and finds nothing.
    up.recursive = 0;
    EXPECT_EQ(Find(up), nullptr);
}

TEST_F(ScriptingObjectOperationsTest, ListFormFillsTheManagedListAndReplacesItemsOnlyWhenTooShort)
{
    typedef System::Collections::Generic::List<OrvaneObject*> ObjectList;
    GameObject* root = Make("Root");
    GameObject* child = Make("Child", root);
    ComponentSearchQuery query = Query(*root, TestClass("Finder"));

    // A capacity of 0 cannot hold the two matches, so the search has to give the list a new item
    // array.
    ObjectList* empty = ObjectList::New(0);
    query.resultList = reinterpret_cast<ScriptingObjectPtr>(empty);
    // In list form the matches go into the list and the return value is null.
    EXPECT_EQ(Find(query), nullptr);
    ASSERT_EQ(empty->_size, 2);
    ASSERT_EQ(empty->_items->Length(), 2);
    // One step for two items: filling the list counts as a single change, not one per item.
    EXPECT_EQ(empty->_version, 1);
    // The start object's match comes before its child's; index 1 is the DerivedFinder that Make
    // added.
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(empty->_items->Elements()[0]), WrapperAt(*root, 1));
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(empty->_items->Elements()[1]), WrapperAt(*child, 1));

    // Fewer matches than held: the item array and the stale items beyond the new size stay.
    ObjectList* roomy = ObjectList::New(8);
    // Pretends that five items are held, so the single match below has to shrink the list.
    roomy->_size = 5;
    OrvaneArrayOf<OrvaneObject*>* items = roomy->_items;
    OrvaneObject* stale = reinterpret_cast<OrvaneObject*>(WrapperAt(*child, 1));
    // Slot 3 lies inside the old size of 5 but beyond the new size of 1, so it shows whether the
    // search clears what it no longer uses.
    items->Elements()[3] = stale;
    query.resultList = reinterpret_cast<ScriptingObjectPtr>(roomy);
    // Limits the search to Root, which gives one match.
    query.recursive = 0;
    EXPECT_EQ(Find(query), nullptr);
    EXPECT_EQ(roomy->_size, 1);
    // The same array pointer shows that nothing was reallocated, as one item fits in the capacity
    // of 8.
    EXPECT_EQ(roomy->_items, items);
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(items->Elements()[0]), WrapperAt(*root, 1));
    EXPECT_EQ(items->Elements()[3], stale);
}

TEST_F(ScriptingObjectOperationsTest, SearchWithoutTypeGivesArgumentException)
{
    ComponentSearchQuery query {};
    query.gameObject = Make("Lone");
    // Calls the binding directly, because Find treats an exception as a failure. The exception is
    // handed back through the pointer and the result is null.
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(GameObjectBindings::FindComponents(query, &exception), nullptr);
    EXPECT_NE(exception, nullptr);
}

TEST_F(ScriptingObjectOperationsTest, FastPathFindsScriptsByBaseClassAndNativeComponents)
{
    GameObject* gameObject = Make("Fast");
    // The object holds a DerivedFinder, so this match depends on the base class being recognised.
    EXPECT_NE(GameObjectBindings::GetComponentFastPath(*gameObject, TypeOf(TestClass("Finder"))), nullptr);
    EXPECT_NE(GameObjectBindings::GetComponentFastPath(*gameObject, TypeOf(GetCoreScriptingClasses().Class(kCoreMonoBehaviour))), nullptr);
}

TEST_F(ScriptingObjectOperationsTest, AddComponentRefusesMonoBehaviourItselfAndNonEngineClasses)
{
    GameObject* gameObject = Make("Adder");
    ConsoleCapture console;
    EXPECT_EQ(MonoAddComponentWithType(*gameObject, TypeOf(GetCoreScriptingClasses().Class(kCoreMonoBehaviour))), nullptr);
    EXPECT_TRUE(console.Contains("AddComponent with MonoBehaviour is not allowed."));
    // Unrelated does not derive from MonoBehaviour, so it takes the native path and fails in the
    // type lookup. The captured text is not cleared between the cases; each one is told apart by
    // its own message.
    EXPECT_EQ(MonoAddComponentWithType(*gameObject, TypeOf(TestClass("Unrelated"))), nullptr);
    EXPECT_TRUE(console.Contains("AddComponent asking for \"Unrelated\" which is not a Vorel engine type."));
    EXPECT_EQ(MonoAddComponentWithType(*gameObject, nullptr), nullptr);
    EXPECT_TRUE(console.Contains("AddComponent asking for invalid type"));
}

TEST_F(ScriptingObjectOperationsTest, AddingAScriptClassWithoutAssetCreatesTheAsset)
{
    GameObject* gameObject = Make("Adder");
    // Makes the test meaningful: Make has added a DerivedFinder, and that must not have produced
    // an asset for Finder already.
    ASSERT_EQ(FindMonoScriptForClass(GetMonoManager()->m_Scripts, TestClass("Finder")), nullptr);
    EXPECT_NE(MonoAddComponentWithType(*gameObject, TypeOf(TestClass("Finder"))), nullptr);
    EXPECT_NE(FindMonoScriptForClass(GetMonoManager()->m_Scripts, TestClass("Finder")), nullptr);
}

TEST_F(ScriptingObjectOperationsTest, NullNameMakesNewGameObjectWithTransform)
{
    GameObject* gameObject = CreateGameObjectForScript(nullptr);
    // This object does not come from Make, so its id is recorded by hand for TearDown.
    m_Created.push_back(gameObject->GetInstanceID());
    EXPECT_STREQ(gameObject->GetName(), "New Game Object");
    EXPECT_NE(gameObject->QueryTransform(), nullptr);
}

TEST_F(ScriptingObjectOperationsTest, ScriptableObjectClassNeedsAScriptOfAConcreteUsableClass)
{
    ConsoleCapture console;
    EXPECT_EQ(GetScriptForScriptableObjectClass(nullptr), nullptr);
    EXPECT_TRUE(console.Contains("Instance couldn't be created because type was null."));
    // Drops the null-type message, so the empty text below proves that a class without a script is
    // refused silently.
    console.Clear();
    EXPECT_EQ(GetScriptForScriptableObjectClass(TestClass("Settings")), nullptr);
    EXPECT_TRUE(console.Text().empty());

    MonoScript* settings = MakeScript("Settings");
    EXPECT_EQ(GetScriptForScriptableObjectClass(TestClass("Settings")), settings);
    // Both classes need a script asset first; without one the lookup would return null before it
    // reaches the checks that log.
    MakeScript("AbstractSettings");
    MakeScript("Unrelated");
    EXPECT_EQ(GetScriptForScriptableObjectClass(TestClass("AbstractSettings")), nullptr);
    EXPECT_TRUE(console.Contains("Can not create instance of abstract class 'AbstractSettings'."));
    EXPECT_EQ(GetScriptForScriptableObjectClass(TestClass("Unrelated")), nullptr);
    EXPECT_TRUE(console.Contains("Instance of Unrelated couldn't be created. The the script class needs to derive from ScriptableObject."));
}

TEST_F(ScriptingObjectOperationsTest, GradientAndAsyncOperationBindingsReleaseWhatTheyHold)
{
    Gradient* gradient = Gradient_Bindings::Init();
    ASSERT_NE(gradient, nullptr);
    // The key values show that Init returns a constructed gradient with its defaults, not just raw
    // memory.
    EXPECT_EQ(gradient->m_NumColorKeys, 2);
    EXPECT_EQ(gradient->m_ColorTimes[1], 65535);
    Gradient_Bindings::Cleanup(gradient);
    Gradient_Bindings::Cleanup(nullptr);

    // An operation that is already finished and does no work, so that the test concerns only its
    // wrapper and reference count.
    struct Operation : AsyncOperation
    {
        explicit Operation(MemLabelId label) : AsyncOperation(label) {}
        bool IsDone() override { return true; }
        float GetProgress() override { return 1.0f; }
    };
    Operation* operation = NewObjectWithLabel<Operation>(kMemDefault, kMemDefault);
    ScriptingObjectPtr wrapper = CreateScriptingObject(GetCoreScriptingClasses().Class(kCoreAsyncOperation));
    operation->SetCachedScriptingObject(wrapper);
    // The second reference stands for the one the wrapper holds. The count goes from 1 to 2 here,
    // back to 1 in InternalDestroy, and the final Release gives up the last one.
    operation->Retain();
    // Managed finalizers run on a thread of their own.
    std::thread finalizer([operation] {
        AsyncOperation_Bindings::InternalDestroy(nullptr);
        AsyncOperation_Bindings::InternalDestroy(operation);
    });
    // Joining before the checks means the other thread has finished changing the operation when it
    // is read here.
    finalizer.join();
    EXPECT_EQ(operation->GetCachedScriptingObject(), nullptr);
    EXPECT_EQ(operation->GetRefCount(), 1);
    operation->Release();
}

TEST_F(ScriptingObjectOperationsTest, UndisposedCullingGroupIsDisposedOnTheMainThread)
{
    // With no queue, FinalizerFailure would dispose of the group at once on the calling thread,
    // and the check for a group that is still registered would fail.
    ASSERT_NE(GetBackgroundJobQueue(), nullptr);
    // Counts are compared with this starting value, so groups registered elsewhere do not matter.
    const uint32_t before = CullingGroup::GetRegisteredCount();
    CullingGroup* group = NewObjectWithLabel<CullingGroup>(kMemCulling);
    ConsoleCapture console;
    std::thread finalizer([group] { CullingGroup_Bindings::FinalizerFailure(group); });
    finalizer.join();
    EXPECT_TRUE(console.Contains("Culling group was not disposed."));
    // The finalizer has only queued the dispose, so the group is still registered until the main
    // thread runs its jobs.
    EXPECT_EQ(CullingGroup::GetRegisteredCount(), before + 1);
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    EXPECT_EQ(CullingGroup::GetRegisteredCount(), before);
}
}
