/*
 * Checks the managed animation classes against the real engine objects behind them. The fixture
 * builds a scene and registers the engine's bindings, after which the tests act through managed
 * wrappers and read the result from the engine side, or the other way round. They cover parameters
 * set by name, the event record, the override notification and the handle rules of the playables.
 * Raised exceptions are compared as text, where an empty text means that nothing was raised.
 */
#include "managed/engine-api/animation/Animator.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Runtime/Animation/AnimatorSceneTestFixture.h"
#include "Runtime/Animation/Clips/AnimationEvent.h"
#include "Runtime/Animation/Director/AnimationClipPlayable.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Animation/ScriptBindings/AnimatorBindings.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableHandleBindings.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/animation/AnimationEvent.h"
#include "managed/engine-api/animation/AnimationPlayables.h"
#include "managed/engine-api/animation/AnimatorOverrideController.h"

namespace
{
using ManagedClip = VorelEngine::Animations::AnimationClipPlayable;
using ManagedMixer = VorelEngine::Animations::AnimationMixerPlayable;
using ManagedController = VorelEngine::Animations::AnimatorControllerPlayable;
using ManagedHandle = VorelEngine::Playables::PlayableHandle;

// Keeps the class name in front of the first colon: "System.InvalidCastException: Incompatible
// handle" gives "System.InvalidCastException". Without a colon, find returns npos and the whole
// text is kept.
std::string ExceptionClass(const std::string& described) { return described.substr(0, described.find(':')); }

// Rebuilds an engine handle in the managed layout, with the version narrowed to 32 bits, so that
// both sides name the same playable.
ManagedHandle ManagedHandleOf(const HPlayable& handle)
{
    return ManagedHandle { { handle.node, static_cast<uint32_t>(handle.version), 0 } };
}

class ManagedAnimatorTest : public AnimatorSceneTest
{
protected:
    void SetUp() override
    {
        AnimatorSceneTest::SetUp();
        // The managed methods reach the engine by signature text, so the bindings must be
        // registered before a test calls one.
        RegisterAnimatorBindings();
        RegisterPlayableHandleBindings();
    }

    VorelEngine::Animator* Managed(Animator* animator) { return reinterpret_cast<VorelEngine::Animator*>(GetOrCreateScriptingWrapper(animator)); }

    // As a fixture member it exists before SetUp runs and lasts until after TearDown.
    ScopedFixtureMonoManager m_Manager;
};

// CountInvalidated is a plain function without a target object, so its count has to live outside
// the test.
int32_t s_Invalidated = 0;
void CountInvalidated() { ++s_Invalidated; }
}

TEST_F(ManagedAnimatorTest, ParametersSetByNameAndEveryRefusalIsLoggedNotRaised)
{
    Animator* animator = MakeHero(Compile(kIdleWalkController));
    VorelEngine::Animator* managed = Managed(animator);
    // Managed() is an unchecked cast, so the wrapper's class is confirmed before its methods are
    // used.
    ASSERT_EQ(OrvaneClassOf<VorelEngine::Animator>(), managed->klass);
    EXPECT_TRUE(managed->get_hasBoundPlayables());

    ConsoleCapture console;
    managed->SetFloat(OrvaneNewString("Speed"), 0.5f);
    managed->SetBool(OrvaneNewString("Go"), true);
    float speed = 0.0f;
    animator->GetControllerPlayable()->GetFloat(HashParameterName("Speed"), speed);
    EXPECT_EQ(0.5f, speed);
    // SetBool has already turned "Go" on, so the 0 expected below shows that ResetTrigger cleared
    // it. The local starts at 1, so a read that writes nothing fails as well.
    managed->SetTrigger(OrvaneNewString("Go"));
    managed->ResetTrigger(OrvaneNewString("Go"));
    uint8_t go = 1;
    animator->GetControllerPlayable()->GetBool(HashParameterName("Go"), go);
    EXPECT_EQ(0, go);
    EXPECT_TRUE(console.Text().empty()) << console.Text();

    struct Case
    {
        OrvaneString* name;
        const char* logged;
    };
    const Case cases[] = {
        { OrvaneNewString("Lives"), "Parameter type 'Lives' does not match." },
        { OrvaneNewString("Missing"), "Parameter 'Missing' does not exist." },
        { nullptr, "Parameter '' does not exist." },  // a null name hashes as the empty text
    };
    for (const Case& test : cases)
    {
        // Cleared for each case, so a message left by the previous one cannot satisfy the check.
        console.Clear();
        EXPECT_EQ("", DescribeRaised([&] { managed->SetFloat(test.name, 1.0f); }));
        EXPECT_TRUE(console.Contains(test.logged)) << test.logged << ": " << console.Text();
    }

    VorelEngine::Animator* destroyed = Managed(MakeHero(nullptr));
    // Clearing the cached engine pointer puts the wrapper in the state of a destroyed animator.
    destroyed->m_CachedPtr = nullptr;
    console.Clear();
    // The null name is deliberate: on a live animator it logs a missing parameter, as the last
    // case above shows, so an empty console proves that the call stopped earlier.
    EXPECT_EQ("System.NullReferenceException", ExceptionClass(DescribeRaised([&] { destroyed->SetFloat(nullptr, 1.0f); })));
    EXPECT_TRUE(console.Text().empty()) << "nothing reached the animator";
}

TEST_F(ManagedAnimatorTest, ANewEventHasEmptyTextsAndTheEngineFillsItsFields)
{
    auto* fresh = OrvaneNew<VorelEngine::AnimationEvent>();
    // Set to a non-zero value first, so the later 0 must come from ctor and not from fresh memory.
    fresh->m_IntParameter = 7;
    fresh->ctor();
    ASSERT_NE(nullptr, fresh->m_FunctionName);
    EXPECT_EQ(0, fresh->m_FunctionName->length);
    ASSERT_NE(nullptr, fresh->m_StringParameter);
    EXPECT_EQ(0, fresh->m_StringParameter->length);
    EXPECT_EQ(0, fresh->m_IntParameter);

    ::AnimationEvent event;
    event.time = 0.25f;
    event.functionName = "Step";
    event.data = "left";
    event.intParameter = 3;
    const uint32_t stateInfo[9] = { 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    // The second word holds the bits of the float 1.0, which the managed record reads back as
    // m_Weight.
    const uint32_t clipInfo[2] = { 42, 0x3F800000u };
    event.animatorStateInfo = stateInfo;
    event.animatorClipInfo = clipInfo;
    auto* filled = reinterpret_cast<VorelEngine::AnimationEvent*>(CreateManagedAnimationEvent(event));
    ASSERT_NE(nullptr, filled);
    EXPECT_EQ(OrvaneClassOf<VorelEngine::AnimationEvent>(), filled->klass);
    EXPECT_EQ(0.25f, filled->m_Time);
    EXPECT_EQ(3, filled->m_IntParameter);
    // The last of the nine words is checked, so a copy that stops short is noticed.
    EXPECT_EQ(9, filled->m_AnimatorStateInfo.m_Words[8]);
    EXPECT_EQ(42, filled->m_AnimatorClipInfo.m_ClipInstanceID);
    EXPECT_EQ(1.0f, filled->m_AnimatorClipInfo.m_Weight);
}

TEST_F(ManagedAnimatorTest, OverrideControllerNotificationCallsItsDelegateOnly)
{
    // The counter outlives a single test, so it starts again from zero here.
    s_Invalidated = 0;
    auto* controller = OrvaneNew<VorelEngine::AnimatorOverrideController>();
    // No callback is attached yet, and the notification must return quietly.
    EXPECT_EQ("", DescribeRaised([&] { VorelEngine::AnimatorOverrideController::OnInvalidateOverrideController(controller); }));
    controller->OnOverrideControllerDirty = OrvaneNewDelegate<VorelEngine::AnimatorOverrideController::InvalidatedCallback>(nullptr, &CountInvalidated);
    VorelEngine::AnimatorOverrideController::OnInvalidateOverrideController(controller);
    EXPECT_EQ(1, s_Invalidated);
    EXPECT_EQ("System.NullReferenceException",
        ExceptionClass(DescribeRaised([] { VorelEngine::AnimatorOverrideController::OnInvalidateOverrideController(nullptr); })));
    // The count stays at 1, so the refused null controller did not reach the callback.
    EXPECT_EQ(1, s_Invalidated);
}

TEST_F(ManagedAnimatorTest, PlayablesTakeTheNullHandleOrOneOfTheirOwnType)
{
    ManagedClip fromNull {};
    fromNull.ctor(ManagedHandle::get_Null());
    EXPECT_TRUE(fromNull.Equals(ManagedClip::get_Null()));
    EXPECT_TRUE(ManagedController::get_Null().GetHandle().Equals(ManagedHandle::get_Null()));

    Animator* animator = MakeHero(Compile(kIdleWalkController));
    const ManagedHandle controllerHandle = ManagedHandleOf(animator->GetControllerPlayable()->GetHandle());
    // The handles must come from live playables, because the type check skips invalid ones and the
    // refusals below would not happen.
    const ManagedHandle clipHandle = ManagedHandleOf(CreateClipPlayable(*animator->GetGraph().Get())->GetHandle());

    ManagedClip clip {};
    clip.ctor(clipHandle);
    EXPECT_TRUE(clip.GetHandle().Equals(clipHandle));
    ManagedMixer mixer {};
    EXPECT_EQ("System.InvalidCastException", ExceptionClass(DescribeRaised([&] { mixer.ctor(clipHandle); })));
    EXPECT_EQ("System.InvalidCastException", ExceptionClass(DescribeRaised([&] { clip.ctor(controllerHandle); })));

    ManagedController controller {};
    controller.ctor(controllerHandle);
    EXPECT_TRUE(controller.GetHandle().Equals(controllerHandle));
    // Covers the same handle, one of another type and the null handle. The clip handle raises
    // InvalidOperationException and not InvalidCastException, which fixes the order of the two
    // checks in SetHandle.
    for (const ManagedHandle& again : { controllerHandle, clipHandle, ManagedHandle::get_Null() })
        EXPECT_EQ("System.InvalidOperationException", ExceptionClass(DescribeRaised([&] { controller.SetHandle(again); })));
    EXPECT_TRUE(controller.GetHandle().Equals(controllerHandle)) << "a refused handle changes nothing";
    // A fresh controller holds no valid handle, so the clip handle gets as far as the type check.
    ManagedController empty {};
    EXPECT_EQ("System.InvalidCastException", ExceptionClass(DescribeRaised([&] { empty.ctor(clipHandle); })));
}
