/*
 * Tests writing Animator parameters by name on two levels: through the registered internal calls,
 * as managed code reaches them, and through the Animator's own methods, which answer with codes.
 * The fixture registers the bindings and resolves each call to a function pointer; the tests then
 * build a hero animator and read results back from its controller playable rather than through the
 * calls under test. Depending on the level, a refused write shows up as console text, as a raised
 * managed exception or as a returned code.
 */
#include "Runtime/Animation/ScriptBindings/AnimatorBindings.h"

#include <gtest/gtest.h>

#include "Runtime/Animation/AnimatorSceneTestFixture.h"
#include "Runtime/Animation/Director/AnimationClipPlayable.h"
#include "Runtime/Animation/Director/AnimationPlayableOutput.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managed/InternalCallTestSupport.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

namespace
{
// Bools cross this boundary as int32_t in both directions, hence the 1 and 0 in the tests below.
typedef int32_t (*HasBoundPlayables)(ScriptingObjectPtr);
typedef void (*SetFloat)(ScriptingObjectPtr, ScriptingStringPtr, float);
typedef void (*SetBool)(ScriptingObjectPtr, ScriptingStringPtr, int32_t);
typedef void (*SetTrigger)(ScriptingObjectPtr, ScriptingStringPtr);

// The five calls as the managed Animator's wrappers reach them.
class AnimatorParameterCallsTest : public AnimatorSceneTest
{
protected:
    void SetUp() override
    {
        AnimatorSceneTest::SetUp();
        // Registration comes before the lookups, which go by the full managed name.
        RegisterAnimatorBindings();
        hasBoundPlayables = ResolveInternalCallAs<HasBoundPlayables>("VorelEngine.Animator::get_hasBoundPlayables");
        setFloat = ResolveInternalCallAs<SetFloat>("VorelEngine.Animator::SetFloatString");
        setBool = ResolveInternalCallAs<SetBool>("VorelEngine.Animator::SetBoolString");
        setTrigger = ResolveInternalCallAs<SetTrigger>("VorelEngine.Animator::SetTriggerString");
        resetTrigger = ResolveInternalCallAs<SetTrigger>("VorelEngine.Animator::ResetTriggerString");
    }

    float Speed(Animator& animator) const
    {
        // No test writes -1, so a read that leaves the value untouched fails the comparison with
        // 0.75.
        float value = -1.0f;
        animator.GetControllerPlayable()->GetFloat(HashParameterName("Speed"), value);
        return value;
    }

    // Being a member, it is constructed before SetUp runs and destroyed after TearDown, but before
    // the base fixture's own members go.
    ScopedFixtureMonoManager m_Manager;
    HasBoundPlayables hasBoundPlayables = nullptr;
    SetFloat setFloat = nullptr;
    SetBool setBool = nullptr;
    SetTrigger setTrigger = nullptr;
    SetTrigger resetTrigger = nullptr;
};
}

TEST_F(AnimatorParameterCallsTest, TheFiveCallsReachTheAnimatorByParameterName)
{
    // These assert instead of expect because the pointers are called below and a null one would
    // crash the run.
    ASSERT_NE(nullptr, hasBoundPlayables);
    ASSERT_NE(nullptr, setFloat);
    ASSERT_NE(nullptr, setBool);
    ASSERT_NE(nullptr, setTrigger);
    ASSERT_NE(nullptr, resetTrigger);
    Animator* animator = MakeHero(Compile(kIdleWalkController));
    ScriptingObjectPtr self = GetOrCreateScriptingWrapper(animator);
    ASSERT_NE(nullptr, self);
    EXPECT_EQ(1, hasBoundPlayables(self));

    // Capturing starts here so that the emptiness check further down covers the three accepted
    // writes.
    ConsoleCapture console;
    setFloat(self, CreateScriptingString("Speed"), 0.75f);
    EXPECT_EQ(0.75f, Speed(*animator));
    setBool(self, CreateScriptingString("Go"), 1);
    uint8_t go = 0;
    animator->GetControllerPlayable()->GetBool(HashParameterName("Go"), go);
    EXPECT_EQ(1, go);
    resetTrigger(self, CreateScriptingString("Go"));
    // The variable still holds 1 from the read above, so the expected 0 has to come from this
    // read.
    animator->GetControllerPlayable()->GetBool(HashParameterName("Go"), go);
    EXPECT_EQ(0, go) << "a trigger reset writes a bool parameter too";
    EXPECT_TRUE(console.Text().empty()) << console.Text();

    struct Case
    {
        const char* name;
        const char* logged;
    };
    // "Lives" exists as an int, so a float write to it is a type mismatch; the other two names
    // match no parameter at all.
    const Case cases[] = {
        { "Lives", "Parameter type 'Lives' does not match." },
        { "Misspelt", "Parameter 'Misspelt' does not exist." },
        { "speed", "Parameter 'speed' does not exist." },   // names differing in case differ
    };
    for (const Case& test : cases)
    {
        console.Clear();
        setFloat(self, CreateScriptingString(test.name), 2.0f);
        EXPECT_TRUE(console.Contains(test.logged)) << test.name << ": " << console.Text();
    }
    // None of the refused writes of 2 may have landed: the int keeps its 3, and "Speed" keeps 0.75
    // although "speed" was tried.
    int32_t lives = 0;
    animator->GetControllerPlayable()->GetInteger(HashParameterName("Lives"), lives);
    EXPECT_EQ(3, lives) << "a float write leaves an int parameter";
    EXPECT_EQ(0.75f, Speed(*animator));
}

TEST_F(AnimatorParameterCallsTest, NullOrDestroyedAnimatorRaisesNullReferenceException)
{
    EXPECT_EQ("System.NullReferenceException: ", DescribeRaised([&] { hasBoundPlayables(nullptr); }));
    EXPECT_EQ("System.NullReferenceException: ", DescribeRaised([&] { setTrigger(nullptr, CreateScriptingString("Go")); }));
    Animator* animator = MakeHero(Compile(kIdleWalkController));
    // The wrapper is taken while the animator lives and is used after its destruction, so the call
    // gets a non-null object whose native side is gone.
    ScriptingObjectPtr self = GetOrCreateScriptingWrapper(animator);
    DestroyObjectImmediate(animator);
    EXPECT_EQ("System.NullReferenceException: ", DescribeRaised([&] { setFloat(self, CreateScriptingString("Speed"), 1.0f); }));
}

TEST(AnimatorParameters, ErrorTextsAndHashes)
{
    EXPECT_EQ("Parameter 'x' is controlled by a curve.", std::string(Animator::ParameterErrorText(16, "x").c_str()));
    EXPECT_EQ("Parameter 'x' does not exist.", std::string(Animator::ParameterErrorText(4, "x").c_str()));
    EXPECT_EQ("Parameter type 'x' does not match.", std::string(Animator::ParameterErrorText(2, "x").c_str()));
    // 6 is 4 + 2, yet it gives no text although 4 and 2 each do: the text is chosen by the whole
    // code, not bit by bit.
    for (int32_t silent : { 0, 1, 5, 8, 64, 6 })
        EXPECT_TRUE(Animator::ParameterErrorText(silent, "x").empty()) << silent;
    // Null and empty names share the id 0, which ReadTypedParameter in the state machine
    // evaluation takes as "no parameter".
    EXPECT_EQ(0u, HashParameterName(""));
    EXPECT_EQ(0u, HashParameterName(nullptr));
    EXPECT_NE(HashParameterName("Speed"), HashParameterName("speed"));
}

TEST_F(AnimatorSceneTest, ParameterCallsAnswerTheAnimatorsOwnCodesWithoutPlayables)
{
    Animator* bare = MakeHero(nullptr);
    EXPECT_EQ(kAnimatorNoBoundPlayables, bare->SetFloatString(HashParameterName("Speed"), 1.0f)) << "no bound outputs";
    EXPECT_FALSE(bare->GetHasBoundPlayables());
    PlayableGraph* graph = bare->GetGraph().Get();
    ASSERT_NE(nullptr, graph);
    // Wiring a clip straight into the output gives the animator something bound but still no
    // controller playable, which tells the two codes apart.
    AnimationClipPlayable* clip = CreateClipPlayable(*graph);
    clip->m_Clip = walk;
    static_cast<AnimationPlayableOutput*>(bare->GetOutputHandle().Get())->SetSourcePlayable(clip);
    EXPECT_TRUE(bare->GetHasBoundPlayables());
    EXPECT_EQ(kAnimatorNoControllerPlayable, bare->SetFloatString(HashParameterName("Speed"), 1.0f)) << "no controller playable";

    Animator* animator = MakeHero(Compile(kIdleWalkController));
    EXPECT_EQ(kParameterDone, animator->SetTriggerString(HashParameterName("Go"))) << "a trigger write to a bool";
    EXPECT_EQ(kParameterNotFound, animator->SetBoolString(HashParameterName(""), 1));

    // Clips animating the animator's own "Speed" attribute drive the parameter.
    AnimationClip* driven = MakeClip();
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0f, 1.0f));
    curve.AddKey(Keyframe(1.0f, 2.0f));
    driven->AddFloatCurve(curve, "", &Animator::s_TypeRecord, "Speed", 0);
    driven->BuildMuscleClip();
    // Replaces the fixture's idle clip before the controller is compiled, so that the new
    // controller plays the driving curve.
    idle = driven;
    Animator* curveDriven = MakeHero(Compile(kIdleWalkController));
    Frame(0.1f);
    EXPECT_EQ(kParameterControlledByCurve, curveDriven->SetFloatString(HashParameterName("Speed"), 5.0f));
}
