/*
 * Tests managed Object behaviour end to end, from the call slots that find native functions to
 * cloning, destruction and ScriptableObject creation. Two small managed classes, Config and
 * SelfDestroyer, are declared here and described to the runtime by the class tables at the bottom.
 * Most tests create managed objects, act through the engine API and then compare the wrapper with
 * the native object behind it. Unqualified Object and GameObject mean the managed classes inside
 * the tests, while a leading :: selects the native ones of the same name.
 */
#include "Runtime/Export/ObjectBindings.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Transform/Transform.h"

namespace Game
{
// Records what its constructor saw of the native object.
struct Config : VorelEngine::ScriptableObject
{
    // Non-null when a native object was already attached by the time the constructor recorded it.
    void* nativeSeenByConstructor;
    int32_t level;  // serialized
    void ctor()
    {
        // The base constructor runs first, so the pointer recorded is the one that stands once it
        // has finished.
        ScriptableObject::ctor();
        nativeSeenByConstructor = m_CachedPtr;
    }
};
}

namespace EngineApiTests
{
// Awake takes no arguments, so the test arms it through this global. It has to be cleared again,
// or later objects of the class would destroy themselves.
bool s_DestroyInAwake = false;

// Destroys its game object when woken while armed.
struct SelfDestroyer : VorelEngine::MonoBehaviour
{
    void Awake()
    {
        // The untyped cached pointer is cast to the native ::MonoBehaviour, not to the managed
        // class this struct derives from, to reach the native game object.
        if (s_DestroyInAwake)
            DestroyObjectImmediate(static_cast<::MonoBehaviour*>(m_CachedPtr)->GetGameObjectPtr());
    }
};
}

namespace
{
using VorelEngine::GameObject;
using VorelEngine::Object;

// Free-function form of the constructor, whose address the class table takes.
void Config_ctor(Game::Config* self) { self->ctor(); }

// A managed member of its own, so its cache slot starts empty in every test binary.
int32_t s_FirstBindingCalls = 0;
// Counts calls separately from the first binding, so the test can tell which function answered.
int32_t s_SecondBindingCalls = 0;
// Incremented before the comparison, so the result is true from the first call on.
bool FirstBinding(OrvaneObject*) { return ++s_FirstBindingCalls != 0; }
bool SecondBinding(OrvaneObject*) { return ++s_SecondBindingCalls != 0; }
// Starts null and is filled by the first successful resolve; later calls go straight through it.
bool (*s_ProbeSlot)(OrvaneObject*) = nullptr;
bool Probe(OrvaneObject* self) { return OrvaneInternalCall(s_ProbeSlot, "EngineApiTests.Probe::get_enabled()")(self); }
// No test registers this name, so the slot is expected to stay null.
void (*s_UnboundSlot)(OrvaneObject*) = nullptr;
void Unbound(OrvaneObject* self) { OrvaneInternalCall(s_UnboundSlot, "EngineApiTests.Probe::Unbound(System.Single)")(self); }

OrvaneString* Text(const char* text) { return OrvaneNewString(text); }
// Null gets a visible text of its own, so a failed comparison prints it instead of reading through
// a null string.
std::string Utf8(OrvaneString* text) { return text != nullptr ? OrvaneStringToUTF8(text) : "<null>"; }

GameObject* NewGameObject(const char* name)
{
    // Allocation does not run the constructor; the explicit call below does, and it creates the
    // native side.
    GameObject* gameObject = OrvaneNew<GameObject>();
    gameObject->ctor(Text(name));
    return gameObject;
}

class ObjectBindingsTest : public ::testing::Test
{
protected:
    // Runs even when an assertion ends a test early, so an armed flag cannot leak into the next
    // test.
    void TearDown() override { EngineApiTests::s_DestroyInAwake = false; }

    ScopedFixtureMonoManager m_Manager;
};

TEST_F(ObjectBindingsTest, InternalCallResolvesOnceThenNeverAsksAgain)
{
    orvane_add_internal_call("EngineApiTests.Probe::get_enabled", reinterpret_cast<const void*>(&FirstBinding));
    Probe(nullptr);
    // A later registration under the same name is never looked at: the slot answers.
    orvane_add_internal_call("EngineApiTests.Probe::get_enabled", reinterpret_cast<const void*>(&SecondBinding));
    Probe(nullptr);
    Probe(nullptr);
    // All three calls count here: the first filled the slot and the two after the second
    // registration still used it.
    EXPECT_EQ(s_FirstBindingCalls, 3);
    EXPECT_EQ(s_SecondBindingCalls, 0);
}

TEST_F(ObjectBindingsTest, UnregisteredInternalCallRaisesItsSignatureOnEveryCallAndLogsNothing)
{
    ConsoleCapture console;
    // Called twice to show that a failed look-up is not remembered as a success: the second call
    // raises the same text as the first.
    for (int call = 0; call < 2; ++call)
        EXPECT_EQ(DescribeRaised([] { Unbound(nullptr); }), "System.MissingMethodException: EngineApiTests.Probe::Unbound(System.Single)");
    EXPECT_EQ(s_UnboundSlot, nullptr);
    EXPECT_EQ(console.Text(), "");
}

// Every full signature the core engine-API members resolve, against the engine's registrations.
TEST_F(ObjectBindingsTest, EverySignatureOfTheCoreMembersResolves)
{
    // A signature here has to match what the managed member asks for, parameter types included. A
    // new core member needs a new entry, as nothing collects them automatically.
    const char* const kSignatures[] = {
        "VorelEngine.Object::GetName(VorelEngine.Object)",
        "VorelEngine.Object::SetName(VorelEngine.Object,System.String)",
        "VorelEngine.Object::set_hideFlags(VorelEngine.HideFlags)",
        "VorelEngine.Object::ToString(VorelEngine.Object)",
        "VorelEngine.Object::FindObjectFromInstanceID(System.Int32)",
        "VorelEngine.Object::Internal_CloneSingle(VorelEngine.Object)",
        "VorelEngine.Object::Internal_InstantiateSingle_Injected(VorelEngine.Object,VorelEngine.Vector3&,VorelEngine.Quaternion&)",
        "VorelEngine.Object::Destroy(VorelEngine.Object,System.Single)",
        "VorelEngine.Object::DestroyImmediate(VorelEngine.Object,System.Boolean)",
        "VorelEngine.Object::DontDestroyOnLoad(VorelEngine.Object)",
        "VorelEngine.GameObject::Internal_CreateGameObject(VorelEngine.GameObject,System.String)",
        "VorelEngine.GameObject::GetComponent(System.Type)",
        "VorelEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)",
        "VorelEngine.GameObject::GetComponentInChildren(System.Type,System.Boolean)",
        "VorelEngine.GameObject::GetComponentInParent(System.Type)",
        "VorelEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,System.Boolean,System.Object)",
        "VorelEngine.GameObject::Internal_AddComponentWithType(System.Type)",
        "VorelEngine.GameObject::get_transform()",
        "VorelEngine.GameObject::get_layer()",
        "VorelEngine.GameObject::set_layer(System.Int32)",
        "VorelEngine.GameObject::SetActive(System.Boolean)",
        "VorelEngine.GameObject::get_activeSelf()",
        "VorelEngine.GameObject::get_activeInHierarchy()",
        "VorelEngine.GameObject::get_tag()",
        "VorelEngine.GameObject::set_tag(System.String)",
        "VorelEngine.GameObject::SendMessage(System.String,System.Object,VorelEngine.SendMessageOptions)",
        "VorelEngine.GameObject::Find(System.String)",
        "VorelEngine.Component::get_transform()",
        "VorelEngine.Component::get_gameObject()",
        "VorelEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)",
        "VorelEngine.Component::GetComponentsForListInternal(System.Type,System.Object)",
        "VorelEngine.Behaviour::get_enabled()",
        "VorelEngine.Behaviour::set_enabled(System.Boolean)",
        "VorelEngine.Behaviour::get_isActiveAndEnabled()",
        "VorelEngine.MonoBehaviour::Internal_IsInvokingAll(VorelEngine.MonoBehaviour)",
        "VorelEngine.MonoBehaviour::Internal_CancelInvokeAll(VorelEngine.MonoBehaviour)",
        "VorelEngine.MonoBehaviour::InvokeDelayed(VorelEngine.MonoBehaviour,System.String,System.Single,System.Single)",
        "VorelEngine.MonoBehaviour::CancelInvoke(VorelEngine.MonoBehaviour,System.String)",
        "VorelEngine.MonoBehaviour::IsInvoking(VorelEngine.MonoBehaviour,System.String)",
        "VorelEngine.MonoBehaviour::IsObjectMonoBehaviour(VorelEngine.Object)",
        "VorelEngine.MonoBehaviour::StartCoroutineManaged(System.String,System.Object)",
        "VorelEngine.MonoBehaviour::StartCoroutineManaged2(System.Collections.IEnumerator)",
        "VorelEngine.MonoBehaviour::StopCoroutineFromEnumeratorManaged(System.Collections.IEnumerator)",
        "VorelEngine.MonoBehaviour::StopCoroutineManaged(VorelEngine.Coroutine)",
        "VorelEngine.MonoBehaviour::StopCoroutine(System.String)",
        "VorelEngine.MonoBehaviour::StopAllCoroutines()",
        "VorelEngine.MonoBehaviour::get_useGUILayout()",
        "VorelEngine.MonoBehaviour::set_useGUILayout(System.Boolean)",
        "VorelEngine.MonoBehaviour::GetScriptClassName()",
        "VorelEngine.ScriptableObject::CreateScriptableObject(VorelEngine.ScriptableObject)",
        "VorelEngine.ScriptableObject::CreateScriptableObjectInstanceFromType(System.Type)",
        "VorelEngine.Coroutine::ReleaseCoroutine(System.IntPtr)",
        "VorelEngine.AsyncOperation::InternalDestroy(System.IntPtr)",
        "VorelEngine.Resources::GetBuiltinResource(System.Type,System.String)",
        "VorelEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal(System.String,System.Int32,System.Boolean,System.Boolean)",
    };
    // EXPECT and not ASSERT, so one run reports every signature that does not resolve.
    for (const char* signature : kSignatures)
        EXPECT_NE(orvane_resolve_internal_call(signature), nullptr) << signature;
    // The form with a parameter list and the bare name lead to the same function, which is what
    // lets the bindings register names alone.
    EXPECT_EQ(orvane_resolve_internal_call("VorelEngine.Behaviour::get_enabled()"),
        orvane_resolve_internal_call("VorelEngine.Behaviour::get_enabled"));
}

TEST_F(ObjectBindingsTest, DestroyedWrapperEqualsNullButStaysAnObject)
{
    GameObject* crate = NewGameObject("Crate");
    GameObject* barrel = NewGameObject("Barrel");
    // Taken while the object is alive, to compare after its destruction: a wrapper used as a key
    // must keep its hash.
    const int32_t hash = crate->GetHashCode();
    EXPECT_EQ(Utf8(crate->ToString()), "Crate (VorelEngine.GameObject)");
    EXPECT_TRUE(Object::op_Implicit(crate));
    EXPECT_FALSE(Object::op_Equality(crate, nullptr));
    EXPECT_FALSE(crate->Equals(nullptr));
    EXPECT_TRUE(crate->Equals(crate));
    // A managed string with the same text as the name is still a different object.
    EXPECT_FALSE(crate->Equals(Text("Crate")));

    Object::DestroyImmediate(crate);
    // A second dead object is needed below to show that two destroyed wrappers equal null but not
    // each other.
    Object::DestroyImmediate(barrel);
    EXPECT_TRUE(Object::op_Equality(crate, nullptr));
    // Checked with null on either side, since the operator has to treat both operands alike.
    EXPECT_TRUE(Object::op_Equality(nullptr, crate));
    EXPECT_FALSE(Object::op_Implicit(crate));
    EXPECT_FALSE(Object::op_Implicit(nullptr));
    EXPECT_TRUE(Object::op_Equality(nullptr, nullptr));
    // A plain pointer comparison: the managed object itself still exists, and just its native half
    // is gone.
    EXPECT_NE(crate, nullptr);
    EXPECT_FALSE(Object::op_Equality(crate, barrel));
    EXPECT_TRUE(crate->Equals(nullptr));
    EXPECT_FALSE(crate->Equals(Text("Crate")));
    EXPECT_EQ(crate->GetHashCode(), hash);
    // Describing a dead object answers with a text, while the calls below that need the native
    // object raise.
    EXPECT_EQ(Utf8(crate->ToString()), "null");
    EXPECT_EQ(DescribeRaised([&] { crate->get_name(); }), "System.NullReferenceException: ");
    EXPECT_EQ(DescribeRaised([&] { Object::DontDestroyOnLoad(crate); }), "System.NullReferenceException: ");
}

TEST_F(ObjectBindingsTest, NameAndInstanceIdLookUp)
{
    GameObject* crate = NewGameObject("Crate");
    crate->set_name(Text("Chest"));
    EXPECT_EQ(Utf8(crate->get_name()), "Chest");
    // Read from the native object before it is destroyed, because the id is needed afterwards.
    const InstanceID id = static_cast<::Object*>(crate->m_CachedPtr)->GetInstanceID();
    // Compares pointers, so the look-up has to return the existing wrapper and not a second one
    // for the same object.
    EXPECT_EQ(Object::FindObjectFromInstanceID(id), crate);
    EXPECT_EQ(Object::FindObjectFromInstanceID(0), nullptr);
    Object::DestroyImmediate(crate);
    EXPECT_EQ(Object::FindObjectFromInstanceID(id), nullptr);
}

// Covers a successful placed clone, then refusals in turn: a null original, a result of the wrong
// type, and a clone that is gone by the time Instantiate would return it.
TEST_F(ObjectBindingsTest, InstantiatePlacesANamedCloneAndChecksItsArguments)
{
    GameObject* crate = NewGameObject("Crate");
    // The rotation is the identity, with w last, so just the position has to be checked.
    GameObject* clone = Object::Instantiate(crate, VorelEngine::Vector3 { 1.0f, 2.0f, 3.0f }, VorelEngine::Quaternion { 0.0f, 0.0f, 0.0f, 1.0f });
    ASSERT_TRUE(Object::op_Implicit(clone));
    EXPECT_EQ(Utf8(clone->get_name()), "Crate(Clone)");
    const Vector3f position = static_cast<::GameObject*>(clone->m_CachedPtr)->QueryTransform()->GetPosition();
    EXPECT_FLOAT_EQ(position.x, 1.0f);
    EXPECT_FLOAT_EQ(position.y, 2.0f);
    EXPECT_FLOAT_EQ(position.z, 3.0f);

    // The lambda captures nothing and names the type explicitly, as a bare null gives the template
    // nothing to deduce from.
    EXPECT_EQ(DescribeRaised([] { Object::Instantiate<GameObject>(nullptr); }), "System.ArgumentException: The Object you want to instantiate is null.");
    // The wrapper's type says Transform; the clone is a game object.
    EXPECT_EQ(DescribeRaised([&] { Object::Instantiate(reinterpret_cast<VorelEngine::Transform*>(crate)); }).rfind("System.InvalidCastException", 0), 0u);

    // Disarmed while the original receives its component, so the original survives and just its
    // clones destroy themselves.
    EngineApiTests::s_DestroyInAwake = false;
    GameObject* doomed = NewGameObject("Doomed");
    doomed->AddComponent<EngineApiTests::SelfDestroyer>();
    EngineApiTests::s_DestroyInAwake = true;
    // rfind with start position 0 can match just at the beginning, so a result of 0 means the text
    // starts with this prefix.
    EXPECT_EQ(DescribeRaised([&] { Object::Instantiate(doomed); }).rfind("VorelEngine.VorelException: Instantiate failed", 0), 0u);
    // The overload with a pose takes another native path, so it is checked for the same failure.
    EXPECT_EQ(DescribeRaised([&] { Object::Instantiate(doomed, VorelEngine::Vector3 {}, VorelEngine::Quaternion { 0, 0, 0, 1 }); })
                  .rfind("VorelEngine.VorelException", 0), 0u);
    // Disarmed before the clean-up, so no further object can destroy itself.
    EngineApiTests::s_DestroyInAwake = false;
    for (GameObject* made : { crate, clone, doomed })
        Object::DestroyImmediate(made);
}

// Follows both ways of making a ScriptableObject: the factory, which is silent, and new, which
// logs a warning but still yields a usable object. Then it clones the factory-made one.
TEST_F(ObjectBindingsTest, ScriptableObjectsComeFromTheFactoryOrAreBoundWhenMadeWithNew)
{
    ConsoleCapture console;
    Game::Config* made = VorelEngine::ScriptableObject::CreateInstance<Game::Config>();
    ASSERT_NE(made, nullptr);
    // The factory attached the native object before the managed constructor ran.
    EXPECT_NE(made->nativeSeenByConstructor, nullptr);
    EXPECT_EQ(console.Text(), "");
    EXPECT_EQ(VorelEngine::ScriptableObject::CreateInstance(nullptr), nullptr);

    Game::Config* fromNew = OrvaneNew<Game::Config>();
    // Constructing by hand triggers the warning, and the object is bound to a native one all the
    // same.
    fromNew->ctor();
    EXPECT_TRUE(console.Contains("Game.Config must be instantiated using the ScriptableObject.CreateInstance method instead of new Config."));
    EXPECT_TRUE(Object::op_Implicit(fromNew));

    // With a pose it is refused before any native work; the plain generic form clones it.
    const size_t before = [] { dynamic_array<::Object*> all(kMemTempAlloc); ::Object::FindAllDerivedObjects(&MonoBehaviour::s_TypeRecord, all, false); return all.size(); }();
    // Native script objects were counted just before this call and are counted again after it, so
    // a clone made and then abandoned would show up as a difference.
    EXPECT_EQ(DescribeRaised([&] { Object::Instantiate(made, VorelEngine::Vector3 {}, VorelEngine::Quaternion { 0, 0, 0, 1 }); }),
        "System.ArgumentException: Cannot instantiate a ScriptableObject with a position and rotation");
    dynamic_array<::Object*> after(kMemTempAlloc);
    ::Object::FindAllDerivedObjects(&MonoBehaviour::s_TypeRecord, after, false);
    // Counts are compared instead of fixed numbers, so other script objects alive at this time do
    // not matter.
    EXPECT_EQ(after.size(), before);
    // A factory-made object has no script asset; its clone is of its class and carries its state.
    made->level = 7;
    // Gives the original a name, so that the "(Clone)" suffix can be checked against it.
    made->set_name(Text("Settings"));
    Game::Config* clone = Object::Instantiate(made);
    ASSERT_TRUE(Object::op_Implicit(clone));
    EXPECT_NE(clone, made);
    EXPECT_EQ(Utf8(clone->get_name()), "Settings(Clone)");
    // Different native objects, not two wrappers over one.
    EXPECT_NE(clone->m_CachedPtr, made->m_CachedPtr);
    EXPECT_EQ(static_cast<MonoBehaviour*>(clone->m_CachedPtr)->GetScriptClassName(), "Config");
    // The level was set to 7 after creation, so this value can have come just from copying the
    // original's state.
    EXPECT_EQ(clone->level, 7);
    // First and last position are equal when the text occurs once. They would also be equal if it
    // were absent, but the check after fromNew has already found it.
    EXPECT_EQ(console.Text().find("must be instantiated"), console.Text().rfind("must be instantiated")) << "the clone logs no warning of its own";
    // The casts give the list one common element type. The second argument of DestroyImmediate
    // allows assets to be destroyed.
    for (Object* object : { static_cast<Object*>(made), static_cast<Object*>(fromNew), static_cast<Object*>(clone) })
        Object::DestroyImmediate(object, true);
}

TEST_F(ObjectBindingsTest, BuiltinResourcesAndSceneLoadsRefuseBadArguments)
{
    using GetBuiltinResource = OrvaneObject* (*)(OrvaneObject*, OrvaneString*);
    // The resolver returns an untyped const pointer, so const is cast away before the conversion
    // to a function pointer. The declared type has to match the binding by hand.
    auto getBuiltinResource = reinterpret_cast<GetBuiltinResource>(
        const_cast<void*>(orvane_resolve_internal_call("VorelEngine.Resources::GetBuiltinResource(System.Type,System.String)")));
    ASSERT_NE(getBuiltinResource, nullptr);
    ConsoleCapture console;
    EXPECT_EQ(DescribeRaised([&] { getBuiltinResource(System::TypeOf<VorelEngine::Transform>(), Text("")); }), "System.ArgumentException: Invalid path");
    EXPECT_EQ(DescribeRaised([&] { getBuiltinResource(nullptr, Text("Missing.png")); }).rfind("System.ArgumentNullException", 0), 0u);
    // With a valid type and a path that matches nothing, the answer is null and not an exception.
    EXPECT_EQ(getBuiltinResource(System::TypeOf<VorelEngine::Transform>(), Text("Missing.png")), nullptr);

    using LoadScene = OrvaneObject* (*)(OrvaneString*, int32_t, int32_t, int32_t);
    // Each System.Boolean in the signature is an int32_t in the function type, so the two trailing
    // zeros below mean false.
    auto loadScene = reinterpret_cast<LoadScene>(const_cast<void*>(orvane_resolve_internal_call(
        "VorelEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal(System.String,System.Int32,System.Boolean,System.Boolean)")));
    ASSERT_NE(loadScene, nullptr);
    // Drops what the resource calls may have logged, so the final check sees just the output of
    // the scene load.
    console.Clear();
    // An unknown scene name with index -1 is refused by a null result plus a console message,
    // where the resource calls above raise for bad arguments.
    EXPECT_EQ(loadScene(Text("NoSuchScene"), -1, 0, 0), nullptr);
    EXPECT_FALSE(console.Text().empty());
}
}

// Describes Config to the runtime: its name, its base class and the members listed. The
// constructor goes in through the free function Config_ctor, and level is the field whose value
// the clone test follows.
ORVANE_CLASS(Game::Config, "Game", "Config", kTestScriptImage, VorelEngine::ScriptableObject)
{
    ORVANE_FIELD(nativeSeenByConstructor, kOrvaneFieldPublic);
    ORVANE_FIELD(level, kOrvaneFieldPublic);
    ORVANE_METHOD(".ctor", &Config_ctor, kOrvaneInstance, kOrvaneNotVirtual);
}
// Awake is listed by name, and no test calls it directly; it runs when the engine wakes a clone.
ORVANE_CLASS(EngineApiTests::SelfDestroyer, "EngineApiTests", "SelfDestroyer", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_METHOD("Awake", &EngineApiTests::SelfDestroyer::Awake, kOrvaneInstance, kOrvaneNotVirtual);
}
