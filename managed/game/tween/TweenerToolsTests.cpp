/*
 * Covers the parts of the tweening code around the launch: single approach steps, path helpers,
 * counting, stopping, pausing, physics-driven moves and tables with callback targets. Approach
 * calls change the object inside the call and must be repeated every frame, while launched tweens
 * advance only as frames are stepped. The timings are chosen in frames of 1/60 s, so a changed
 * duration or delay usually needs a changed frame count as well.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "managed/game/tween/TweenTestFixture.h"

namespace
{
using namespace GameTween;
using TweenTestScripts::Listener;
using TweenTestScripts::Received;
using VorelEngine::GameObject;
using VorelEngine::Vector3;

typedef std::vector<std::string> Lines;

// One smoothing step of a frame of 1/60 s from zero velocity.
float SmoothStep(float start, float goal, float time)
{
    // For a time of 0.05 this gives 40, and x is then 40 / 60, about 0.667.
    const float omega = 2.0f / time;
    const float x = omega * static_cast<float>(GameTesting::kFrameSeconds);
    // A rational approximation of exp(-x). For x = 0.667 it gives about 0.513.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    // With no starting velocity the remaining distance shrinks by the factor (1 + x) * e. Going
    // from 0 to 10 in 0.05 s that factor is about 0.855, so one step reaches about 1.45.
    return goal + (start - goal) * (1.0f + x) * e;
}

class TweenToolsTest : public TweenTest
{
protected:
    // Copies a braced list into a new managed array of the same length, keeping the order of the
    // points.
    static OrvaneArrayOf<Vector3>* Points(std::initializer_list<Vector3> points)
    {
        OrvaneArrayOf<Vector3>* array = OrvaneNewArrayOf<Vector3>(static_cast<int64_t>(points.size()));
        int64_t index = 0;
        for (Vector3 point : points)
            array->Elements()[index++] = point;
        return array;
    }
};

TEST_F(TweenToolsTest, ApproachStepsSmoothOverTheirStepTime)
{
    // A duration of 1 and no duration at all must both smooth over 0.05 s, so the two rows expect
    // the same position.
    const struct
    {
        const char* name;
        bool withDuration;
        float time;
    } cases[] = { { "duration 1", true, 0.05f }, { "no duration", false, 0.05f } };
    for (const auto& c : cases)
    {
        GameObject* cube = MakeObject("Cube");
        Frame();
        TweenArgs* table = c.withDuration ? BuildTweenArgs(Lit(PositionKey), Vector3 { 10, 0, 0 }, Lit(DurationKey), 1.0f)
                                          : BuildTweenArgs(Lit(PositionKey), Vector3 { 10, 0, 0 });
        Tweener::ApproachPosition(cube, table);
        // The position is read straight after the call, with no frame between, because an approach
        // moves the object itself.
        EXPECT_NEAR(Position(cube).x, SmoothStep(0, 10, c.time), 1e-4f) << c.name;
        EXPECT_LT(Position(cube).x, 10.0f) << c.name;
    }
    GameObject* looker = MakeObject("Looker");
    Frame();
    // A target on the x axis lies at a yaw of 90 degrees. For the same duration of 1 looking uses
    // a far shorter time, 0.0075 s, so a single step already turns about 76 degrees.
    Tweener::ApproachLook(looker, BuildTweenArgs(Lit(LookTargetKey), Vector3 { 1, 0, 0 }, Lit(DurationKey), 1.0f));
    EXPECT_NEAR(looker->get_transform()->get_eulerAngles().y, SmoothStep(0, 90, 0.0075f), 1e-3f);
}

TEST_F(TweenToolsTest, ApproachingAnAngleNeverOvershootsAndTurnsTheShorterWay)
{
    GameObject* cube = MakeObject("Cube");
    cube->get_transform()->set_eulerAngles({ 0, 350, 0 });
    Frame();
    Tweener::ApproachRotation(cube, BuildTweenArgs(Lit(RotationKey), Vector3 { 0, 10, 0 }));
    const float y = cube->get_transform()->get_eulerAngles().y;
    // The short way from 350 to 10 crosses 360, where the reading wraps to 0, so a correct step
    // lies above 350 or below 10. Turning the long way would give a value in between.
    EXPECT_TRUE(y > 350.0f || y < 10.0f) << y;
    for (int frame = 0; frame < 60; ++frame)
    {
        Frame();
        // Each call makes one step only, so the loop repeats it. The bound is checked every time,
        // because an overshoot that later settled would not show at the end.
        Tweener::ApproachScale(cube, BuildTweenArgs(Lit(ScaleKey), Vector3 { 2, 2, 2 }));
        EXPECT_LE(cube->get_transform()->get_localScale().x, 2.0f);
    }
    EXPECT_NEAR(cube->get_transform()->get_localScale().x, 2.0f, 1e-3f);
}

TEST_F(TweenToolsTest, PathsPrepareControlPointsMeasureAndDraw)
{
    OrvaneArrayOf<Vector3>* line = Points({ { 0, 0, 0 }, { 1, 0, 0 }, { 2, 0, 0 } });
    // An open path gets one extra point at each end, mirrored from its neighbour: 0 - (1 - 0) = -1
    // in front and 2 + (2 - 1) = 3 behind.
    OrvaneArrayOf<Vector3>* control = Tweener::PathControlPoints(line);
    ASSERT_EQ(control->Length(), 5);
    EXPECT_EQ(control->Elements()[0], (Vector3 { -1, 0, 0 }));
    EXPECT_EQ(control->Elements()[4], (Vector3 { 3, 0, 0 }));
    EXPECT_EQ(Tweener::EvaluatePath(line, 0.5f), (Vector3 { 1, 0, 0 }));
    EXPECT_EQ(Tweener::EvaluatePath(line, 1.0f), (Vector3 { 2, 0, 0 }));
    // The measured length is that of the given points alone, without the stretches out to the
    // added ones.
    EXPECT_NEAR(Tweener::MeasurePath(line), 2.0f, 1e-4f);

    // First and last points are equal, so the path counts as closed. The front control point is
    // then the last but one, (1, 1, 0), and the rear one is the second, (1, 0, 0), so the curve
    // joins itself smoothly.
    OrvaneArrayOf<Vector3>* loop = Points({ { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 0, 0 } });
    OrvaneArrayOf<Vector3>* closed = Tweener::PathControlPoints(loop);
    EXPECT_EQ(closed->Elements()[0], (Vector3 { 1, 1, 0 }));
    EXPECT_EQ(closed->Elements()[5], (Vector3 { 1, 0, 0 }));

    Tweener::DrawCurve(line);
    EXPECT_EQ(GizmoLines(), 60u);
    // The line count keeps adding up over the calls: three points joined by two straight lines
    // raise it from 60 to 62, and the empty curve and the unsupported mode leave it there.
    Tweener::DrawPolyline(line);
    EXPECT_EQ(GizmoLines(), 62u);
    Tweener::DrawCurve(OrvaneNewArrayOf<Vector3>(0));
    ConsoleCapture console;
    Tweener::DrawPolylineUnsupported(line);
    EXPECT_EQ(GizmoLines(), 62u);
    EXPECT_TRUE(Logged(console, PolylineModeMessage));
    // Drawing an empty path is accepted quietly, but measuring one raises.
    EXPECT_NE(DescribeRaised([&] { Tweener::MeasurePath(OrvaneNewArrayOf<Vector3>(0)); }), "");
}

TEST_F(TweenToolsTest, StopAllEmptiesTheRegistryAndRemovesEveryTween)
{
    GameObject* a = MakeObject("A");
    GameObject* b = MakeObject("B");
    Tweener::MoveTo(a, Vector3 { 1, 0, 0 }, 1.0f);
    Tweener::ScaleTo(a, Vector3 { 2, 2, 2 }, 1.0f);
    Tweener::RotateTo(b, Vector3 { 0, 90, 0 }, 1.0f);
    Frame();
    // The registry is empty as soon as the call returns. The components are counted only after a
    // further frame.
    Tweener::StopAll();
    EXPECT_EQ(Tweener::Count(), 0);
    Frame();
    EXPECT_EQ(a->GetComponents<Tweener>()->Length(), 0);
    EXPECT_EQ(b->GetComponents<Tweener>()->Length(), 0);
}

TEST_F(TweenToolsTest, CountingAndStoppingByKindOrName)
{
    GameObject* cube = MakeObject("Cube");
    Tweener::MoveTo(cube, BuildTweenArgs(Lit(XKey), 1.0f, Lit(NameKey), Text("Slide")));
    Tweener::MoveBy(cube, BuildTweenArgs(Lit(YKey), 1.0f));
    Tweener::ScaleTo(cube, Vector3 { 2, 2, 2 }, 1.0f);
    OrvaneString* moveWord = Lit(MoveKind);
    OrvaneString* shouted = System::String_ToUpperInvariant(moveWord);
    // The word matches the kind in any letter case. Joined with the method word it narrows to the
    // one MoveTo and leaves out the MoveBy.
    EXPECT_EQ(Tweener::Count(moveWord), 2);
    EXPECT_EQ(Tweener::Count(shouted), 2);
    EXPECT_EQ(Tweener::Count(System::String_Concat(moveWord, Lit(ToKey))), 1);
    EXPECT_EQ(Tweener::Count(Text("")), 3);
    EXPECT_EQ(Tweener::Count(cube, moveWord), 2);

    // The wrong letter case stops nothing. The exact name then removes only the named move, and
    // stopping by the scale word leaves the unnamed MoveBy.
    Tweener::StopByName(Text("slide"));
    EXPECT_EQ(Tweener::Count(), 3) << "names compare with their letter case";
    Tweener::StopByName(Text("Slide"));
    EXPECT_EQ(Tweener::Count(), 2);
    Tweener::Stop(cube, Lit(ScaleKey));
    EXPECT_EQ(Tweener::Count(), 1);
}

TEST_F(TweenToolsTest, APausedDelayWaitsOnlyWhatIsLeftAfterResuming)
{
    GameObject* cube = MakeObject("Cube");
    Tweener::MoveTo(cube, BuildTweenArgs(Lit(XKey), 1.0f, Lit(DelayKey), 0.5f, Lit(DurationKey), 0.1f));
    Frames(15);
    Tweener* tween = TweenOn(cube);
    // The rest is worked out before pausing, since the pause overwrites the delay. Fifteen frames
    // use about 0.25 s of the 0.5 s.
    const float left = 0.5f - (Time() - tween->delayStartTime);
    Tweener::Pause(cube);
    // The second pause must not subtract the waited time again, or the tween would start too
    // early.
    Tweener::Pause(cube);
    EXPECT_NEAR(tween->delay, left, 1e-5f) << "the waited time is subtracted once";
    EXPECT_EQ(Tweener::Count(), 1) << "a paused tween stays registered";
    // A full second passes while paused, longer than the whole delay, and the object must not
    // move.
    Frames(60);
    EXPECT_EQ(Position(cube).x, 0.0f);
    Tweener::Resume(cube);
    // Twelve frames are 0.2 s, less than the 0.25 s still owed. The twenty after them cover the
    // rest of the delay and the 0.1 s move.
    Frames(12);
    EXPECT_FALSE(tween->running) << "still waiting for the rest of the delay";
    EXPECT_EQ(Position(cube).x, 0.0f);
    Frames(20);
    EXPECT_EQ(Position(cube).x, 1.0f);
}

TEST_F(TweenToolsTest, PauseAllPausesEachTweenOnce)
{
    GameObject* cube = MakeObject("Cube");
    Tweener::MoveTo(cube, BuildTweenArgs(Lit(XKey), 1.0f, Lit(DelayKey), 1.0f));
    // Two tweens share one object, so pausing the object once per tween would subtract the waited
    // time twice. They start together with equal delays, so a single expected value of about 0.5 s
    // fits both.
    Tweener::ScaleTo(cube, BuildTweenArgs(Lit(XKey), 2.0f, Lit(DelayKey), 1.0f));
    Frames(30);
    const float left = 1.0f - (Time() - TweenOn(cube)->delayStartTime);
    Tweener::PauseAll();
    OrvaneArrayOf<Tweener*>* tweens = cube->GetComponents<Tweener>();
    for (int64_t index = 0; index < tweens->Length(); ++index)
        EXPECT_NEAR(tweens->Elements()[index]->delay, left, 1e-5f) << index;
}

TEST_F(TweenToolsTest, ATweenOnARigidBodyStepsInTheFixedUpdateAndMovesTheBody)
{
    // The physics manager has to exist before the body is added, and it stays in its slot until
    // the test ends.
    ScopedManager<PhysicsManager, kPhysicsManagerSlot> physics;
    GameObject* ball = MakeObject("Ball");
    // Added natively: another test of this binary registers a stand-in class under the body's name.
    auto* native = static_cast<::GameObject*>(ball->m_CachedPtr);
    ASSERT_NE(AddComponentByType(*native, &::Rigidbody::s_TypeRecord, nullptr, nullptr), nullptr);
    // The body is already on the object at launch, which is what makes the tween run from the
    // physics step.
    Tweener::MoveTo(ball, Vector3 { 1, 0, 0 }, 0.2f);
    Frames(2);
    Tweener* tween = TweenOn(ball);
    EXPECT_TRUE(tween->physicsDriven);
    EXPECT_GT(tween->progress, 0.0f) << "stepped in the fixed update";
    EXPECT_EQ(Position(ball).x, 0.0f) << "the move goes to the body, not the transform";
}

TEST_F(TweenToolsTest, GameStyleValueTablesReachTheirHandlers)
{
    GameObject* director = MakeObject("Director");
    GameObject* target = MakeObject("Target");
    target->AddComponent<Listener>();
    // Callback targets are stored under the callback key joined with the target key. The director
    // has no listener, so anything received must have gone to the target.
    TweenArgs* table = BuildTweenArgs(Lit(FromKey), int32_t { 0 }, Lit(ToKey), int32_t { 1 }, Lit(DurationKey), 0.1f, Lit(DelayKey), 0.05f,
        Lit(EasingKeyAlias), Text("InOutSine"), Lit(UpdateCallbackKey), Text("Stepped"),
        System::String_Concat(Lit(UpdateCallbackKey), Lit(TargetKey)), target, Lit(CompleteCallbackKey), Text("Ended"),
        System::String_Concat(Lit(CompleteCallbackKey), Lit(TargetKey)), target);
    ASSERT_EQ(table->get_Count(), 9);
    ConsoleCapture console;
    Tweener::TweenValue(director, table);
    Frames(20);
    ASSERT_GE(Received().size(), 3u);
    // There is no start callback in this table, so the first entry is the step on the start value.
    // The step on the exact end comes just before the complete callback.
    EXPECT_EQ(Received().front(), "Stepped 0");
    EXPECT_EQ(Received()[Received().size() - 2], "Stepped 1");
    EXPECT_EQ(Received().back(), "Ended");
    EXPECT_FALSE(Logged(console, EasingParseMessage)) << "curve names are read ignoring case";

    // Without this, the last entry could be left over from the first run. The second table has no
    // complete callback, so its final entry is the end step itself.
    Received().clear();
    Tweener::TweenValue(director, BuildTweenArgs(Lit(FromKey), 0.0f, Lit(ToKey), 1.0f, Lit(DurationKey), 0.05f, Lit(EasingKeyAlias), Text("inoutsine"),
        Lit(UpdateCallbackKey), Text("Stepped"), System::String_Concat(Lit(UpdateCallbackKey), Lit(TargetKey)), target));
    Frames(6);
    EXPECT_EQ(Received().back(), "Stepped 1");
}

TEST_F(TweenToolsTest, StaggeredScalesPlayOneAfterAnother)
{
    GameObject* first = MakeObject("First");
    GameObject* second = MakeObject("Second");
    int32_t order = 0;
    for (GameObject* item : { first, second })
    {
        // The delays are 0 and 0.25 s against a duration of 0.2 s, so the second scale starts only
        // after the first has finished.
        Tweener::ScaleTo(item, BuildTweenArgs(Lit(ScaleKey), Vector3 { 2, 2, 2 }, Lit(DurationKey), 0.2f, Lit(DelayKey), 0.25f * static_cast<float>(order),
            Lit(EasingKey), Text("Linear")));
        ++order;
    }
    // Fourteen frames are about 0.23 s, between the end of the first scale at 0.2 s and the start
    // of the second at 0.25 s.
    Frames(14);
    EXPECT_EQ(first->get_transform()->get_localScale().x, 2.0f);
    EXPECT_EQ(second->get_transform()->get_localScale().x, 1.0f);
    // 34 frames are about 0.57 s, past the second scale's end at 0.45 s.
    Frames(20);
    EXPECT_EQ(second->get_transform()->get_localScale().x, 2.0f);
}
}
