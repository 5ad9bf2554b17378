/*
 * Tests an animation clip's time range, humanoid check, motion figures, user messages, event
 * windows and rotation curve compression. The fixture produces clips and message-receiving users
 * through the object system, keeps them in one list, and destroys them when a test ends. Clips are
 * filled either through their methods or by writing their fields directly, so several tests depend
 * on when a cached value is worked out. Message callbacks are registered once for the suite and
 * append a letter to the receiving user's string, which lets a test check number and order
 * together.
 */
#include "Runtime/Animation/AnimationClip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Blobs/ClipMuscleConstant.h"
#include "Runtime/Animation/GenericBindingNames.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Graphics/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/TestTypeRegistration.h"

namespace
{
// Notes the motion messages it receives: 'm' for a modification, 'd' for a deletion.
class MotionUser : public Object
{
public:
    explicit MotionUser(MemLabelId label) : Object(label), users(this) {}
    static TypeRecord s_TypeRecord;
    const TypeRecord* GetTypeRecord() const override { return &s_TypeRecord; }

    // Constructed with this object as its owner; MakeUser hands this list to the clip, which is
    // how messages find their way back to the user.
    UserList users;
    std::string received;
};

TypeRecord MotionUser::s_TypeRecord {};

Object* ProduceMotionUser(MemLabelId label, ObjectCreationMode)
{
    return NewObjectWithLabel<MotionUser>(label, label);
}

void RegisterAnimationClipTestTypes()
{
    RegisterTestType(&MotionUser::s_TypeRecord, "AnimationClipMotionUser", 990881, &Object::s_TypeRecord, ProduceMotionUser);
}
// Constructed during static initialisation, so the registration function is handed over before a
// test asks for a MotionUser to be produced.
const TestTypesAtStartUp s_AnimationClipTestTypes(RegisterAnimationClipTestTypes);

class AnimationClipTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The receiver arrives as a void pointer. The cast holds because the callback is
        // registered for MotionUser's own type record. Neither lambda captures anything; the
        // letter goes straight into the receiver.
        GetMessageHandler().RegisterMessageCallback(&MotionUser::s_TypeRecord, kDidModifyMotion, [](void* receiver, int32_t, MessageData&) { static_cast<MotionUser*>(receiver)->received += 'm'; }, nullptr);
        GetMessageHandler().RegisterMessageCallback(&MotionUser::s_TypeRecord, kDidDeleteMotion, [](void* receiver, int32_t, MessageData&) { static_cast<MotionUser*>(receiver)->received += 'd'; }, nullptr);
        GetMessageHandler().Initialize();
    }

    void SetUp() override { BuildGenericBindingNames(); }

    void TearDown() override
    {
        // Walks from the front, so the users that MakeUser put there go before the clips they
        // listen to. The binding names built in SetUp are dropped only after the last object is
        // gone.
        for (Object* object : m_Objects)
            Object::DestroySingleObject(object);
        DestroyGenericBindingNames();
    }

    AnimationClip* MakeClip()
    {
        AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(&AnimationClip::s_TypeRecord, &AnimationClip::s_TypeRecord, 0, kMemAnimation, kCreateObjectDefault));
        m_Objects.push_back(clip);
        return clip;
    }

    MotionUser* MakeUser(AnimationClip& clip)
    {
        MotionUser* user = static_cast<MotionUser*>(Object::Produce(&MotionUser::s_TypeRecord, &MotionUser::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        // Users go in front and clips at the back. One clip with two users gives { second, first,
        // clip }, so TearDown destroys a user while its clip still exists.
        m_Objects.insert(m_Objects.begin(), user);
        clip.AddUser(user->users);
        return user;
    }

    // A usable constant of the given cycle.
    static ClipMuscleConstant* GiveConstant(AnimationClip& clip, float start, float stop, bool looping)
    {
        // Allocated from the clip's own allocator, so the constant's memory belongs with the clip
        // and the tests never free it.
        ClipMuscleConstant* constant = CreateClipMuscleConstant(nullptr, clip.GetAllocator());
        constant->m_StartTime = start;
        constant->m_StopTime = stop;
        constant->m_LoopTime = looping;
        // The non-zero size matters: the same constant set with size 0 is not returned by
        // GetMuscleClip.
        clip.SetMuscleClip(constant, sizeof(ClipMuscleConstant));
        return constant;
    }

    // Appends to the event array directly, so a time range that is already cached does not change.
    // Callers add events in ascending time, the order the window tests rely on.
    static void AddEvent(AnimationClip& clip, float time, const char* name)
    {
        AnimationEvent event;
        event.time = time;
        event.functionName = name;
        clip.m_Events.push_back(event);
    }

    // The callback is a plain function with a context pointer, so the name list travels through
    // that pointer. Names are copied in firing order, and the comparisons check that order too.
    static std::vector<std::string> EventsInWindow(AnimationClip& clip, const ClipEventWindow& window)
    {
        std::vector<std::string> names;
        clip.ForEachEventInWindow(window, [](AnimationEvent& event, void* context) {
            static_cast<std::vector<std::string>*>(context)->push_back(event.functionName.c_str());
        }, &names);
        return names;
    }

    std::vector<Object*> m_Objects;
};

// Two keys are enough, since the tests use only the curve's first and last time.
AnimationCurve MakeFloatCurve(float firstTime, float lastTime)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(firstTime, 0.0f));
    curve.AddKey(Keyframe(lastTime, 1.0f));
    return curve;
}
}

TEST_F(AnimationClipTest, ALoadedClipWithoutDataHasTheUnitRangeAndNoConstant)
{
    AnimationClip* clip = MakeClip();
    clip->AwakeFromLoad(0);
    EXPECT_EQ(std::make_pair(0.0f, 1.0f), clip->GetTimeRange());
    // The duration is 0 although the range is one second long: it comes from the muscle constant,
    // and this clip has none.
    EXPECT_EQ(0.0f, clip->GetCycleDuration());
    EXPECT_FALSE(clip->HasHumanoidCurves());
    EXPECT_EQ(nullptr, clip->GetMuscleClip());
    EXPECT_FALSE(clip->IsLoopingClip());
    EXPECT_EQ(0.0f, clip->GetPerceivedSpeed());
    const dynamic_array<int32_t> ids = clip->CollectClipIDs();
    ASSERT_EQ(1u, ids.size());
    EXPECT_EQ(clip->GetInstanceID(), ids[0]);
}

TEST_F(AnimationClipTest, TheTimeRangeSpansCurvesReferenceFramesAndEvents)
{
    AnimationClip* eventOnly = MakeClip();
    eventOnly->AwakeFromLoad(0);
    // Added after AwakeFromLoad and still counted, so loading only marks the range as stale and
    // the first query computes it. The unit range is a fallback, not a minimum: a single event at
    // 2 gives 2 to 2.
    AddEvent(*eventOnly, 2.0f, "At2");
    EXPECT_EQ(std::make_pair(2.0f, 2.0f), eventOnly->GetTimeRange());

    AnimationClip* references = MakeClip();
    references->AwakeFromLoad(0);
    PPtrCurve switching;
    switching.curve.push_back(PPtrKeyframe { 0.0f, PPtr<Object>() });
    switching.curve.push_back(PPtrKeyframe { 1.0f, PPtr<Object>() });
    references->m_PPtrCurves.push_back(switching);
    // The last reference key is held for one frame of a sixtieth of a second, so keys at 0 and 1
    // end the range at 1 + 1/60.
    EXPECT_EQ(std::make_pair(0.0f, 1.0f + 1.0f / 60.0f), references->GetTimeRange());

    AnimationClip* mixed = MakeClip();
    mixed->AddFloatCurve(MakeFloatCurve(-0.5f, 0.75f), "Arm", nullptr, "m_Weight", 0);
    AddEvent(*mixed, 3.0f, "Late");
    // The range stays cached until the clip is loaded or cleared.
    EXPECT_EQ(std::make_pair(0.0f, 0.0f), mixed->GetTimeRange());
    mixed->AwakeFromLoad(0);
    // The curve spans -0.5 to 0.75 and the event sits at 3. The lowest start and the highest end
    // win, giving -0.5 to 3.
    EXPECT_EQ(std::make_pair(-0.5f, 3.0f), mixed->GetTimeRange());
}

TEST_F(AnimationClipTest, OnlyMuscleCurvesMakeAClipHumanoid)
{
    AnimationClip* clip = MakeClip();
    clip->AddFloatCurve(MakeFloatCurve(0.0f, 1.0f), "", &Animator::s_TypeRecord, "RootQ.w", 0);
    // Neither curve counts: the first has the Animator type but is a root curve, the second has a
    // muscle name but no Animator type. Both conditions must hold on one curve.
    clip->AddFloatCurve(MakeFloatCurve(0.0f, 1.0f), "", nullptr, "LeftFootT.x", 0);
    EXPECT_FALSE(clip->HasHumanoidCurves());
    clip->AddFloatCurve(MakeFloatCurve(0.0f, 1.0f), "", &Animator::s_TypeRecord, "LeftFootT.x", 0);
    EXPECT_TRUE(clip->HasHumanoidCurves());

    // With a constant, its muscle slots decide.
    ClipMuscleConstant* constant = GiveConstant(*clip, 0.0f, 1.0f, false);
    // The LeftFootT.x curve is still on the clip, yet the answer turns false, because a constant
    // takes the decision away from the curves.
    EXPECT_FALSE(clip->HasHumanoidCurves());
    constant->m_IndexArray[13] = 0;
    // Filling slot 13 leaves the answer false, while slot 199 below makes it true, so not every
    // filled slot counts.
    EXPECT_FALSE(clip->HasHumanoidCurves());
    constant->m_IndexArray[199] = 1;
    EXPECT_TRUE(clip->HasHumanoidCurves());
}

TEST_F(AnimationClipTest, MotionAnswersComeFromTheConstant)
{
    AnimationClip* clip = MakeClip();
    ClipMuscleConstant* constant = GiveConstant(*clip, 0.5f, 2.0f, true);
    // The fourth component is given a value so that the test notices if it leaks into the
    // three-component velocity.
    constant->m_AverageSpeed = Float4 { 3.0f, 0.0f, 4.0f, 9.0f };
    constant->m_AverageAngularSpeed = 2.0f;
    // Stop minus start: 2.0 - 0.5 = 1.5.
    EXPECT_EQ(1.5f, clip->GetCycleDuration());
    EXPECT_TRUE(clip->IsLoopingClip());
    EXPECT_EQ(Vector3f(3.0f, 0.0f, 4.0f), clip->GetMeanVelocity());
    // The velocity (3, 0, 4) has length 5, so the expected 10 shows that more than the length goes
    // into this figure.
    EXPECT_FLOAT_EQ(10.0f, clip->GetPerceivedSpeed());

    // A constant of size 0 answers the queries but is not usable.
    clip->SetMuscleClip(constant, 0);
    EXPECT_EQ(nullptr, clip->GetMuscleClip());
    EXPECT_EQ(1.5f, clip->GetCycleDuration());
}

TEST_F(AnimationClipTest, UsersHearRealRenamesClearingAndDeletion)
{
    AnimationClip* clip = MakeClip();
    MotionUser* first = MakeUser(*clip);
    MotionUser* second = MakeUser(*clip);

    clip->SetName("Walk");
    // The same name again sends nothing, so only one 'm' has arrived by the next check.
    clip->SetName("Walk");
    EXPECT_EQ("m", first->received);

    clip->AddRotationCurve(AnimationCurveQuat(), "Hips");
    GiveConstant(*clip, 0.0f, 1.0f, false);
    clip->m_ClipBindingConstant.genericBindings.push_back(GenericBinding());
    clip->ClearCurves();
    // Just one more 'm' for the whole block: adding a curve and setting a constant are silent, and
    // clearing sends a single message however much it removes.
    EXPECT_EQ("mm", first->received);
    EXPECT_TRUE(clip->m_RotationCurves.empty());
    EXPECT_EQ(nullptr, clip->GetMuscleClip());
    EXPECT_TRUE(clip->m_ClipBindingConstant.genericBindings.empty());

    // Called directly so that the users are still there to be inspected. It tells each of them and
    // empties the user list.
    clip->CleanupBeforeDestroy();
    EXPECT_EQ("mmd", first->received);
    EXPECT_EQ("mmd", second->received);
    EXPECT_EQ(0u, clip->GetUserList().GetSize());
}

TEST_F(AnimationClipTest, ForwardWindowsFireAcrossLaps)
{
    AnimationClip* clip = MakeClip();
    GiveConstant(*clip, 0.0f, 1.0f, true);
    AddEvent(*clip, 0.0f, "Start");
    AddEvent(*clip, 0.95f, "Late");

    struct Case
    {
        float previous, current, speed;
        // Decides whether an event at time 0 fires when the window passes from one lap into the
        // next. The first two cases differ only in this flag.
        bool fireAtZero;
        std::vector<std::string> fired;
    };
    // Negative zero speed counts as forward; played backward, 0.2 to 0.5 would wrap and fire. An
    // empty window fires nothing rather than a full lap. From -0.1 the start is crossed for the
    // first time, so "Start" fires without the flag, and "Late" is not fired for a lap before
    // zero. From 0.96 to 2.97 the events fall at 1, 1.95, 2 and 2.95. The cases near 1000 check
    // that large times still resolve to the right lap.
    const Case cases[] = {
        { 0.9f, 1.1f, 1.0f, false, { "Late" } },
        { 0.9f, 1.1f, 1.0f, true, { "Late", "Start" } },
        { 0.2f, 0.5f, -0.0f, true, {} },
        { 0.5f, 0.5f, 1.0f, true, {} },
        { -0.1f, 0.96f, 1.0f, false, { "Start", "Late" } },
        { 0.96f, 2.97f, 1.0f, true, { "Start", "Late", "Start", "Late" } },
        { 1000.2f, 1000.97f, 1.0f, false, { "Late" } },
        { 999.97f, 1000.5f, 1.0f, true, { "Start" } },
    };
    for (const Case& test : cases)
    {
        ClipEventWindow window;
        window.previousTime = test.previous;
        window.currentTime = test.current;
        window.speed = test.speed;
        window.fireAtZero = test.fireAtZero;
        EXPECT_EQ(test.fired, EventsInWindow(*clip, window)) << test.previous << " to " << test.current;
    }
}

TEST_F(AnimationClipTest, BackwardWindowsFireFromTheLastEventDown)
{
    AnimationClip* clip = MakeClip();
    GiveConstant(*clip, 0.0f, 1.0f, false);
    AddEvent(*clip, 0.1f, "A");
    AddEvent(*clip, 0.5f, "B");
    AddEvent(*clip, 0.8f, "C");

    ClipEventWindow window;
    window.previousTime = 0.8f;
    window.currentTime = 0.1f;
    window.speed = -1.0f;
    // The window leaves out its starting time and includes its end: C at 0.8 does not fire again,
    // B at 0.5 and A at 0.1 do.
    EXPECT_EQ((std::vector<std::string> { "B", "A" }), EventsInWindow(*clip, window));

    window.previousTime = 0.9f;
    window.currentTime = 0.6f;
    // The speed is still -1 from the first window. Only C at 0.8 lies between 0.9 and 0.6.
    EXPECT_EQ((std::vector<std::string> { "C" }), EventsInWindow(*clip, window));
}

TEST_F(AnimationClipTest, CompressedRotationCurvesWarnOnceAboutNegativeTimesAndComeBack)
{
    AnimationClip* clip = MakeClip();
    clip->SetName("Run");
    AnimationCurveQuat early;
    early.AddKey(KeyframeQuat(-0.25f, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)));
    early.AddKey(KeyframeQuat(0.5f, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)));
    clip->AddRotationCurve(early, "Hips");
    clip->AddRotationCurve(early, "Spine");
    // An empty curve must keep its place, so that compressed and restored curves match by index.
    clip->AddRotationCurve(AnimationCurveQuat(), "Empty");

    dynamic_array<CompressedAnimationCurve> compressed(kMemTempAlloc);
    LogRecorder log;
    clip->BuildCompressedRotationCurves(compressed);
    // Both Hips and Spine hold a key at -0.25, but the warning is given once for the clip, not
    // once per curve.
    EXPECT_EQ(1u, log.WithPrefix("Animation Clip Run contains negative time keys.").size());
    ASSERT_EQ(3u, compressed.size());
    EXPECT_EQ("Spine", compressed[1].m_Path);

    // Emptied first, so whatever is found afterwards can only have come from the compressed data.
    clip->m_RotationCurves.clear();
    clip->RestoreRotationCurves(compressed);
    ASSERT_EQ(3u, clip->m_RotationCurves.size());
    EXPECT_EQ("Hips", clip->m_RotationCurves[0].path);
    ASSERT_EQ(2u, clip->m_RotationCurves[0].curve.m_Curve.size());
    EXPECT_EQ(0.0f, clip->m_RotationCurves[0].curve.m_Curve[0].time);
    // The first key moves from -0.25 to 0, and the spacing is kept: 0.5 - (-0.25) = 0.75.
    EXPECT_EQ(0.75f, clip->m_RotationCurves[0].curve.m_Curve[1].time);
    EXPECT_TRUE(clip->m_RotationCurves[2].curve.m_Curve.empty());
}
