/*
 * Checks recording and seeking of animator frames at two levels. The first tests drive an
 * AvatarPlayback directly with empty memories, so that only slot indices, time stamps and the
 * cursor matter. The later ones run Animators in a scene and look at what their evaluation left in
 * m_AvatarPlayback. Frame times build on one another: each record is timed from the cursor frame,
 * so the order of records, seeks and clears decides the expected numbers.
 */
#include <gtest/gtest.h>

#include "Runtime/Animation/AnimatorSceneTestFixture.h"
#include "Runtime/Animation/Avatars/AvatarPlayback.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Animation/Blobs/ControllerMemory.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
// Compared as a prefix, so text that follows it in the logged message does not matter.
const char* const kNoStorage = "Could not record Animator. Frame allocation has failed.";

// A controller memory of one state machine whose graph needs no reset.
struct OneMachineMemory
{
    OneMachineMemory()
    {
        // The pointers lead to siblings inside this object, so it has to outlive each use of
        // memory.
        slot.Set(&machine);
        memory.m_StateMachineCount = 1;
        memory.m_StateMachineMemory.Set(&slot);
    }
    StateMachineMemory machine;
    OffsetPtr<StateMachineMemory> slot;
    ControllerMemory memory;
};

TEST(AvatarPlayback, ARingOfThreeOverwritesItsOldestFrame)
{
    AvatarPlayback playback(kMemAnimation);
    playback.SetFrameCount(3);
    EXPECT_EQ(3u, playback.GetFrameSlotCount());
    AvatarMemory avatar;
    // The first frame ignores its step and lies at 0, so three steps of 0.1 give the times 0, 0.1
    // and 0.2.
    for (int i = 0; i < 3; ++i)
        playback.RecordFrame(avatar, nullptr, 0.1f);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(0.1f * float(i), playback.GetFrameTime(i), 1e-6f);
    EXPECT_EQ(0, playback.GetStartIndex());
    EXPECT_EQ(2, playback.GetEndIndex());

    // The slot after 2 is (2 + 1) % 3 = 0, which held the oldest frame, so the start moves on to
    // 1. The new time is 0.2 + 0.1 = 0.3.
    playback.RecordFrame(avatar, nullptr, 0.1f);
    EXPECT_EQ(1, playback.GetStartIndex());
    EXPECT_EQ(0, playback.GetEndIndex());
    EXPECT_NEAR(0.3f, playback.GetFrameTime(0), 1e-6f);   // the frame at time 0 is gone
    EXPECT_NEAR(0.3f, playback.EndTime(), 1e-6f);
}

TEST(AvatarPlayback, SeekingPicksTheLastFrameNotLaterThanTheTime)
{
    AvatarPlayback playback(kMemAnimation);
    playback.SetFrameCount(0);
    AvatarMemory avatar;
    OneMachineMemory controller;
    for (int i = 0; i < 3; ++i)
        playback.RecordFrame(avatar, &controller.memory, 0.1f);
    // One time between two frames, one before the first and one after the last.
    const struct
    {
        float time;
        float chosen;
    } cases[] = { { 0.15f, 0.1f }, { -1.0f, 0.0f }, { 5.0f, 0.2f } };
    for (const auto& c : cases)
    {
        AvatarMemory* avatarCopy = nullptr;
        ControllerMemory* controllerCopy = nullptr;
        // A seek moves the cursor, so each case starts from where the one before left it and must
        // not depend on that.
        EXPECT_NEAR(c.chosen, playback.SeekFrame(c.time, avatarCopy, controllerCopy), 1e-6f) << c.time;
        EXPECT_NEAR(c.chosen, playback.CursorTime(), 1e-6f);
        ASSERT_NE(nullptr, avatarCopy);
        ASSERT_NE(nullptr, controllerCopy);
        // The recorded machine asks for no reset, so the flag on the copy comes from the seek.
        EXPECT_TRUE(controllerCopy->m_StateMachineMemory[0]->m_ResetPlayableGraph);
    }
}

TEST(AvatarPlayback, WithoutStorageEveryRecordWarnsAndNothingIsKept)
{
    // SetFrameCount is not called, so the capacity keeps its initial -1.
    AvatarPlayback playback(kMemAnimation);
    EXPECT_EQ(-1.0f, playback.CursorTime());
    EXPECT_EQ(-1.0f, playback.EndTime());
    AvatarMemory* avatarCopy = nullptr;
    ControllerMemory* controllerCopy = nullptr;
    EXPECT_EQ(0.0f, playback.SeekFrame(1.0f, avatarCopy, controllerCopy));
    EXPECT_EQ(nullptr, avatarCopy);

    LogRecorder log;
    AvatarMemory avatar;
    playback.RecordFrame(avatar, nullptr, 0.1f);
    playback.RecordFrame(avatar, nullptr, 0.1f);
    EXPECT_EQ(2u, log.WithPrefix(kNoStorage).size());
    EXPECT_EQ(-1, playback.GetStartIndex());
}

TEST(AvatarPlayback, ClearingForgetsTheCursorAndARingRecordsAgain)
{
    AvatarPlayback playback(kMemAnimation);
    playback.SetFrameCount(2);
    AvatarMemory avatar;
    playback.RecordFrame(avatar, nullptr, 0.5f);
    playback.Clear();
    EXPECT_EQ(-1.0f, playback.CursorTime());
    // Timing restarts at 0 after the clear, so these two records lie at 0 and 0.5 and fill both
    // slots.
    playback.RecordFrame(avatar, nullptr, 0.5f);
    playback.RecordFrame(avatar, nullptr, 0.5f);
    EXPECT_NEAR(0.5f, playback.CursorTime(), 1e-6f);
    EXPECT_TRUE(playback.HasFrameData(1));
}

using AnimatorRecorderTest = AnimatorSceneTest;

TEST_F(AnimatorRecorderTest, ARecordingAnimatorKeepsAFramePerEvaluationAndOthersNone)
{
    AnimatorController* controller = Compile(kIdleWalkController);
    Animator* quiet = MakeHero(controller);
    Animator* recording = MakeHero(controller, [](Animator& animator) {
        animator.m_RecorderMode = kAnimatorRecorderRecord;
        animator.m_RecorderSpeed = 2.0f;
        animator.m_AvatarPlayback.SetFrameCount(0);
    });
    EXPECT_EQ(kAnimatorRecorderOffline, quiet->m_RecorderMode);
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_EQ(-1.0f, quiet->m_AvatarPlayback.CursorTime());
    EXPECT_EQ(1, recording->m_AvatarPlayback.GetEndIndex());
    // The second frame lies speed × the frame's delta after the first, at 0.
    const float delta = float(recording->GetGraph().Get()->GetLastDeltaTime());
    // With a zero delta both sides of the next comparison would be 0 and it would prove nothing.
    EXPECT_GT(delta, 0.0f);
    EXPECT_NEAR(2.0f * delta, recording->m_AvatarPlayback.EndTime(), 1e-6f);
}

TEST_F(AnimatorRecorderTest, ARecordedFrameHoldsTheRootPoseOfItsFrame)
{
    // A generic animator without root motion still records where its object stood.
    Animator* recording = MakeHero(Compile(kIdleWalkController), [](Animator& animator) {
        animator.m_RecorderMode = kAnimatorRecorderRecord;
        animator.m_RecorderSpeed = 1.0f;
        animator.m_AvatarPlayback.SetFrameCount(0);
    });
    Frame(0.25f);
    // The move falls between the two evaluations, so only the second frame can hold the new
    // position.
    recording->GetGameObject().QueryTransform()->SetPosition(Vector3f(3.0f, 0.0f, -2.0f));
    Frame(0.25f);
    AvatarMemory* avatar = nullptr;
    ControllerMemory* controller = nullptr;
    recording->m_AvatarPlayback.SeekFrame(recording->m_AvatarPlayback.EndTime(), avatar, controller);
    ASSERT_NE(nullptr, avatar);
    EXPECT_EQ(3.0f, avatar->m_AvatarX.t[0]);
    EXPECT_EQ(-2.0f, avatar->m_AvatarX.t[2]);
}
}
