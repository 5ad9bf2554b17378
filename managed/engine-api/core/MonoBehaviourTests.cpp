/*
 * Tests how the engine's MonoBehaviour drives its script callbacks: load, start, frame updates,
 * messages, rendering and destruction. Small managed classes write each callback into one shared
 * journal, and the tests compare it with the exact expected sequence. The fixture installs its own
 * delayed call manager, builds behaviours in the order that loading needs and destroys them again
 * afterwards. A typical test adds a script, runs a frame or sends a message, and reads the
 * journal, clearing it between phases to keep the expected lists short.
 */
#include "Runtime/Mono/MonoBehaviour.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/Animation/Bindings/GenericBinding.h"
#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Dynamics/MessageParameters.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptExecutionOrderRegistry.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "managed/engine-api/textures/RenderTexture.h"
#include "managed/engine-api/physics/Collision.h"

namespace BehaviourScripts
{
// One list for all scripts, created on first use. It outlives each test, so SetUp has to clear it.
std::vector<std::string>& Journal()
{
    static std::vector<std::string> journal;
    return journal;
}

// Takes the class name from the native behaviour and not from the C++ type, so methods inherited
// from Recorder are logged under the real class, for example "Early.Update". Without a native
// object the name becomes "?".
void Record(VorelEngine::Object* self, const char* what)
{
    const MonoBehaviour* native = static_cast<const MonoBehaviour*>(self->m_CachedPtr);
    Journal().push_back((native != nullptr ? native->GetScriptClassName() : core::string("?")).c_str() + std::string(".") + what);
}

// Destroys the native object at once, while the callback that asked for it is still running.
void DestroyNative(VorelEngine::Object* self)
{
    DestroyObjectImmediate(static_cast<Object*>(self->m_CachedPtr));
}

// Records every callback as "<Class>.<Method>".
struct Recorder : VorelEngine::MonoBehaviour
{
    void Awake() { Record(this, "Awake"); }
    void OnEnable() { Record(this, "OnEnable"); }
    void Start() { Record(this, "Start"); }
    void Update() { Record(this, "Update"); }
    void LateUpdate() { Record(this, "LateUpdate"); }
    void FixedUpdate() { Record(this, "FixedUpdate"); }
    void OnDisable() { Record(this, "OnDisable"); }
    void OnDestroy() { Record(this, "OnDestroy"); }
};
// They add no code. Two class names are needed to tell the behaviours apart in the journal.
struct Early : Recorder {};
struct Late : Recorder {};

// Journals Awake before raising, so the test can see that it ran. OnEnable and OnDisable are there
// to show which of them follows the failure.
struct ThrowingAwake : VorelEngine::MonoBehaviour
{
    void Awake()
    {
        Record(this, "Awake");
        OrvaneRaise(OrvaneCreateException(OrvaneClassOf<System::InvalidOperationException>(), "awake failed"));
    }
    void OnEnable() { Record(this, "OnEnable"); }
    void OnDisable() { Record(this, "OnDisable"); }
};

struct DestroyInStart : VorelEngine::MonoBehaviour
{
    void Start()
    {
        Record(this, "Start");
        DestroyNative(this);
    }
    // Writes a fixed text because Record reads the native object, which Start has destroyed. A
    // wrong call would thus still show up in the journal.
    void Update() { Journal().push_back("DestroyInStart.Update"); }
};

// Asks for its own destruction while it is already being destroyed. The entry is written first, so
// a recursion would appear as a second entry.
struct DestroyInOnDestroy : VorelEngine::MonoBehaviour
{
    void OnDestroy()
    {
        Journal().push_back("DestroyInOnDestroy.OnDestroy");
        DestroyNative(this);
    }
};

// Records the engine messages it receives.
struct Listener : VorelEngine::MonoBehaviour
{
    // The two messages differ in one respect that the test relies on: a disabled behaviour still
    // receives the collision but not the animator move.
    void OnCollisionEnter() { Record(this, "OnCollisionEnter"); }
    void OnAnimatorMove() { Record(this, "OnAnimatorMove"); }
};

// Records the impulse of the collision it is handed.
struct CollisionListener : VorelEngine::MonoBehaviour
{
    void OnCollisionEnter(VorelEngine::Collision* collision)
    {
        // Only the y part of the impulse is logged, cut to a whole number. The temporary string
        // lives until the end of the full expression, so the pointer stays valid while Record
        // runs.
        Record(this, collision != nullptr ? ("OnCollisionEnter " + std::to_string(int(collision->m_Impulse.y))).c_str() : "OnCollisionEnter null");
    }
};

struct Painter : VorelEngine::MonoBehaviour
{
    void Start() { Record(this, "Start"); }
    void OnRenderObject() { Record(this, "OnRenderObject"); }
};

// Journals first and then disables itself in the middle of the render callback, which changes the
// set of active behaviours during the walk.
struct SelfDisabling : VorelEngine::MonoBehaviour
{
    void OnRenderObject()
    {
        Record(this, "OnRenderObject");
        static_cast<::MonoBehaviour*>(m_CachedPtr)->SetEnabled(false);
    }
};

struct ImageEffectScript : VorelEngine::MonoBehaviour
{
    void Start() { Record(this, "Start"); }
    // The textures are ignored, which lets the test pass null for both.
    void OnRenderImage(VorelEngine::RenderTexture*, VorelEngine::RenderTexture*) { Record(this, "OnRenderImage"); }
};

// A script without a game object. It logs the internal disable callback as well, so that its place
// between OnDisable and OnDestroy can be checked.
struct Asset : VorelEngine::ScriptableObject
{
    void Awake() { Record(this, "Awake"); }
    void OnEnable() { Record(this, "OnEnable"); }
    void OnDisable() { Record(this, "OnDisable"); }
    void OnDisableINTERNAL() { Record(this, "OnDisableINTERNAL"); }
    void OnDestroy() { Record(this, "OnDestroy"); }
};
}

// Lists the callbacks of Recorder in one place. The last line has no semicolon; the use of the
// macro supplies it.
#define RECORDER_METHODS(Type) \
    ORVANE_METHOD("Awake", &Type::Awake, kOrvaneInstance, kOrvaneNotVirtual); \
    ORVANE_METHOD("OnEnable", &Type::OnEnable, kOrvaneInstance, kOrvaneNotVirtual); \
    ORVANE_METHOD("Start", &Type::Start, kOrvaneInstance, kOrvaneNotVirtual); \
    ORVANE_METHOD("Update", &Type::Update, kOrvaneInstance, kOrvaneNotVirtual); \
    ORVANE_METHOD("LateUpdate", &Type::LateUpdate, kOrvaneInstance, kOrvaneNotVirtual); \
    ORVANE_METHOD("FixedUpdate", &Type::FixedUpdate, kOrvaneInstance, kOrvaneNotVirtual); \
    ORVANE_METHOD("OnDisable", &Type::OnDisable, kOrvaneInstance, kOrvaneNotVirtual); \
    ORVANE_METHOD("OnDestroy", &Type::OnDestroy, kOrvaneInstance, kOrvaneNotVirtual)

ORVANE_CLASS(BehaviourScripts::Recorder, "BehaviourScripts", "Recorder", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    RECORDER_METHODS(BehaviourScripts::Recorder);
}
// Early and Late register no methods, so their callbacks have to be found through the base class
// Recorder.
ORVANE_CLASS(BehaviourScripts::Early, "BehaviourScripts", "Early", kTestScriptImage, BehaviourScripts::Recorder) {}
ORVANE_CLASS(BehaviourScripts::Late, "BehaviourScripts", "Late", kTestScriptImage, BehaviourScripts::Recorder) {}
ORVANE_CLASS(BehaviourScripts::ThrowingAwake, "BehaviourScripts", "ThrowingAwake", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_METHOD("Awake", &BehaviourScripts::ThrowingAwake::Awake, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnEnable", &BehaviourScripts::ThrowingAwake::OnEnable, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnDisable", &BehaviourScripts::ThrowingAwake::OnDisable, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(BehaviourScripts::DestroyInStart, "BehaviourScripts", "DestroyInStart", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_METHOD("Start", &BehaviourScripts::DestroyInStart::Start, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Update", &BehaviourScripts::DestroyInStart::Update, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(BehaviourScripts::DestroyInOnDestroy, "BehaviourScripts", "DestroyInOnDestroy", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_METHOD("OnDestroy", &BehaviourScripts::DestroyInOnDestroy::OnDestroy, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(BehaviourScripts::Listener, "BehaviourScripts", "Listener", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_METHOD("OnCollisionEnter", &BehaviourScripts::Listener::OnCollisionEnter, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnAnimatorMove", &BehaviourScripts::Listener::OnAnimatorMove, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(BehaviourScripts::CollisionListener, "BehaviourScripts", "CollisionListener", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_METHOD("OnCollisionEnter", &BehaviourScripts::CollisionListener::OnCollisionEnter, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(BehaviourScripts::Painter, "BehaviourScripts", "Painter", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_METHOD("Start", &BehaviourScripts::Painter::Start, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnRenderObject", &BehaviourScripts::Painter::OnRenderObject, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(BehaviourScripts::SelfDisabling, "BehaviourScripts", "SelfDisabling", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_METHOD("OnRenderObject", &BehaviourScripts::SelfDisabling::OnRenderObject, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(BehaviourScripts::ImageEffectScript, "BehaviourScripts", "ImageEffectScript", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_METHOD("Start", &BehaviourScripts::ImageEffectScript::Start, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnRenderImage", &BehaviourScripts::ImageEffectScript::OnRenderImage, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(BehaviourScripts::Asset, "BehaviourScripts", "Asset", kTestScriptImage, VorelEngine::ScriptableObject)
{
    ORVANE_METHOD("Awake", &BehaviourScripts::Asset::Awake, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnEnable", &BehaviourScripts::Asset::OnEnable, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnDisable", &BehaviourScripts::Asset::OnDisable, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnDisableINTERNAL", &BehaviourScripts::Asset::OnDisableINTERNAL, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnDestroy", &BehaviourScripts::Asset::OnDestroy, kOrvaneInstance, kOrvaneNotVirtual);
}

namespace
{
typedef std::vector<std::string> Entries;
using BehaviourScripts::Journal;

// Holds everything a test creates, so that TearDown can remove it even when an expectation failed
// halfway.
class MonoBehaviourTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Journal().clear();
        // The manager found in the context is kept and put back in TearDown, so pending calls of
        // other tests and of this one do not mix.
        m_PreviousCalls = GetManagerFromContext(kDelayedCallManagerSlot);
        m_Calls = static_cast<DelayedCallManager*>(Object::Produce(&DelayedCallManager::s_TypeRecord, &DelayedCallManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInContext(kDelayedCallManagerSlot, m_Calls);
    }

    void TearDown() override
    {
        // A test may have destroyed some already, and their memory may be gone: looked up by id.
        for (size_t index = 0; index < m_Created.size(); ++index)
        {
            // The id is looked up without loading and compared with the stored pointer before that
            // pointer is used. An object destroyed by the test no longer matches and is skipped.
            if (Object::IDToPointerThreadSafe(m_CreatedIDs[index], kIDToPointerNoLoad) == m_Created[index])
                DestroyObjectImmediate(m_Created[index]);
        }
        // Scripts go after the game objects, because the behaviours on those objects refer to
        // them.
        for (Object* script : m_Scripts)
            Object::DestroySingleObject(script);
        // The test's manager stays installed while behaviours are destroyed, since they may have
        // calls pending in it. The old one is put back before this one is destroyed, so the
        // context does not point at a dead manager.
        SetManagerInContext(kDelayedCallManagerSlot, m_PreviousCalls);
        Object::DestroySingleObject(m_Calls);
    }

    static ScriptingClassPtr ScriptClass(const char* name) { return FindScriptingClass(kTestScriptImage, "BehaviourScripts", name); }

    // Builds a script asset for a class of the test image. The names and the execution order are
    // set before AwakeFromLoad, so they are in place when it runs. A name without a class is
    // allowed, and one test uses that.
    MonoScript* MakeScript(const char* className, int32_t executionOrder)
    {
        MonoScript* script = static_cast<MonoScript*>(Object::Produce(&MonoScript::s_TypeRecord, &MonoScript::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        script->m_ClassName = className;
        script->m_Namespace = "BehaviourScripts";
        script->m_AssemblyName = kTestScriptImage;
        script->m_ExecutionOrder = executionOrder;
        script->AwakeFromLoad(0);
        m_Scripts.push_back(script);
        return script;
    }

    // A script component on a new active game object (or the given one), bound before it is
    // added and awoken.
    MonoBehaviour* AddScript(const char* className, bool enabled = true, int32_t executionOrder = 0, GameObject* onto = nullptr)
    {
        // An object passed in is not added to the cleanup list here; the caller must have done
        // that.
        GameObject* gameObject = onto;
        if (gameObject == nullptr)
        {
            gameObject = MakeGameObject(className);
            KeepCreated(gameObject);
        }
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(&MonoBehaviour::s_TypeRecord, &MonoBehaviour::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        MonoScript* script = MakeScript(className, executionOrder);
        behaviour->m_Script = PPtr<MonoScript>(script);
        // The managed instance has to exist before AwakeFromLoad, which is where Awake and
        // OnEnable are called.
        behaviour->CreateScriptInstance(nullptr, nullptr, script);
        // Set before the component is added, so a behaviour created disabled gets Awake but no
        // OnEnable.
        behaviour->SetEnabled(enabled);
        // Adds without waking, which leaves the call below as the only awakening.
        gameObject->AddComponentPairNoAwake(behaviour);
        behaviour->AwakeFromLoad(0);
        return behaviour;
    }

    // One frame in short: fixed, normal and late updates, in the order in which the tests expect
    // their entries. It does not run the delayed calls.
    static void Frame()
    {
        GetFixedBehaviourManager().Update();
        GetBehaviourManager().Update();
        GetLateBehaviourManager().Update();
    }

    // The id is read now, while the object certainly exists, because TearDown may not touch the
    // pointer before checking it. Both lists grow together and share their index.
    void KeepCreated(GameObject* gameObject)
    {
        m_Created.push_back(gameObject);
        m_CreatedIDs.push_back(gameObject->GetInstanceID());
    }

    // Class members are destroyed after TearDown has run, so the managed test setup is still there
    // while objects are cleaned up.
    ScopedFixtureMonoManager m_Manager;
    Object* m_PreviousCalls = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    std::vector<GameObject*> m_Created;
    std::vector<InstanceID> m_CreatedIDs;
    std::vector<Object*> m_Scripts;
};

TEST_F(MonoBehaviourTest, AwakeAndOnEnableAtLoadThenStartOnceBeforeTheFirstUpdate)
{
    MonoBehaviour* behaviour = AddScript("Recorder");
    EXPECT_EQ(Journal(), (Entries { "Recorder.Awake", "Recorder.OnEnable" }));
    Journal().clear();

    Frame();
    Frame();
    // Start comes before FixedUpdate because the fixed manager is the first to run in Frame. The
    // second frame has no Start.
    EXPECT_EQ(Journal(), (Entries { "Recorder.Start", "Recorder.FixedUpdate", "Recorder.Update", "Recorder.LateUpdate",
        "Recorder.FixedUpdate", "Recorder.Update", "Recorder.LateUpdate" }));
    EXPECT_TRUE(behaviour->IsStartCalled());
}

TEST_F(MonoBehaviourTest, PerFrameCallsFollowTheScriptExecutionOrder)
{
    // The later one is added first, so plain order of creation would give the wrong result.
    MonoBehaviour* late = AddScript("Late", true, 50);
    MonoBehaviour* early = AddScript("Early", true, -50);
    EXPECT_EQ(GetScriptExecutionOrderRegistry().GetExecutionOrder(early->GetInstanceID()), -50);
    EXPECT_TRUE(CompareScriptExecutionOrder(early->GetInstanceID(), late->GetInstanceID()));
    // A behaviour does not come before itself, as a strict ordering for sorting requires.
    EXPECT_FALSE(CompareScriptExecutionOrder(early->GetInstanceID(), early->GetInstanceID()));
    // Gets both Start calls out of the way, so that the journal below holds nothing but Update.
    Frame();
    Journal().clear();

    GetBehaviourManager().Update();
    EXPECT_EQ(Journal(), (Entries { "Early.Update", "Late.Update" }));
}

TEST_F(MonoBehaviourTest, DisablingBeforeTheFirstFrameCancelsStartAndReenablingSchedulesItAgain)
{
    MonoBehaviour* behaviour = AddScript("Recorder");
    const InstanceID id = behaviour->GetInstanceID();
    // After enabling, Start is waiting as a delayed call. Disabling must take it out again, or it
    // would run on a disabled behaviour.
    EXPECT_TRUE(m_Calls->HasDelayedCall(id, RunStartOnceCallback, nullptr, nullptr));

    behaviour->SetEnabled(false);
    EXPECT_FALSE(m_Calls->HasDelayedCall(id, RunStartOnceCallback, nullptr, nullptr));
    behaviour->SetEnabled(true);
    EXPECT_TRUE(m_Calls->HasDelayedCall(id, RunStartOnceCallback, nullptr, nullptr));

    // Runs the pending Start. The second round of disabling, enabling and updating below then
    // offers a chance to run it again.
    m_Calls->Update(kDelayedDynamicStep);
    Frame();
    behaviour->SetEnabled(false);
    behaviour->SetEnabled(true);
    m_Calls->Update(kDelayedDynamicStep);
    Frame();
    int32_t starts = 0;
    for (const std::string& entry : Journal())
        starts += entry == "Recorder.Start" ? 1 : 0;
    // Counts only Start, since the other callbacks are also in the journal and their number does
    // not matter here.
    EXPECT_EQ(starts, 1);
}

TEST_F(MonoBehaviourTest, AwakeThatThrowsLeavesTheBehaviourDisabledWithOnDisableCalled)
{
    MonoBehaviour* behaviour = AddScript("ThrowingAwake");
    EXPECT_FALSE(behaviour->GetEnabled());
    EXPECT_FALSE(behaviour->IsAddedToManager());
    // OnEnable is missing and OnDisable is present: the exception switches the behaviour off
    // before it is added to a manager.
    EXPECT_EQ(Journal(), (Entries { "ThrowingAwake.Awake", "ThrowingAwake.OnDisable" }));
}

TEST_F(MonoBehaviourTest, StartThatDestroysItsBehaviourGetsNoUpdate)
{
    AddScript("DestroyInStart");
    // The first update runs Start, which destroys the behaviour. The second shows that the manager
    // has no stale entry left.
    GetBehaviourManager().Update();
    GetBehaviourManager().Update();
    EXPECT_EQ(Journal(), (Entries { "DestroyInStart.Start" }));
}

TEST_F(MonoBehaviourTest, DisabledScriptOnAnActiveObjectGetsOnlyAwakeUntilEnabled)
{
    MonoBehaviour* behaviour = AddScript("Recorder", false);
    // A whole frame passes without Start or any update, although the game object itself is active.
    Frame();
    EXPECT_EQ(Journal(), (Entries { "Recorder.Awake" }));

    behaviour->SetEnabled(true);
    EXPECT_EQ(Journal(), (Entries { "Recorder.Awake", "Recorder.OnEnable" }));
}

TEST_F(MonoBehaviourTest, ScriptAssetGetsAwakeAndOnEnableAtLoadAndTheDisableCallsAtDestruction)
{
    MonoBehaviour* asset = static_cast<MonoBehaviour*>(Object::Produce(&MonoBehaviour::s_TypeRecord, &MonoBehaviour::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    // The class is given directly and no script asset is involved, which is the other way to bind
    // an instance.
    asset->CreateScriptInstance(ScriptClass("Asset"), nullptr, nullptr);
    ASSERT_EQ(asset->GetScriptType(), kScriptTypeScriptableObject);
    asset->AwakeFromLoad(0);
    EXPECT_EQ(Journal(), (Entries { "Asset.Awake", "Asset.OnEnable" }));
    Journal().clear();

    // The asset has no game object and is not in the cleanup list, so destroying it here is also
    // its cleanup.
    DestroyObjectImmediate(asset);
    EXPECT_EQ(Journal(), (Entries { "Asset.OnDisable", "Asset.OnDisableINTERNAL", "Asset.OnDestroy" }));
}

TEST_F(MonoBehaviourTest, DestroyingInsideOnDestroyIsRefusedAndDoesNotRecurse)
{
    MonoBehaviour* behaviour = AddScript("DestroyInOnDestroy");
    // Capture begins after creation, so whatever it holds was logged during destruction.
    ConsoleCapture console;
    DestroyObjectImmediate(behaviour);
    EXPECT_EQ(Journal(), (Entries { "DestroyInOnDestroy.OnDestroy" }));
    EXPECT_FALSE(console.Text().empty());
}

TEST_F(MonoBehaviourTest, DestructionNoticeEnteredTwiceLogsTheDestroyImmediateError)
{
    MonoBehaviour* behaviour = AddScript("Recorder");
    // Calls the notice by hand and leaves the object alive, which imitates a second destruction
    // arriving while the first is under way.
    behaviour->WillDestroyComponent();
    ConsoleCapture console;
    behaviour->WillDestroyComponent();
    EXPECT_TRUE(console.Contains("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour"));
}

TEST_F(MonoBehaviourTest, ClassNamesComeFromTheScriptOrTheCache)
{
    MonoBehaviour* withScript = AddScript("Recorder");
    // The full name joins namespace and class with a dot, both taken from what MakeScript filled
    // in.
    EXPECT_EQ(withScript->GetScriptFullClassName(), "BehaviourScripts.Recorder");
    EXPECT_EQ(GetBehaviourScriptClass(*withScript), ScriptClass("Recorder"));
    EXPECT_TRUE(IsObjectMonoBehaviour(withScript));
}

TEST_F(MonoBehaviourTest, MissingScriptClassIsReportedAndGivesNoInstance)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(&MonoBehaviour::s_TypeRecord, &MonoBehaviour::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    // The script asset is valid, but its class does not exist in the test image, so the binding
    // fails at the class lookup.
    MonoScript* script = MakeScript("NoSuchClass", 0);
    ConsoleCapture console;
    behaviour->CreateScriptInstance(nullptr, nullptr, script);
    EXPECT_EQ(behaviour->GetScriptType(), kScriptTypeNoClass);
    EXPECT_EQ(behaviour->GetInstance(), nullptr);
    EXPECT_TRUE(console.Contains("on this Behaviour is missing!"));
    // Never added to a game object, so TearDown does not know it.
    Object::DestroySingleObject(behaviour);
}

TEST_F(MonoBehaviourTest, BehavioursWithoutAScriptLeaveNoCacheBehind)
{
    // Compares with the count at the start and not with zero, as other live scripts may hold
    // caches. Three rounds make a leak of one cache per behaviour visible.
    const int32_t before = GetLiveScriptCacheCount();
    ConsoleCapture console;
    for (int round = 0; round < 3; ++round)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(&MonoBehaviour::s_TypeRecord, &MonoBehaviour::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        behaviour->CreateScriptInstance(nullptr, nullptr, nullptr);
        EXPECT_EQ(behaviour->GetScriptType(), kScriptTypeNoClass);
        Object::DestroySingleObject(behaviour);
    }
    EXPECT_EQ(GetLiveScriptCacheCount(), before);
}

TEST_F(MonoBehaviourTest, AnimatedEnabledStateFollowsTheThreshold)
{
    MonoBehaviour* behaviour = AddScript("Recorder");
    MonoBehaviourPropertyBinding binding;
    GenericBinding generic;
    // Of the three requests, only "m_Enabled" with the flag false yields a binding; the same name
    // with true and an unknown name are refused.
    EXPECT_TRUE(binding.GenerateBinding("m_Enabled", false, generic));
    EXPECT_FALSE(binding.GenerateBinding("m_Enabled", true, generic));
    EXPECT_FALSE(binding.GenerateBinding("m_Speed", false, generic));

    BoundValue bound;
    ASSERT_NE(binding.BindValue(*behaviour, generic, bound), nullptr);
    // The size of the value decides, not its sign: 0.0005 counts as off and 0.002 as on, and the
    // same holds for their negatives. The cases alternate, so each one has to change the state
    // left by the one before.
    const struct
    {
        float value;
        bool enabled;
    } cases[] = { { 0.0005f, false }, { 0.002f, true }, { -0.0005f, false }, { -0.002f, true }, { 0.0f, false } };
    for (const auto& test : cases)
    {
        binding.SetFloatValue(bound, test.value);
        EXPECT_EQ(behaviour->GetEnabled(), test.enabled) << test.value;
        // Reading gives the state as 1 or 0, not the number written: after 0.002 it returns 1.
        EXPECT_EQ(binding.GetFloatValue(bound), test.enabled ? 1.0f : 0.0f);
    }
}

TEST_F(MonoBehaviourTest, DisabledScriptGetsOnlyMessagesSentToDisabledBehaviours)
{
    // Test types registered by other tests renumber the classes; the handler follows the current row.
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterDefaultHandler(&MonoBehaviour::s_TypeRecord, MonoBehaviour::HandleNotificationMessage, MonoBehaviour::CanHandleNotificationMessage);
    handler.Initialize();
    MonoBehaviour* behaviour = AddScript("Listener", false);
    GameObject& gameObject = behaviour->GetGameObject();
    // Asks whether the object has a handler at all. Both answers are true although the behaviour
    // is disabled; the enabled state is applied only on delivery.
    EXPECT_TRUE(gameObject.WillHandleMessage(kCollisionEnter));
    EXPECT_TRUE(gameObject.WillHandleMessage(kAnimatorMove));

    MessageData collision;
    // Only the type is set, with no data behind it. The listener's method takes no parameter, so
    // nothing needs converting.
    collision.type = &PlainTypes::Collision;
    MessageData none;
    gameObject.SendMessageAny(kCollisionEnter, collision);
    gameObject.SendMessageAny(kAnimatorMove, none);
    EXPECT_EQ(Journal(), (Entries { "Listener.OnCollisionEnter" }));

    // The same message that was dropped before now arrives, so the enabled state was the only
    // obstacle.
    behaviour->SetEnabled(true);
    gameObject.SendMessageAny(kAnimatorMove, none);
    EXPECT_EQ(Journal(), (Entries { "Listener.OnCollisionEnter", "Listener.OnAnimatorMove" }));
}

TEST_F(MonoBehaviourTest, ACollisionParameterReachesTheScriptAsAManagedCollision)
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterDefaultHandler(&MonoBehaviour::s_TypeRecord, MonoBehaviour::HandleNotificationMessage, MonoBehaviour::CanHandleNotificationMessage);
    handler.Initialize();
    GameObject& gameObject = AddScript("CollisionListener")->GetGameObject();
    Collision record;
    record.impulse = Vector3f(0.0f, 2.0f, 0.0f);
    MessageData collision;
    // Hands over a pointer to the local record, which stays valid because the journal shows the
    // message delivered by the time the send returns.
    collision.SetData(&record, &PlainTypes::Collision);
    gameObject.SendMessageAny(kCollisionEnter, collision);
    // The 2 is the y impulse set above, so the number has crossed from the native record into the
    // managed object.
    EXPECT_EQ(Journal(), (Entries { "CollisionListener.OnCollisionEnter 2" }));
}

TEST_F(MonoBehaviourTest, OnRenderObjectStartsTheBehaviourFirstAndSkipsOnesDisabledOnTheWay)
{
    AddScript("SelfDisabling");
    AddScript("Painter");
    MonoBehaviour* disabled = AddScript("Painter", false);
    Journal().clear();

    GetRenderManager().InvokeOnRenderObject();
    // No frame has run, so Painter's Start is still due and is called just before its first render
    // callback. Painter precedes SelfDisabling although it was added after it. The disabled third
    // behaviour adds nothing.
    EXPECT_EQ(Journal(), (Entries { "Painter.Start", "Painter.OnRenderObject", "SelfDisabling.OnRenderObject" }));
    Journal().clear();
    GetRenderManager().InvokeOnRenderObject();
    // SelfDisabling is gone after switching itself off, and Painter does not start twice.
    EXPECT_EQ(Journal(), (Entries { "Painter.OnRenderObject" }));

    // Destroyed behaviours leave the list.
    Journal().clear();
    DestroyObjectImmediate(disabled->GetGameObjectPtr());
    // Index 1 is the object of the enabled Painter, the second one added. SelfDisabling still
    // exists but is disabled, so nothing is left to call.
    DestroyObjectImmediate(m_Created[1]);
    GetRenderManager().InvokeOnRenderObject();
    EXPECT_TRUE(Journal().empty());
}
}

TEST_F(MonoBehaviourTest, AnOnRenderImageScriptIsACameraImageEffectWhileEnabled)
{
    GameObject* gameObject = MakeGameObject("Eye");
    // Registered by hand, because AddScript leaves an object it is given to the caller.
    KeepCreated(gameObject);
    Camera* camera = static_cast<Camera*>(Object::Produce(&Camera::s_TypeRecord, &Camera::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    camera->Reset();
    gameObject->AddComponentPairNoAwake(camera);
    camera->AwakeFromLoad(0);
    // The camera is already on the object and awake, so the script can be entered in its effect
    // list on enabling.
    MonoBehaviour* behaviour = AddScript("ImageEffectScript", true, 0, gameObject);
    const dynamic_array<ImageEffect>& effects = camera->GetImageFilters().GetEffects();
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].user, behaviour);
    EXPECT_EQ(effects[0].kind, kImageEffectNormal);

    Journal().clear();
    // Calls the stored callback as rendering would. Start has not run yet, so the callback must
    // bring it up before OnRenderImage.
    effects[0].callback(effects[0].user, nullptr, nullptr);
    EXPECT_EQ(Journal(), (Entries { "ImageEffectScript.Start", "ImageEffectScript.OnRenderImage" }));

    behaviour->SetEnabled(false);
    EXPECT_FALSE(camera->GetImageFilters().HasImageEffects());
    behaviour->SetEnabled(true);
    // Exactly one effect again: enabling a second time neither loses the entry nor doubles it.
    EXPECT_EQ(camera->GetImageFilters().GetEffects().size(), 1u);
}
