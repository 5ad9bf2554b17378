/*
 * Runs animators through whole frames or single director steps in a small test scene and checks
 * what they play, when they write transforms and how they react to scripts, culling and changed
 * assets. The usual path is to compile a controller from text, make a hero with it, set "Go" to
 * get from Idle to Walk, advance time, and then compare the state's name hash or the child's x
 * position. A test that needs another clip or an event puts it in place before compiling. Scripts
 * report through the recording journal or s_Calls, which outlive a single pass and are cleared
 * before they are checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

#include "Runtime/Animation/AnimatorSceneTestFixture.h"
#include "Runtime/Animation/Avatars/Avatar.h"
#include "Runtime/Animation/Pose/AvatarConstant.h"
#include "Runtime/Animation/Pose/HumanTestRig.h"
#include "Runtime/Animation/Director/AnimationClipPlayable.h"
#include "Runtime/Animation/Director/AnimationPlayableOutput.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Utilities/Crc32.h"

namespace AnimatorScripts
{
// Filled by Listener::Step and shared by the whole process, so a test has to clear it before
// counting entries.
std::vector<std::string> s_Calls;

struct Listener : VorelEngine::MonoBehaviour
{
    // Writes the restriction value into the text at the moment of the call, because the value is
    // back to 0 by the time the test can look.
    void Step() { s_Calls.push_back("step restrictions " + std::to_string(GetCallbackRestrictions())); }
};
}

// Registers the class under the namespace, name and image that FindScriptingClass() is given
// below. The method name "Step" has to equal the functionName of the clip event, or the event
// finds no receiver.
ORVANE_CLASS(AnimatorScripts::Listener, "AnimatorScripts", "Listener", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_METHOD("Step", &AnimatorScripts::Listener::Step, kOrvaneInstance, kOrvaneNotVirtual);
}

namespace
{
// Name hash of the state that layer 0 is in. It gives 0 when there is no controller playable or
// the layer has no state info, so a comparison with Hash("Walk") then fails instead of crashing.
uint32_t CurrentState(const Animator& animator)
{
    AnimatorControllerPlayable* playable = animator.GetControllerPlayable();
    AnimationClipStateInfo info;
    return playable != nullptr && playable->GetLayerStateInfo(0, AnimatorControllerPlayable::kCurrentStateInfo, info) ? info.m_NameID : 0;
}

uint32_t Hash(const char* text)
{
    return HashParameterName(text);
}
}

TEST_F(AnimatorSceneTest, ControllerWithoutAvatarBindsOnlyWithATransformHierarchy)
{
    AnimatorController* controller = Compile(kIdleWalkController);
    Animator* generic = MakeHero(controller);
    EXPECT_TRUE(generic->IsInitializedWithBindings()) << "the default avatar stands in";
    ASSERT_NE(nullptr, generic->GetAvatarData().m_Avatar);
    EXPECT_TRUE(generic->GetAvatarData().m_Avatar->m_AvatarSkeleton.IsNull());

    Animator* optimised = MakeHero(controller, [](Animator& a) { a.m_HasTransformHierarchy = false; });
    EXPECT_FALSE(optimised->IsInitializedWithBindings());
    EXPECT_FALSE(optimised->EnsureBound()) << "it never binds";
    // Read after the second MakeHero(), so this is the child of the optimised hero, while "Go" is
    // set on the generic one.
    const float before = ChildX();
    generic->SetBoolString(Hash("Go"), 1);
    Frame(0.25f);
    EXPECT_EQ(before, ChildX()) << "the unbound animator leaves its child alone";
}

TEST_F(AnimatorSceneTest, GraphAndOutputAreNamedAndFollowTheUpdateMode)
{
    struct Case
    {
        int32_t updateMode, timeSource, phase;
    };
    // Update mode 1 differs from mode 0 in the phase, and mode 2 differs from it in the time
    // source. Mode 1 for example gives game time with the fixed update phase.
    const Case cases[] = { { 0, kGraphTimeGameTime, kDirectorAnimationBegin }, { 1, kGraphTimeGameTime, kDirectorFixedUpdate }, { 2, kGraphTimeUnscaledGameTime, kDirectorAnimationBegin } };
    AnimatorController* controller = Compile(kIdleWalkController);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.updateMode);
        Animator* animator = MakeHero(controller, [&](Animator& a) { a.m_UpdateMode = test.updateMode; });
        PlayableGraph* graph = animator->GetGraph().Get();
        ASSERT_NE(nullptr, graph);
        EXPECT_STREQ("Hero.Animator", graph->GetName().c_str());
        EXPECT_EQ(test.timeSource, graph->GetTimeSource());
        EXPECT_EQ(test.phase, graph->GetPhase());
        const AnimationPlayableOutput* output = static_cast<AnimationPlayableOutput*>(animator->GetOutputHandle().Get());
        ASSERT_NE(nullptr, output);
        // The output name is kept as a CRC of the 13 characters exactly as spelled here, without
        // the terminator. Changing a letter on one side alone breaks the match.
        EXPECT_EQ(Crc32End(Crc32Update(Crc32Begin(), "AnimatorOuput", 13)), output->m_Name);
        EXPECT_EQ(animator, output->GetTarget());
    }
}

TEST_F(AnimatorSceneTest, TheOwnControllerOutputStandsFirstWhateverTheOrderOfBinding)
{
    // Without a controller the animator still has a graph, which lets a foreign output be attached
    // before the animator's own output is bound.
    Animator* animator = MakeHero(nullptr);
    PlayableGraph* graph = animator->GetGraph().Get();
    ASSERT_NE(nullptr, graph);
    AnimationClipPlayable* clip = CreateClipPlayable(*graph);
    clip->m_Clip = walk;
    AnimationPlayableOutput* extra = graph->CreateOutput<AnimationPlayableOutput>();
    extra->SetSourcePlayable(clip);
    extra->SetTarget(animator);
    ASSERT_EQ(1u, animator->GetOutputs().size());

    // The controller is held by instance ID, and AwakeFromLoad() makes the animator take it up.
    // Its output is bound last yet has to come out at index 0, which moves the clip output from 0
    // to 1.
    animator->m_Controller = Compile(kIdleWalkController)->GetInstanceID();
    animator->AwakeFromLoad(0);
    ASSERT_EQ(2u, animator->GetOutputs().size());
    EXPECT_EQ(animator->GetOutputHandle().Get(), animator->GetOutputs()[0]);
    EXPECT_EQ(extra, animator->GetOutputs()[1]);
    // Two outputs but one controller playable, since the source of the extra output is a plain
    // clip.
    ASSERT_EQ(1u, animator->GetControllerPlayables().size());
    EXPECT_TRUE(animator->EnsureBound()) << "two outputs bind one combined set";
}

// The child moves every frame; the pose is prepared in the begin step and written in the end step.
TEST_F(AnimatorSceneTest, AGenericAnimatorMovesItsChildPreparedAtBeginAndWrittenAtEnd)
{
    Animator* animator = MakeHero(Compile(kIdleWalkController));
    EXPECT_EQ(1, animator->SetBoolString(Hash("Go"), 1));
    // This frame takes the controller into Walk, so the loop below measures pure walking and not
    // the change of state.
    Frame(0.1f);
    EXPECT_EQ(Hash("Walk"), CurrentState(*animator));

    float previous = ChildX();
    for (int frame = 0; frame < 3; ++frame)
    {
        // The steps are run one by one, as Frame() would hide the moment between preparing and
        // writing.
        Tick(0.1f);
        RunStep(kDirectorStepAnimationBegin);
        EXPECT_EQ(previous, ChildX()) << "nothing is written while preparing";
        RunStep(kDirectorStepAnimationEnd);
        EXPECT_GT(ChildX(), previous) << "frame " << frame;
        previous = ChildX();
    }
    // One frame and three ticks of 0.1 make 0.4 of play time, and the child must still be short of
    // 2 after that.
    EXPECT_LT(previous, 2.0f);
}

TEST_F(AnimatorSceneTest, PhysicsUpdateModePreparesBeforeAndWritesAfterTheFixedStep)
{
    Animator* animator = MakeHero(Compile(kIdleWalkController), [](Animator& a) { a.m_UpdateMode = 1; });
    animator->SetBoolString(Hash("Go"), 1);
    const float start = ChildX();
    // A normal frame must not move an animator in update mode 1, even though "Go" is already set.
    Frame(0.1f);
    EXPECT_EQ(start, ChildX()) << "the late animation steps leave it alone";

    float previous = ChildX();
    for (int step = 0; step < 3; ++step)
    {
        Tick(0.1f);
        RunStep(kDirectorStepFixedSampleTime);
        // The pose is prepared in this step. The child must still be at its previous place until
        // the post physics step writes it.
        RunStep(kDirectorStepFixedUpdate);
        EXPECT_EQ(previous, ChildX());
        RunStep(kDirectorStepFixedUpdatePostPhysics);
        // No growth is asked of step 0; steps 1 and 2 must each move the child further.
        if (step > 0)
        {
            EXPECT_GT(ChildX(), previous) << "step " << step;
        }
        previous = ChildX();
    }
}

TEST_F(AnimatorSceneTest, DisablingKeepsTheStateAndDeactivatingRestartsItUnlessKept)
{
    for (bool keep : { false, true })
    {
        SCOPED_TRACE(keep);
        Animator* animator = MakeHero(Compile(kIdleWalkController), [&](Animator& a) { a.m_KeepAnimatorControllerStateOnDisable = keep; });
        animator->SetBoolString(Hash("Go"), 1);
        Frame(0.1f);
        ASSERT_EQ(Hash("Walk"), CurrentState(*animator));

        // Disabled and enabled again with no frame between, so the state seen afterwards is the
        // one that survived the switch.
        animator->SetEnabled(false);
        animator->SetEnabled(true);
        Frame(0.1f);
        EXPECT_EQ(Hash("Walk"), CurrentState(*animator)) << "disabling keeps the state";

        animator->GetGameObject().SetActive(false);
        animator->GetGameObject().SetActive(true);
        // Cleared before the next frame, since a restarted controller that still saw "Go" could be
        // back in Walk and look like a kept one.
        animator->SetBoolString(Hash("Go"), 0);
        Frame(0.1f);
        // With the flag the controller is still in Walk; without it the controller has begun again
        // in Idle.
        EXPECT_EQ(keep ? Hash("Walk") : Hash("Idle"), CurrentState(*animator));
    }
}

TEST_F(AnimatorSceneTest, ChangeMessagesClearTheBindingsAndTheNextUpdateRebuildsThem)
{
    Animator* animator = MakeHero(Compile(kIdleWalkController));
    // One animator takes the three messages in turn, so the assertion at the top of a round also
    // proves that the round before rebuilt the bindings.
    for (const MessageIdentifier* message : { &kDidModifyAnimatorController, &kDidModifyMotion, &kDidModifyAvatar })
    {
        SCOPED_TRACE(message->name);
        ASSERT_TRUE(animator->IsInitializedWithBindings());
        MessageData none;
        SendMessageToObject(*animator, *message, none);
        // The bindings go while the message is handled; the rebuild waits for the next frame.
        EXPECT_FALSE(animator->IsInitializedWithBindings());
        Frame(0.1f);
        EXPECT_TRUE(animator->IsInitializedWithBindings());
    }
}

TEST_F(AnimatorSceneTest, CullingFollowsTheRenderersUnderTheAnimator)
{
    AnimatorController* controller = Compile(kIdleWalkController);
    Animator* always = MakeHero(controller);
    EXPECT_TRUE(always->IsVisible()) << "mode 0 counts as visible without renderers";
    // Mode 0 does not depend on renderers for its answer, and its list stays empty.
    EXPECT_TRUE(always->GetCullingRenderers().empty());

    struct Case
    {
        int32_t mode;
        bool statesRun;
    };
    // Both modes stop the writing of an unseen animator. Mode 1 lets the state machine run on, so
    // "Go" leads to Walk, while mode 2 pauses the controller playable and the state stays Idle.
    for (const Case& test : { Case { 1, true }, Case { 2, false } })
    {
        SCOPED_TRACE(test.mode);
        Animator* animator = MakeHero(controller, [&](Animator& a) { a.m_CullingMode = test.mode; });
        AddComponentByType(animator->GetGameObject(), &MeshRenderer::s_TypeRecord, nullptr, nullptr);
        ASSERT_EQ(1u, animator->GetCullingRenderers().size()) << "a renderer added beside it is collected";
        // The new renderer has not been reported visible by anyone, so its animator counts as
        // unseen from the start.
        EXPECT_FALSE(animator->IsVisible());
        animator->SetBoolString(Hash("Go"), 1);
        const float start = ChildX();
        Frame(0.1f);
        Frame(0.1f);
        EXPECT_EQ(start, ChildX()) << "an invisible animator writes nothing";
        EXPECT_EQ(test.statesRun ? Hash("Walk") : Hash("Idle"), CurrentState(*animator));
        EXPECT_EQ(test.mode == 2 ? kPlayablePaused : kPlayablePlaying, animator->GetControllerPlayable()->GetPlayState());
    }
}

// Becoming visible catches the pose up at once, unless no time passed in the frame.
TEST_F(AnimatorSceneTest, ARendererBecomingVisibleCatchesUpOnlyWhenTimePassed)
{
    // The loop value only picks the time scale of the last frame: 0 makes that frame pass no time,
    // 0.1 leaves it a normal one.
    for (float delta : { 0.0f, 0.1f })
    {
        SCOPED_TRACE(delta);
        Animator* animator = MakeHero(Compile(kIdleWalkController), [](Animator& a) { a.m_CullingMode = 1; });
        MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponentByType(animator->GetGameObject(), &MeshRenderer::s_TypeRecord, nullptr, nullptr));
        animator->SetBoolString(HashParameterName("Go"), 1);
        // Two unseen frames get Walk going, so there is a later pose to catch up to.
        Frame(0.1f);
        Frame(0.1f);
        m_Time->SetTimeScale(delta == 0.0f ? 0.0f : 1.0f);   // a paused frame
        Frame(0.1f);
        // Restored before the renderer is shown, so the result depends on the time that passed in
        // the last frame and not on the current scale.
        m_Time->SetTimeScale(1.0f);
        const float culled = ChildX();
        renderer->BecameVisible();
        EXPECT_TRUE(animator->IsVisible());
        // No frame runs between BecameVisible() and this reading, so a moved child was written
        // inside that call. It has to be unmoved for 0 and moved for 0.1.
        EXPECT_EQ(delta == 0.0f, ChildX() == culled);
        renderer->BecameInvisible();
        EXPECT_FALSE(animator->IsVisible());
    }
}

// A script handling "OnAnimatorMove" takes the root motion over; the animator leaves its own
// transform where it is, curves of the root included.
TEST_F(AnimatorSceneTest, AScriptHandlingOnAnimatorMoveStopsTheBuiltInRootMotion)
{
    // The empty path addresses the animator's own transform, so the clip moves the hero itself
    // along z from 0 to 3.
    AnimationClip* rootWalk = PositionClip("", Vector3f(0, 0, 0), Vector3f(0, 0, 3));
    walk = rootWalk;
    for (bool handled : { false, true })
    {
        SCOPED_TRACE(handled);
        // The journal is shared between the two rounds; a leftover entry could satisfy the search
        // below.
        RecordingComponent::Journal().clear();
        Animator* animator = MakeHero(Compile(kIdleWalkController));
        if (handled)
        {
            RecordingComponent* script = AddRecording(animator->GetGameObject(), "script");
            // Messages are declared as a bit mask by message index. The game object keeps a
            // combined mask, so it has to be recomputed after the script's mask changes.
            script->m_SupportedMessages = 1u << kAnimatorMove.messageIndex;
            animator->GetGameObject().RecomputeSupportedMessages();
        }
        animator->SetBoolString(Hash("Go"), 1);
        Frame(0.1f);
        Frame(0.1f);
        Frame(0.1f);
        Transform* hero = animator->GetGameObject().QueryTransform();
        if (handled)
        {
            // Exactly 0, not just small: with a handler present, no part of the root curve may
            // reach the transform.
            EXPECT_EQ(0.0f, hero->GetPosition().z);
            EXPECT_NE(std::string::npos, RecordingComponent::Journal().find("script:OnAnimatorMove"));
        }
        else
        {
            EXPECT_GT(hero->GetPosition().z, 0.0f) << "the root's curve moves it";
        }
        EXPECT_EQ(std::string::npos, RecordingComponent::Journal().find("OnAnimatorIK")) << "a generic animator gets no IK pass";
    }
}

// A script may unbind or destroy its animator from "OnAnimatorMove", which runs without callback
// restrictions; the batch goes on without it and still writes the other animators.
TEST_F(AnimatorSceneTest, AnAnimatorUnboundOrDestroyedInsideItsCallbackLeavesTheRestOfTheBatchRunning)
{
    for (bool destroy : { false, true })
    {
        SCOPED_TRACE(destroy);
        Animator* first = MakeHero(Compile(kIdleWalkController));
        // The ID is kept because the pointer is no longer usable once the callback has destroyed
        // the hero.
        const InstanceID firstID = first->GetInstanceID();
        RecordingComponent* script = AddRecording(first->GetGameObject(), "script");
        script->m_SupportedMessages = 1u << kAnimatorMove.messageIndex;
        // One round destroys the whole game object inside the message; the other only clears the
        // animator's bindings and leaves the object alive.
        script->m_DestroyGameObjectOnMessage = destroy;
        if (!destroy)
            script->m_OnMessage = [](RecordingComponent& component) { static_cast<Animator*>(component.GetGameObject().QueryComponentByType(&Animator::s_TypeRecord))->ClearBindings(); };
        first->GetGameObject().RecomputeSupportedMessages();
        // Made after the first hero, so ChildX() reads this one's child, and it shares the frame's
        // batch with the animator that drops out.
        Animator* second = MakeHero(Compile(kIdleWalkController));
        second->SetBoolString(HashParameterName("Go"), 1);
        const float start = ChildX();
        Frame(0.1f);
        Frame(0.1f);
        // Destroyed in the first case means the ID no longer resolves; in the unbinding case it
        // still must.
        EXPECT_EQ(destroy, Object::IDToPointer(firstID) == nullptr);
        EXPECT_GT(ChildX(), start) << "the other animator is written";
    }
}

// Events of the playing clip are gathered in the state pass and fired afterwards on the main
// thread, with the callback restriction set.
TEST_F(AnimatorSceneTest, ClipEventsFireOnTheMainThreadWithTheRestrictionSet)
{
    ScopedFixtureMonoManager manager;
    AnimatorScripts::s_Calls.clear();
    AnimationEvent step;
    // Lies between multiples of the 0.1 frame step, so the event has to be found from the span a
    // frame covers and not from a sample that lands on it.
    step.time = 0.15f;
    step.functionName = "Step";
    walk->m_Events.push_back(step);
    Animator* animator = MakeHero(Compile(kIdleWalkController));
    ScriptingClassPtr klass = FindScriptingClass(kTestScriptImage, "AnimatorScripts", "Listener");
    ASSERT_NE(nullptr, AddComponentByType(animator->GetGameObject(), &MonoBehaviour::s_TypeRecord, klass, nullptr));
    animator->SetBoolString(HashParameterName("Go"), 1);
    for (int frame = 0; frame < 4; ++frame)
        Frame(0.1f);
    // Four frames give 0.4 of play, and the event must fire once, not again in the frames after it
    // was passed.
    ASSERT_EQ(1u, AnimatorScripts::s_Calls.size());
    EXPECT_EQ("step restrictions 1", AnimatorScripts::s_Calls[0]);
    EXPECT_EQ(0u, GetCallbackRestrictions()) << "restored after the batch";
}

// Only the second layer asks for an IK pass: a humanoid hears "OnAnimatorIK" for layer 1 alone.
TEST_F(AnimatorSceneTest, AHumanoidGetsOnAnimatorIKForTheLayersThatAskForIt)
{
    // Declared before the rig that allocates from it, so it is destroyed after the rig.
    anvora::memory::HeapAllocator heap(kMemAnimation);
    HumanTestRig rig(heap);
    Avatar* avatar = static_cast<Avatar*>(Object::Produce(&Avatar::s_TypeRecord, &Avatar::s_TypeRecord, 0, kMemAnimation, kCreateObjectDefault));
    m_Objects.push_back(avatar);
    AvatarConstant* constant = new (avatar->GetAllocator().Allocate(sizeof(AvatarConstant), alignof(AvatarConstant))) AvatarConstant();
    // The constant points into the local rig and does not own it, which sets the order of the
    // teardown at the end.
    constant->m_Human.Set(&rig.m_Human);
    avatar->SetAvatarConstant(constant, sizeof(AvatarConstant));

    // "noik" takes the first layer out of the IK pass, which leaves Upper, layer 1, as the one
    // that asks.
    AnimatorController* controller = Compile(R"(
layer Base noik
state Idle clip=Idle default loop
layer Upper
state Idle clip=Idle default loop
)");
    Animator* animator = MakeHero(controller, [&](Animator& a) { a.m_Avatar = avatar->GetInstanceID(); });
    RecordingComponent* script = AddRecording(animator->GetGameObject(), "script");
    script->m_SupportedMessages = 1u << kAnimatorIK.messageIndex;
    animator->GetGameObject().RecomputeSupportedMessages();
    ASSERT_TRUE(animator->EnsureBound());
    EXPECT_TRUE(animator->GetEvaluationContext().m_Humanoid);
    // Cleared after binding, so the exact comparison below sees the messages of a single frame.
    RecordingComponent::Journal().clear();
    Frame(0.1f);
    EXPECT_EQ("script:OnAnimatorIK(1) ", RecordingComponent::Journal());
    // The hero goes while the rig is still alive, because its avatar refers to the rig's human.
    DestroyObjectImmediate(&animator->GetGameObject());
}

// A binding constant in every clip is not sampled; its kept value still reaches the transform.
TEST_F(AnimatorSceneTest, ABindingConstantInEveryClipStillPosesItsTransform)
{
    // Start and end are equal, and the controller's only state plays this clip, so the binding is
    // constant throughout. The pose can therefore only come from the kept value.
    idle = PositionClip("A", Vector3f(1, 2, 3), Vector3f(1, 2, 3));
    MakeHero(Compile(R"(
layer Base
state Idle clip=Idle default loop
)"));
    Frame(0.1f);
    EXPECT_EQ(Vector3f(1, 2, 3), child->QueryTransform()->GetLocalPosition());
}
