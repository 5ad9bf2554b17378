/*
 * Builds small clips in memory and checks their time range, motion queries, user messages, event
 * windows, serialization and compilation into a constant. The fixture gathers clips and message
 * receivers in one object list, whose order decides what is destroyed first. Some tests hand a
 * clip a constant made by hand, so that the queries can be checked without the builder; the later
 * ones compile real curves and sample the result. The serialization tests write a clip to bytes
 * and read it back, directly or through a type tree that can pretend to an older version. A clip's
 * time range is cached, so tests that expect a computed range call AwakeFromLoad first.
 */
#include "Runtime/Animation/Clips/AnimationClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/Clips/AnimationClipTestFixture.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Blobs/ClipMuscleConstant.h"
#include "Runtime/Animation/Pose/ClipSampler.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Crc32.h"
#include "Runtime/Animation/Bindings/GenericBindingNames.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/Graphics/Mesh/Compression/CompressedAnimationCurve.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"
#include "Runtime/Testing/Objects/TestTypeRegistration.h"

namespace
{
// Notes the motion messages it receives: 'm' for a modification, 'd' for a deletion.
class MotionUser : public Object
{
public:
    // The list is built with this object as its owner, which is how a message sent to a clip's
    // users finds its way to this receiver.
    explicit MotionUser(MemLabelId label) : Object(label), users(this) {}
    static TypeRecord s_TypeRecord;
    const TypeRecord* GetTypeRecord() const override { return &s_TypeRecord; }

    UserList users;
    // One letter per message in order of arrival, so a single string comparison checks both the
    // number and the sequence of messages.
    std::string received;
};

TypeRecord MotionUser::s_TypeRecord {};

Object* ProduceMotionUser(MemLabelId label, ObjectCreationMode)
{
    return NewObjectWithLabel<MotionUser>(label, label);
}

void RegisterAnimationClipTestTypes()
{
    // The record is registered as a child of Object together with its producer, since MakeUser
    // creates the receiver through Object::Produce and not with new.
    RegisterTestType(&MotionUser::s_TypeRecord, "AnimationClipMotionUser", 990891, &Object::s_TypeRecord, ProduceMotionUser);
}
// A namespace-scope object, constructed during static initialisation, so the registration function
// is handed over before a test body runs.
const TestTypesAtStartUp s_AnimationClipTestTypes(RegisterAnimationClipTestTypes);

class AnimationClipTest : public AnimationClipOwningTest
{
protected:
    // Runs once before the first test of the suite. The callbacks belong to the receiver type and
    // not to an instance, so one registration serves every MotionUser; both are in place before
    // Initialize is called.
    static void SetUpTestSuite()
    {
        GetMessageHandler().RegisterMessageCallback(&MotionUser::s_TypeRecord, kDidModifyMotion, [](void* receiver, int32_t, MessageData&) { static_cast<MotionUser*>(receiver)->received += 'm'; }, nullptr);
        GetMessageHandler().RegisterMessageCallback(&MotionUser::s_TypeRecord, kDidDeleteMotion, [](void* receiver, int32_t, MessageData&) { static_cast<MotionUser*>(receiver)->received += 'd'; }, nullptr);
        GetMessageHandler().Initialize();
    }

    MotionUser* MakeUser(AnimationClip& clip)
    {
        MotionUser* user = static_cast<MotionUser*>(Object::Produce(&MotionUser::s_TypeRecord, &MotionUser::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        // TearDown destroys in list order and MakeClip appends at the back, so inserting at the
        // front has a user destroyed before the clip it listens to. Appending here would destroy
        // the clip first, while its user is still linked.
        m_Objects.insert(m_Objects.begin(), user);
        // Links the two lists; until this call the new user receives nothing from the clip.
        clip.AddUser(user->users);
        return user;
    }

    // A usable constant of the given cycle.
    static ClipMuscleConstant* GiveConstant(AnimationClip& clip, float start, float stop, bool looping)
    {
        // Allocated from the clip's own allocator, because SetMuscleClip requires its constant to
        // live there.
        ClipMuscleConstant* constant = CreateClipMuscleConstant(nullptr, clip.GetAllocator());
        constant->m_StartTime = start;
        constant->m_StopTime = stop;
        constant->m_LoopTime = looping;
        // The size only has to be non-zero for GetMuscleClip to return the constant, so the size
        // of the bare struct is enough.
        clip.SetMuscleClip(constant, sizeof(ClipMuscleConstant));
        return constant;
    }

    // Appends without sorting, while m_Events must be ordered by time; callers therefore add
    // events from earliest to latest. A time range that is already cached does not notice the new
    // event.
    static void AddEvent(AnimationClip& clip, float time, const char* name)
    {
        AnimationEvent event;
        event.time = time;
        event.functionName = name;
        clip.m_Events.push_back(event);
    }

    static std::vector<std::string> EventsInWindow(AnimationClip& clip, const ClipEventWindow& window)
    {
        std::vector<std::string> names;
        // The visitor is a plain function pointer, so the lambda can capture nothing; the result
        // vector travels through the context argument instead.
        clip.ForEachEventInWindow(window, [](AnimationEvent& event, void* context) {
            static_cast<std::vector<std::string>*>(context)->push_back(event.functionName.c_str());
        }, &names);
        return names;
    }

    };

// Two keys with values 0 and 1. The tests that use it depend on its times or on the curve not
// being constant, and leave the slopes at their defaults.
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
    // A new clip starts with the cached range (0, 0), and only a start of +infinity asks for a
    // computation. Without this call the next line would get (0, 0) instead of (0, 1).
    clip->AwakeFromLoad(0);
    EXPECT_EQ(std::make_pair(0.0f, 1.0f), clip->GetTimeRange());
    // The duration comes from the constant, not from the time range, so it is 0 here although the
    // range is one second long.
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
    AddEvent(*eventOnly, 2.0f, "At2");
    // A single event is both the earliest and the latest time, which gives a range of zero length
    // that does not start at 0.
    EXPECT_EQ(std::make_pair(2.0f, 2.0f), eventOnly->GetTimeRange());

    AnimationClip* references = MakeClip();
    references->AwakeFromLoad(0);
    PPtrCurve switching;
    switching.curve.push_back(PPtrKeyframe { 0.0f, PPtr<Object>() });
    switching.curve.push_back(PPtrKeyframe { 1.0f, PPtr<Object>() });
    references->m_PPtrCurves.push_back(switching);
    // A reference key holds its object for one more frame after the last key time: at the default
    // rate of 60 that is 1 + 1/60.
    EXPECT_EQ(std::make_pair(0.0f, 1.0f + 1.0f / 60.0f), references->GetTimeRange());

    AnimationClip* mixed = MakeClip();
    mixed->AddFloatCurve(MakeFloatCurve(-0.5f, 0.75f), "Arm", nullptr, "m_Weight", 0);
    AddEvent(*mixed, 3.0f, "Late");
    // The range stays cached until the clip is loaded or cleared.
    EXPECT_EQ(std::make_pair(0.0f, 0.0f), mixed->GetTimeRange());
    // Makes the next query compute the range: the start is the curve's first key at -0.5, and the
    // stop is the event at 3, later than the curve's last key at 0.75.
    mixed->AwakeFromLoad(0);
    EXPECT_EQ(std::make_pair(-0.5f, 3.0f), mixed->GetTimeRange());
}

TEST_F(AnimationClipTest, OnlyMuscleCurvesMakeAClipHumanoid)
{
    AnimationClip* clip = MakeClip();
    // An Animator curve alone is not enough: this root rotation belongs to the Animator but is not
    // counted as humanoid.
    clip->AddFloatCurve(MakeFloatCurve(0.0f, 1.0f), "", &Animator::s_TypeRecord, "RootQ.w", 0);
    // The right attribute is not enough either. With no class the name is just a float property,
    // while the same name on the Animator below turns the answer to true.
    clip->AddFloatCurve(MakeFloatCurve(0.0f, 1.0f), "", nullptr, "LeftFootT.x", 0);
    EXPECT_FALSE(clip->HasHumanoidCurves());
    clip->AddFloatCurve(MakeFloatCurve(0.0f, 1.0f), "", &Animator::s_TypeRecord, "LeftFootT.x", 0);
    EXPECT_TRUE(clip->HasHumanoidCurves());

    // With a constant, its muscle slots decide.
    ClipMuscleConstant* constant = GiveConstant(*clip, 0.0f, 1.0f, false);
    // The Animator foot curve is still in the list, yet the answer becomes false: the fresh
    // constant has no muscle slot in use, and the curves are no longer consulted.
    EXPECT_FALSE(clip->HasHumanoidCurves());
    // A slot holds the index of a value in the clip and is -1 when unused, so 0 marks slot 13 as
    // used. That slot does not count as humanoid, whereas slot 199 below does.
    constant->m_IndexArray[13] = 0;
    EXPECT_FALSE(clip->HasHumanoidCurves());
    constant->m_IndexArray[199] = 1;
    EXPECT_TRUE(clip->HasHumanoidCurves());
}

TEST_F(AnimationClipTest, MotionAnswersComeFromTheConstant)
{
    AnimationClip* clip = MakeClip();
    ClipMuscleConstant* constant = GiveConstant(*clip, 0.5f, 2.0f, true);
    // The fourth component is set to 9 to show that it is ignored: the mean velocity is (3, 0, 4),
    // of length 5, which together with the angular speed 2 gives the perceived speed 10. Counting
    // the 9 would change that length.
    constant->m_AverageSpeed = Float4 { 3.0f, 0.0f, 4.0f, 9.0f };
    constant->m_AverageAngularSpeed = 2.0f;
    // Stop minus start, 2.0 - 0.5.
    EXPECT_EQ(1.5f, clip->GetCycleDuration());
    EXPECT_TRUE(clip->IsLoopingClip());
    EXPECT_EQ(Vector3f(3.0f, 0.0f, 4.0f), clip->GetMeanVelocity());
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
    // The same name again sends nothing, so the two calls leave a single 'm'.
    clip->SetName("Walk");
    EXPECT_EQ("m", first->received);

    clip->AddRotationCurve(AnimationCurveQuat(), "Hips");
    GiveConstant(*clip, 0.0f, 1.0f, false);
    clip->m_ClipBindingConstant.genericBindings.push_back(GenericBinding());
    clip->ClearCurves();
    // Adding the curve and setting the constant sent no message; the second 'm' comes from
    // ClearCurves alone.
    EXPECT_EQ("mm", first->received);
    EXPECT_TRUE(clip->m_RotationCurves.empty());
    EXPECT_EQ(nullptr, clip->GetMuscleClip());
    EXPECT_TRUE(clip->m_ClipBindingConstant.genericBindings.empty());

    // The deletion message goes out before the links are cut. In the other order the users would
    // be gone from the list and the 'd' would not arrive.
    clip->CleanupBeforeDestroy();
    EXPECT_EQ("mmd", first->received);
    EXPECT_EQ("mmd", second->received);
    EXPECT_EQ(0u, clip->GetUserList().GetSize());
}

// The clip loops over one second with events at 0 and 0.95. Window times are not wrapped to the
// cycle, so the time 1000.95 is event Late in a later lap.
TEST_F(AnimationClipTest, ForwardWindowsFireAcrossLaps)
{
    AnimationClip* clip = MakeClip();
    GiveConstant(*clip, 0.0f, 1.0f, true);
    AddEvent(*clip, 0.0f, "Start");
    AddEvent(*clip, 0.95f, "Late");

    struct Case
    {
        float previous, current, speed;
        bool fireAtZero;
        std::vector<std::string> fired;
    };
    // From 0.9 to 1.1 the step passes 0.95 and then the lap start at 1.0, where Start fires only
    // if fireAtZero is set. From 0.96 to 2.97 it passes 1.0, 1.95, 2.0 and 2.95, which gives
    // Start, Late, Start, Late. A step of no length fires nothing, and one that begins at -0.1
    // fires Start without the flag, since it crosses 0 without wrapping. The cases near 1000 check
    // that the lap arithmetic holds at large times.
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
    // Going backward, the step leaves out the time it starts from and includes the time it ends
    // at: C at 0.8 does not fire, A at 0.1 does. Two adjoining steps thus do not fire the shared
    // event twice.
    EXPECT_EQ((std::vector<std::string> { "B", "A" }), EventsInWindow(*clip, window));

    window.previousTime = 0.9f;
    window.currentTime = 0.6f;
    EXPECT_EQ((std::vector<std::string> { "C" }), EventsInWindow(*clip, window));
}

TEST_F(AnimationClipTest, CompressedRotationCurvesWarnOnceAboutNegativeTimesAndComeBack)
{
    AnimationClip* clip = MakeClip();
    clip->SetName("Run");
    // Starts before zero, and is added under two paths below, so that one warning for the whole
    // clip can be told from one per curve.
    AnimationCurveQuat early;
    early.AddKey(KeyframeQuat(-0.25f, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)));
    early.AddKey(KeyframeQuat(0.5f, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)));
    clip->AddRotationCurve(early, "Hips");
    clip->AddRotationCurve(early, "Spine");
    clip->AddRotationCurve(AnimationCurveQuat(), "Empty");

    dynamic_array<CompressedAnimationCurve> compressed(kMemTempAlloc);
    LogRecorder log;
    clip->BuildCompressedRotationCurves(compressed);
    EXPECT_EQ(1u, log.WithPrefix("Animation Clip Run contains negative time keys.").size());
    // The curve without keys still gets an entry. Entries match the rotation curves by position,
    // so dropping it would shift those after it.
    ASSERT_EQ(3u, compressed.size());
    EXPECT_EQ("Spine", compressed[1].m_Path);

    // Emptied first, so the curves checked below can only come from the compressed data.
    clip->m_RotationCurves.clear();
    clip->RestoreRotationCurves(compressed);
    ASSERT_EQ(3u, clip->m_RotationCurves.size());
    EXPECT_EQ("Hips", clip->m_RotationCurves[0].path);
    ASSERT_EQ(2u, clip->m_RotationCurves[0].curve.m_Curve.size());
    // The whole curve is moved so that its first key lies at 0: -0.25 becomes 0 and 0.5 becomes
    // 0.75. The spacing survives the round trip, the original start does not.
    EXPECT_EQ(0.0f, clip->m_RotationCurves[0].curve.m_Curve[0].time);
    EXPECT_EQ(0.75f, clip->m_RotationCurves[0].curve.m_Curve[1].time);
    EXPECT_TRUE(clip->m_RotationCurves[2].curve.m_Curve.empty());
}

namespace
{
AnimationCurveQuat MakeRotationCurve(float lastTime)
{
    AnimationCurveQuat curve;
    KeyframeQuat first(0.0f, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
    // A slope with distinct components, so that a slope lost or reordered in transfer shows up in
    // the byte comparison.
    first.inSlope = Quaternionf(0.25f, -0.5f, 0.0f, 1.0f);
    curve.AddKey(first);
    // A quarter turn about y: sine and cosine of 45 degrees are both about 0.7071.
    curve.AddKey(KeyframeQuat(lastTime, Quaternionf(0.0f, 0.7071068f, 0.0f, 0.7071068f)));
    return curve;
}

// Copies the bytes rather than casting the pointer, so the position needs no alignment. There is
// no bounds check: at + 4 must not pass the end of the buffer.
int32_t ReadInt(const dynamic_array<uint8_t>& bytes, size_t at)
{
    int32_t value = 0;
    memcpy(&value, bytes.data() + at, sizeof(value));
    return value;
}

// Byte position of the rotation-curve list: name length 0, three bools and padding.
const size_t kRotationCountAt = 8;
}

TEST_F(AnimationClipTest, ANewClipWritesItsFixedLayout)
{
    AnimationClip* clip = MakeClip();
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*clip);
    // Pins the size of an empty clip's data. Adding, removing or resizing a serialized field
    // changes this number, and the compressed test below derives its own expectation from it.
    EXPECT_EQ(2228u, bytes.size());
    EXPECT_EQ(0, ReadInt(bytes, kRotationCountAt));
    // The count of the compressed list follows directly, because an empty rotation list is nothing
    // but its 4-byte count.
    EXPECT_EQ(0, ReadInt(bytes, kRotationCountAt + 4));
}

TEST_F(AnimationClipTest, UncompressedRotationCurvesReadBackBitForBit)
{
    AnimationClip* clip = MakeClip();
    clip->AddRotationCurve(MakeRotationCurve(1.0f), "Hips");
    clip->AddRotationCurve(MakeRotationCurve(0.5f), "Hips/Spine");
    AnimationCurve weight = MakeFloatCurve(0.0f, 2.0f);
    clip->AddFloatCurve(weight, "", nullptr, "m_Weight", 0);
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*clip);
    EXPECT_EQ(2, ReadInt(bytes, kRotationCountAt));

    AnimationClip* binary = MakeClip();
    ASSERT_TRUE(ReadBinaryBytes(*binary, bytes));
    // The tree describes the layout the bytes were written in, and the converting reader matches
    // fields against it. Both reading paths have to give the same clip.
    TypeTree tree;
    BuildTypeTree(*clip, tree);
    AnimationClip* converted = MakeClip();
    ASSERT_TRUE(ReadConvertingBytes(*converted, bytes, tree));
    for (AnimationClip* copy : { binary, converted })
    {
        ASSERT_EQ(2u, copy->m_RotationCurves.size());
        for (size_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(clip->m_RotationCurves[i].path, copy->m_RotationCurves[i].path);
            const dynamic_array<KeyframeQuat>& expected = clip->m_RotationCurves[i].curve.m_Curve;
            const dynamic_array<KeyframeQuat>& actual = copy->m_RotationCurves[i].curve.m_Curve;
            ASSERT_EQ(expected.size(), actual.size());
            // Comparing bytes is stricter than comparing floats: it also tells 0 from -0 and
            // covers the slopes.
            EXPECT_EQ(0, memcmp(expected.data(), actual.data(), expected.size() * sizeof(KeyframeQuat)));
        }
        ASSERT_EQ(1u, copy->m_FloatCurves.size());
        EXPECT_EQ(nullptr, copy->m_FloatCurves[0].classID);
        // Writes the copy again and compares sizes, which would reveal a list elsewhere in the
        // clip that grew or shrank while reading.
        EXPECT_EQ(dynamic_array<uint8_t>(WriteBinaryBytes(*clip)).size(), WriteBinaryBytes(*copy).size());
    }
}

TEST_F(AnimationClipTest, CompressedClipsStoreRotationsCompressedUnlessAskedToSkipThem)
{
    AnimationClip* clip = MakeClip();
    clip->m_Compressed = true;
    clip->AddRotationCurve(MakeRotationCurve(1.0f), "Hips");
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*clip);
    // The ordinary list is written empty and the curve appears in the compressed list right behind
    // it, so a rotation is not stored twice.
    EXPECT_EQ(0, ReadInt(bytes, kRotationCountAt));
    EXPECT_EQ(1, ReadInt(bytes, kRotationCountAt + 4));

    AnimationClip* copy = MakeClip();
    ASSERT_TRUE(ReadBinaryBytes(*copy, bytes));
    // The reader has turned the compressed entry back into an ordinary rotation curve, so users of
    // the clip need not know how it was stored.
    ASSERT_EQ(1u, copy->m_RotationCurves.size());
    EXPECT_EQ("Hips", copy->m_RotationCurves[0].path);
    ASSERT_EQ(2u, copy->m_RotationCurves[0].curve.m_Curve.size());
    EXPECT_EQ(1.0f, copy->m_RotationCurves[0].curve.m_Curve[1].time);

    const TransferFlags skip = 0x2000000;
    // The result is the empty clip's size less the 4 bytes of the compressed count, so the Hips
    // curve leaves no trace in the data.
    const dynamic_array<uint8_t> skipped = WriteBinaryBytes(*clip, skip);
    // No compressed list at all: the rotation list count is followed by the Euler list count.
    EXPECT_EQ(2228u - 4u, skipped.size());
    AnimationClip* kept = MakeClip();
    kept->m_Compressed = true;
    kept->AddRotationCurve(MakeRotationCurve(0.5f), "Kept");
    // With the flag set, reading must not take the absent rotations for an empty list: the curve
    // the receiving clip already had stays in place.
    ASSERT_TRUE(ReadBinaryBytes(*kept, skipped, skip));
    ASSERT_EQ(1u, kept->m_RotationCurves.size());
    EXPECT_EQ("Kept", kept->m_RotationCurves[0].path);
}

TEST_F(AnimationClipTest, ACurveWithoutClassStoresMinusOne)
{
    AnimationClip* clip = MakeClip();
    clip->AddFloatCurve(MakeFloatCurve(0.0f, 1.0f), "", nullptr, "a", 0);
    // Same path and attribute as the curve before it, so only the stored class tells the two apart
    // after reading.
    clip->AddFloatCurve(MakeFloatCurve(0.0f, 1.0f), "", &Animator::s_TypeRecord, "a", 0);
    TypeTree tree;
    BuildTypeTree(*clip, tree);
    EXPECT_STREQ("Type*", FindTypeTreeNode(tree, "classID").Type());

    AnimationClip* copy = MakeClip();
    ASSERT_TRUE(ReadBinaryBytes(*copy, WriteBinaryBytes(*clip)));
    ASSERT_EQ(2u, copy->m_FloatCurves.size());
    EXPECT_EQ(nullptr, copy->m_FloatCurves[0].classID);
    EXPECT_EQ(&Animator::s_TypeRecord, copy->m_FloatCurves[1].classID);
}

TEST_F(AnimationClipTest, OlderVersionsConvertRootNamesAndTheLegacyFlag)
{
    AnimationClip* clip = MakeClip();
    // Only the first of these three may be renamed: the second has no class and the third differs
    // in letter case, so the conversion has to match both the Animator type and the exact name.
    clip->AddFloatCurve(MakeFloatCurve(0.0f, 1.0f), "", &Animator::s_TypeRecord, "MotionQ.w", 0);
    clip->AddFloatCurve(MakeFloatCurve(0.0f, 1.0f), "", nullptr, "MotionQ.w", 0);
    clip->AddFloatCurve(MakeFloatCurve(0.0f, 1.0f), "", &Animator::s_TypeRecord, "motionQ.w", 0);
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*clip);

    struct Case
    {
        int16_t version;
        const char* firstAttribute;
        bool legacy;
    };
    // The two conversions end at different versions: 4 gets the root rename and the legacy flag, 5
    // only the flag, 6 neither.
    const Case cases[] = { { 4, "RootQ.w", true }, { 5, "MotionQ.w", true }, { 6, "MotionQ.w", false } };
    for (const Case& test : cases)
    {
        TypeTree tree;
        BuildTypeTree(*clip, tree);
        // The bytes stay the same; only the version in the tree changes, and that is what the
        // reader bases its conversions on.
        tree.GetNode(tree.Root()).m_Version = test.version;
        AnimationClip* copy = MakeClip();
        ASSERT_TRUE(ReadConvertingBytes(*copy, bytes, tree));
        ASSERT_EQ(3u, copy->m_FloatCurves.size());
        EXPECT_EQ(test.firstAttribute, copy->m_FloatCurves[0].attribute) << test.version;
        EXPECT_EQ("MotionQ.w", copy->m_FloatCurves[1].attribute);
        EXPECT_EQ("motionQ.w", copy->m_FloatCurves[2].attribute);
        EXPECT_EQ(test.legacy, copy->IsLegacyClip()) << test.version;
    }
}

TEST(GenericBindingTransfer, AVersionOneBindingTakesItsTypeFromTheStoredClass)
{
    for (int32_t storedClass : { 95, -1 })
    {
        GenericBinding binding;
        binding.typeID = storedClass;
        const dynamic_array<uint8_t> bytes = WriteBinaryBytes(binding);
        TypeTree tree;
        BuildTypeTree(binding, tree);
        tree.GetNode(tree.Root()).m_Version = 1;
        const TypeTreeIterator typeID = FindTypeTreeNode(tree, "typeID");
        // Recreates the old layout by giving the field its former name and type. The reader looks
        // fields up by name, so without the conversion it would find no typeID here.
        tree.SetName(typeID, "classID");
        tree.SetType(typeID, "Type*");

        GenericBinding copy;
        // A value different from both stored classes, so a field that was left unread would be
        // noticed.
        copy.typeID = 7;
        ASSERT_TRUE(ReadConvertingBytes(copy, bytes, tree));
        EXPECT_EQ(storedClass, copy.typeID);
    }
}

namespace
{
// The sampled values of a built clip at time, one per curve.
std::vector<float> SampleBuilt(const ClipMuscleConstant& constant, float time, StreamedClipCache& cache, ClipOutput& output)
{
    // The output is overwritten by the next sample, so the values are returned as a copy. The
    // cache is passed in and kept between calls, and must have been created for the same clip.
    SampleClip(*constant.m_Clip, time, cache, output);
    return std::vector<float>(output.m_Values, output.m_Values + output.m_Count);
}
}

TEST_F(AnimationClipTest, ABuiltClipSamplesBackItsCurves)
{
    AnimationClip* clip = MakeClip();
    // With this off, the curve with a key on each frame ends up in the dense part, as the counts
    // below expect.
    clip->m_UseHighQualityCurve = false;
    clip->m_SampleRate = 30.0f;
    clip->m_AnimationClipSettings.m_StopTime = 2.0f;
    // Two keys over two seconds, which goes to the streamed part. Its y stays at 1 throughout, but
    // the three components of a position stay together, hence three streamed curves.
    AnimationCurveVec3 sparse;
    KeyframeVec3 start(0.0f, Vector3f(0, 1, 2));
    start.outSlope = Vector3f(1, 0, -1);
    sparse.m_Curve.push_back(start);
    sparse.m_Curve.push_back(KeyframeVec3(2.0f, Vector3f(3, 1, 0)));
    clip->AddPositionCurve(sparse, "Hips");
    AnimationCurve dense;
    // One key per frame: 61 keys, 1/30 second apart, from 0 to 2 seconds.
    for (int k = 0; k <= 60; ++k)
    {
        Keyframe key(k / 30.0f, std::sin(k / 10.0f));
        // The value is sin(3t) with t = k/30, so the slope per second is 3 cos(3t), which is 3
        // cos(k/10).
        key.inSlope = key.outSlope = 3.0f * std::cos(k / 10.0f);
        dense.m_Curve.push_back(key);
    }
    clip->AddFloatCurve(dense, "Hips", &Animator::s_TypeRecord, "Spine Front-Back", 0);
    AnimationCurve flat;
    flat.AddKey(Keyframe(0.0f, 0.75f));
    clip->AddFloatCurve(flat, "", &Animator::s_TypeRecord, "Chest Front-Back", 0);
    AnimationCurve onTransform = MakeFloatCurve(0.0f, 1.0f);
    LogRecorder log;
    clip->AddFloatCurve(onTransform, "Hips", &Transform::s_TypeRecord, "m_LocalPosition.x", 0);

    clip->BuildMuscleClip();
    // The Transform curve is dropped while building, not when it is added. That leaves three
    // bindings: the position, which covers three values, and the two muscles.
    EXPECT_EQ(1u, log.WithPrefix("Cannot bind generic curve on Transform component").size());
    const ClipMuscleConstant* constant = clip->GetMuscleClip();
    ASSERT_NE(nullptr, constant);
    const Clip& built = *constant->m_Clip;
    EXPECT_EQ(3u, built.m_StreamedClip.curveCount);
    EXPECT_EQ(1u, built.m_DenseClip.m_CurveCount);
    EXPECT_EQ(1u, built.m_ConstantClip.curveCount);
    EXPECT_EQ(3u, clip->m_ClipBindingConstant.genericBindings.size());
    EXPECT_TRUE(clip->HasHumanoidCurves());
    EXPECT_EQ(2.0f, clip->GetCycleDuration());

    // The cache and the output live in this allocator, so it has to outlast both.
    anvora::memory::ChainedAllocator scratch(4096, kMemTempAlloc);
    StreamedClipCache* cache = CreateStreamedClipCache(built, scratch);
    ClipOutput* output = CreateClipOutput(built, scratch);
    // Goes from the attribute name to its value: the CRC of the 16 characters gives the slot, and
    // the slot holds the index of the value. That is 3, because the dense values follow the three
    // streamed ones.
    const int32_t muscle = constant->m_IndexArray[GetGenericBindingIndex(Crc32End(Crc32Update(Crc32Begin(), "Spine Front-Back", 16)))];
    EXPECT_EQ(3, muscle);
    // A step of 0.05 is one and a half frames, so about half the samples fall midway between dense
    // frames. Interpolating there is less exact, which is why the dense curve gets the wider
    // tolerance.
    for (float time = 0.0f; time <= 2.0f; time += 0.05f)
    {
        const std::vector<float> values = SampleBuilt(*constant, time, *cache, *output);
        const Vector3f position = sparse.Evaluate(time);
        EXPECT_NEAR(position.x, values[0], 1e-4f) << time;
        EXPECT_NEAR(position.z, values[2], 1e-4f) << time;
        EXPECT_NEAR(dense.Evaluate(time), values[muscle], 2e-3f) << time;
        // The constant part comes last, after three streamed values and one dense value, and is
        // reproduced exactly.
        EXPECT_EQ(0.75f, values[4]);
    }
}

TEST_F(AnimationClipTest, BuildingNeedsCurvesAndANonLegacyClip)
{
    AnimationClip* clip = MakeClip();
    clip->BuildMuscleClipIfNeeded();
    EXPECT_EQ(nullptr, clip->GetMuscleClip()) << "nothing to compile: an empty constant of size 0";

    clip->AddFloatCurve(MakeFloatCurve(0.0f, 1.0f), "", &Animator::s_TypeRecord, "RootT.x", 0);
    clip->BuildMuscleClipIfNeeded();
    EXPECT_EQ(nullptr, clip->GetMuscleClip()) << "an empty constant is still a constant";
    // Builds regardless of an existing constant, so this is the call to use after the curves of a
    // built clip have changed.
    clip->BuildMuscleClip();
    EXPECT_NE(nullptr, clip->GetMuscleClip());

    clip->m_Legacy = true;
    // For a legacy clip the build also removes the constant left by the previous build, so stale
    // data cannot be played.
    clip->BuildMuscleClip();
    EXPECT_EQ(nullptr, clip->GetMuscleClip());
}

TEST_F(AnimationClipTest, TheAdditiveReferencePoseTakesTheReferenceValuesInThisClipsOrder)
{
    AnimationClip* reference = MakeClip();
    AnimationCurveVec3 hips;
    hips.m_Curve.push_back(KeyframeVec3(0.0f, Vector3f(5, 6, 7)));
    hips.m_Curve.push_back(KeyframeVec3(1.0f, Vector3f(1, 1, 1)));
    reference->AddPositionCurve(hips, "Hips");
    AnimationCurveQuat turned;
    // A quarter turn about y stored as a quaternion, while the other clip animates the same path
    // in Euler angles; the pose must be converted between the two.
    turned.m_Curve.push_back(KeyframeQuat(0.0f, Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f)));
    reference->AddRotationCurve(turned, "Arm");

    AnimationClip* clip = MakeClip();
    AnimationCurveVec3 euler;
    euler.m_Curve.push_back(KeyframeVec3(0.0f, Vector3f(0, 0, 0)));
    euler.m_Curve.push_back(KeyframeVec3(1.0f, Vector3f(10, 0, 0)));
    // Pushed straight into the list, since the clip offers no add method for Euler curves.
    clip->m_EulerCurves.push_back(Vector3Curve { "Arm", euler });
    clip->AddFloatCurve(MakeFloatCurve(0.0f, 1.0f), "", &Animator::s_TypeRecord, "Speed", 0);
    AnimationCurveVec3 moving = hips;
    // Makes this clip's own position at time 0 differ from the reference's (5, 6, 7), so the pose
    // values show which clip was sampled.
    moving.m_Curve[0].value = Vector3f(0, 0, 0);
    clip->AddPositionCurve(moving, "Hips");
    clip->m_AnimationClipSettings.hasAdditiveReferencePose = true;
    clip->m_AnimationClipSettings.additiveReferencePoseClip = PPtr<Object>(reference);

    clip->BuildMuscleClip();
    const ClipMuscleConstant* constant = clip->GetMuscleClip();
    ASSERT_NE(nullptr, constant);
    // Three position values, three Euler values and one float. The position comes first although
    // it was added last: the order is that of the built clip, not that of the calls above.
    ASSERT_EQ(7u, constant->m_ValueArrayReferencePoseCount);
    const float* pose = constant->m_ValueArrayReferencePose.Get();
    // Streamed values: Hips position 0-2, Arm Euler 3-5, the float 6.
    EXPECT_EQ(5.0f, pose[0]);
    EXPECT_EQ(7.0f, pose[2]);
    // The quaternion has y = w = 0.7071, a turn of 90 degrees about y, so the Euler values are (0,
    // 90, 0).
    EXPECT_NEAR(0.0f, pose[3], 1e-3f);
    EXPECT_NEAR(90.0f, pose[4], 1e-3f) << "the reference quaternion in this clip's Euler degrees";
    EXPECT_EQ(0.0f, pose[6]) << "the reference does not animate the float";
    EXPECT_NE(nullptr, reference->GetMuscleClip()) << "the reference was built on the way";
}

TEST_F(AnimationClipTest, RootCurvesYieldMotionCurvesOnlyWhenAsked)
{
    AnimationClip* clip = MakeClip();
    AnimationCurveVec3 root;
    root.m_Curve.push_back(KeyframeVec3(0.0f, Vector3f(0, 0, 0)));
    root.m_Curve.push_back(KeyframeVec3(1.0f, Vector3f(2, 0, 1)));
    // The empty path is the animated object itself, which makes this a root curve.
    clip->AddPositionCurve(root, "");
    clip->BuildMuscleClip();
    EXPECT_TRUE(clip->m_HasRootCurves);
    // Root curves are noted, but without the request no motion curve is made from them and the
    // slot stays at -1.
    EXPECT_EQ(-1, clip->GetMuscleClip()->m_IndexArray[0]) << "MotionT.x";

    clip->m_DeriveMotionCurves = true;
    // The existing constant has to be replaced for the changed setting to take effect;
    // BuildMuscleClipIfNeeded would keep it.
    clip->BuildMuscleClip();
    const ClipMuscleConstant* constant = clip->GetMuscleClip();
    ASSERT_NE(nullptr, constant);
    // Slots 0, 1 and 2 are the motion's x, y and z. The root position takes values 0 to 2, the
    // changing x and z follow as 3 and 4, and the unchanging y goes behind them as 5, so slot
    // order and value order differ.
    EXPECT_EQ(3, constant->m_IndexArray[0]) << "after the root position's three values";
    EXPECT_EQ(4, constant->m_IndexArray[2]);
    EXPECT_EQ(5, constant->m_IndexArray[1]) << "MotionT.y never changes: the constant part";
    // One binding for the root position as a whole and one for each of the three motion values.
    EXPECT_EQ(4u, clip->m_ClipBindingConstant.genericBindings.size());
}
