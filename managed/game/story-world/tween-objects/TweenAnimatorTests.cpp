/*
 * Drives an openable chest through its animator, frame by frame, and checks what comes out:
 * requested and applied state, hinge rotation, scale bounces and the list of sounds heard. A
 * request is made between frames and has its effect at the following Step, so most checks come in
 * pairs, one before the step and one after. Times are measured from the request, and the
 * tolerances are counted in frames. The later tests take away the collider helper or the hinge
 * name to show which effects fail then and which state changes still go through.
 */
#include "Runtime/Testing/ConsoleCapture.h"
#include "managed/game/story-world/tween-objects/OpenableObjectTest.h"

namespace
{
using VorelEngine::GameObject;
// Bounces can be seen only at frame ends, so time checks allow whole or half frames: 1.5 frames is
// 0.025 s and 3.5 frames about 0.058 s.
constexpr float kFrame = 1.0f / 60.0f;

// Adds two means to the shared fixture: calling a handler so that a raised exception ends up in
// the log, and timing when a bounce begins.
class TweenAnimatorTest : public OpenableObjectTest
{
protected:
    // A handler invoked by name, as the engine does, which logs what it raises.
    void Send(const char* handler) { chest->SendMessage(OrvaneNewString(handler), nullptr, VorelEngine::SendMessageOptions_RequireReceiver); }
    // Steps until the chest's scale leaves its rest; the time since then, or -1 within a second.
    float FirstAway(float since)
    {
        // Sixty frames make the one second of the limit. The step comes before the test, so a
        // bounce already under way is reported after one frame and not at zero.
        for (int frame = 0; frame < 60; ++frame)
        {
            Step();
            if (!AtRest())
                return Time() - since;
        }
        // A negative time fails the callers' lower bounds, so a bounce that never starts cannot
        // pass as an early one.
        return -1.0f;
    }
};

TEST_F(TweenAnimatorTest, OpeningAndClosingTurnTheHingeBounceAndSound)
{
    MakeChest();
    Activate();
    Step();
    EXPECT_EQ(animator->hinge, hinge);
    EXPECT_EQ(helper->restScale, (VorelEngine::Vector3 { 1, 1, 1 }));

    animator->EventHandler3();
    EXPECT_EQ(animator->state, 0);
    EXPECT_FALSE(animator->busy) << "the request only asks";
    // Taken before the step that starts the opening, so the measured bounce time includes the
    // frame of waiting.
    const float opened = Time();
    Step();
    EXPECT_TRUE(animator->busy);
    EXPECT_EQ(animator->appliedState, 0);
    EXPECT_EQ(heard, std::vector<int>({ 2 })) << "the open sound at once";
    // Requests while busy are dropped.
    animator->EventHandler7();
    // The lock request is dropped for the same reason as the close: the hinge tween is running.
    // Toggle goes through the collider helper, which tests busy itself.
    animator->EventHandler11();
    helper->Toggle();
    EXPECT_EQ(animator->state, 0);
    EXPECT_EQ(animator->lockState, 1);

    // Watching the bounce also runs the frames in which the hinge tween ends, which is why busy,
    // progress and angle can be checked right after it.
    const Rattle bounce = WatchRattle(opened);
    EXPECT_NEAR(bounce.lastAway, 12.0f / 9.0f, 1.5f * kFrame) << "the opening bounce lasts 1.333 s";
    EXPECT_NEAR(bounce.widest, 0.3f, 0.05f) << "sampled by frames";
    EXPECT_FALSE(animator->busy);
    EXPECT_EQ(animator->progress, 1.0f);
    EXPECT_EQ(animator->angle, -120.0f);
    EXPECT_TRUE(Turned(hinge, -120.0f)) << "about its local x";
    // Sound 6 joins the opening sound 2 at some point while the chest opens; the list is kept from
    // the start, so the order is checked too.
    EXPECT_EQ(heard, std::vector<int>({ 2, 6 }));

    heard.clear();
    animator->EventHandler7();
    const float closing = Time();
    const float firstAway = FirstAway(closing);
    // After the close time and 0.05 s, counted from the request: the close begins at the next
    // frame, its tween a frame later, and its first step is still the rest scale.
    EXPECT_GT(firstAway, 0.55f) << "the closing bounce starts after the close time and 0.05 s";
    // The upper bound is 0.55 + 3.5 / 60, about 0.608 s. Together with the lower bound it pins the
    // start of the bounce to a window of less than four frames.
    EXPECT_LE(firstAway, 0.55f + 3.5f * kFrame);
    const Rattle closeBounce = WatchRattle(closing);
    EXPECT_NEAR(closeBounce.widest, 0.15f, 0.02f);
    EXPECT_EQ(animator->state, 1);
    EXPECT_FALSE(animator->busy);
    EXPECT_EQ(animator->progress, 0.0f);
    EXPECT_TRUE(Turned(hinge, 0.0f));
    EXPECT_EQ(heard, std::vector<int>({ 1 })) << "the close sound after its delay";
}

// A refused opening has to leave no trace in the states: the request is taken back, no hinge tween
// starts, and just the rattle and the locked sound remain.
TEST_F(TweenAnimatorTest, ALockedChestRattlesAndSoundsInsteadOfOpening)
{
    MakeChest();
    Activate();
    Step();
    animator->EventHandler11();
    EXPECT_EQ(animator->lockState, 0);
    // Running the lock's own rattle to its end keeps it out of the measurements of the refusal
    // below, whose rattle is wider (0.15 against 0.06).
    const Rattle locking = WatchRattle(Time());
    EXPECT_NEAR(locking.widest, 0.06f, 0.01f);
    EXPECT_EQ(heard, std::vector<int>({ 4 })) << "the lock sound at the next frame";

    heard.clear();
    animator->EventHandler3();
    const float asked = Time();
    // Busy is collected over each of the first frames because a tween that started and was
    // cancelled at once would no longer show in a check at the end.
    bool everBusy = false;
    for (int frame = 0; frame < 3; ++frame)
    {
        Step();
        everBusy = everBusy || animator->busy;
    }
    EXPECT_EQ(animator->state, 1);
    EXPECT_EQ(animator->appliedState, 1);
    // Measured from the moment of asking, three frames ago, so the 1.05 s cover the whole refusal
    // and not just what is left of it.
    const Rattle refusal = WatchRattle(asked);
    EXPECT_FALSE(everBusy || animator->busy);
    EXPECT_NEAR(refusal.lastAway, 1.05f, 1.5f * kFrame);
    EXPECT_NEAR(refusal.widest, 0.15f, 0.02f);
    EXPECT_TRUE(Turned(hinge, 0.0f));
    EXPECT_EQ(heard, std::vector<int>({ 3 }));

    // Locked again: a rattle, no sound; unlocked: the unlock sound.
    heard.clear();
    // The lock value does not change here, so the per-frame lock check finds nothing new and plays
    // no sound; the rattle comes from the request itself.
    animator->EventHandler11();
    EXPECT_GT(WatchRattle(Time()).widest, 0.0f);
    EXPECT_TRUE(heard.empty());
    animator->EventHandler12();
    Step(2);
    EXPECT_EQ(heard, std::vector<int>({ 5 }));
    EXPECT_EQ(animator->EventHandler17(), false);
}

// Lock values reach an open chest by one way only, the close request. The test tries the direct
// ways first, then closes with a lock value, and ends with a close that leaves the lock alone.
TEST_F(TweenAnimatorTest, AnOpenChestIgnoresLockRequestsAndClosingWithLockZeroLocksFirst)
{
    MakeChest();
    Activate();
    animator->EventHandler3();
    // Used for its frames and not its result: it lets the opening and its bounce finish, so that
    // the chest is idle and at rest.
    WatchRattle(Time());
    ASSERT_TRUE(animator->EventHandler13()) << "open and idle";
    heard.clear();
    animator->EventHandler11();
    // Called directly to pass by the test for a closed chest that the handler makes; the value is
    // refused all the same, but the rattle still comes.
    animator->SetLock(0);
    EXPECT_EQ(animator->lockState, 1) << "only a closed chest takes a lock";
    animator->EventHandler12();
    EXPECT_GT(WatchRattle(Time()).lastAway, 0.0f) << "SetLock itself still rattles";

    // EventHandler11 and 12 alone do nothing at all on an open chest.
    animator->EventHandler11();
    animator->EventHandler12();
    // A negative lastAway means that the scale did not leave its rest at all.
    EXPECT_LT(WatchRattle(Time()).lastAway, 0.0f);

    heard.clear();
    animator->EventHandler9(0);
    EXPECT_EQ(animator->lockState, 0) << "taken at once";
    EXPECT_EQ(animator->state, 1);
    Step();
    EXPECT_EQ(animator->appliedLock, 0);
    EXPECT_TRUE(animator->busy);
    // The same sound twice in one frame has two sources, so a change to either the lock check or
    // the locked close shows up as a missing or extra 4.
    EXPECT_EQ(heard, std::vector<int>({ 4, 4 })) << "the lock check's, then the locked close's";
    // With the step above this makes 21 frames, or 0.35 s, enough for the delayed close sound.
    Step(20);
    EXPECT_EQ(heard, std::vector<int>({ 4, 4, 1 }));
    WatchRattle(Time());

    // A close asking for the lock the chest has does not touch the lock.
    animator->lockState = 1;
    // State and applied state are set in pairs. With just one of a pair changed, the next frame
    // would take the difference for a new request and start an opening or play a lock sound.
    animator->appliedLock = 1;
    animator->state = 0;
    animator->appliedState = 0;
    Step();
    // The lock is already 1, so no lock rattle is mixed in. A scale change later than 0.5 s then
    // has to come from the bounce that waits for the close time.
    animator->RequestClose(1, 0.5f);
    Step();
    EXPECT_GT(WatchRattle(Time()).lastAway, 0.5f) << "only the closing bounce, after the close time";
}

// The rest scale and the sound player are reached through the collider helper, so both fail
// without it. The order of the steps matters: states are stored before the failing calls, and the
// chest stays usable.
TEST_F(TweenAnimatorTest, WithoutItsHelperOnlyTheBouncesAndSoundsFail)
{
    Parts parts;
    parts.colliderHelper = false;
    MakeChest(parts);
    Activate();
    Step();
    ConsoleCapture console;
    // Sent by name because the rattle raises: the message logs the exception, where a direct call
    // would let it out into the test.
    Send("EventHandler11");
    EXPECT_EQ(animator->lockState, 0) << "taken before the rattle fails";
    Step();
    EXPECT_EQ(animator->appliedLock, 0) << "the lock is seen before its sound fails";
    Send("EventHandler12");
    Step();
    EXPECT_TRUE(console.Contains("NullReferenceException"));
    // A direct call will do here, as an open request just changes the state; whatever fails does
    // so within the frame step.
    animator->EventHandler3();
    Step();
    EXPECT_TRUE(animator->busy) << "the chest still opens";
    Step(60);
    EXPECT_FALSE(animator->busy);
    EXPECT_TRUE(Turned(hinge, -120.0f));
}

TEST_F(TweenAnimatorTest, HingesAreFoundByNameAndPosedFromProgressWithinTheirAngles)
{
    MakeChest();
    GameObject* deeper = MakeObject("Inner", hinge);
    // This hinge lies two levels below the first one and its name contains the same text, so the
    // search has two candidates and the order of the walk decides.
    GameObject* second = MakeObject("Second Hinge", deeper);
    Activate();
    EXPECT_EQ(TweenAnimator::FindChildByName(chest->get_transform(), GameText(ObjectHinge)), hinge) << "depth first";
    EXPECT_EQ(TweenAnimator::FindChildByName(chest->get_transform(), OrvaneNewString("Second")), second);
    EXPECT_EQ(TweenAnimator::FindChildByName(chest->get_transform(), OrvaneNewString("hinge")), nullptr) << "case-sensitive";
    EXPECT_EQ(TweenAnimator::FindChildByName(chest->get_transform(), OrvaneNewString("")), chest) << "the search starts with the object";

    const struct
    {
        // Given progress and expected angle. Half way gives 0.5 * -120 = -60; values beyond the
        // ends, such as 1.5 and -1, stop at the end angles, although the progress itself is stored
        // as given.
        float progress;
        float angle;
    } cases[] = { { 0.0f, 0.0f }, { 0.5f, -60.0f }, { 1.0f, -120.0f }, { 1.5f, -120.0f }, { -1.0f, 0.0f } };
    for (const auto& c : cases)
    {
        animator->SetProgress(c.progress);
        EXPECT_EQ(animator->progress, c.progress);
        EXPECT_FLOAT_EQ(animator->angle, c.angle) << c.progress;
        EXPECT_TRUE(Turned(hinge, c.angle)) << c.progress;
    }
    animator->progress = 1.0f;
    // Poses the hinge closed first, so that the open pose expected below can come only from the
    // progress written directly into the field afterwards.
    animator->SetProgress(0.0f);
    animator->progress = 1.0f;
    animator->EventHandler5();
    EXPECT_TRUE(Turned(hinge, -120.0f)) << "posed from the stored progress";

    // A state other than 0 and 1 leaves the chest where it is.
    animator->state = 5;
    // Several frames, to show that an unknown state starts no transition later either. The applied
    // state stays at 1, and setting the state back to 1 leaves nothing to do.
    Step(5);
    EXPECT_FALSE(animator->busy);
    EXPECT_EQ(animator->appliedState, 1);
    animator->state = 1;

    // A given opening time is kept for later openings.
    animator->SetProgress(0.0f);
    animator->EventHandler4(2.0f);
    // 61 frames are about 1.02 s, within the 2 s asked for; the next 61 bring it to about 2.03 s,
    // just past the end.
    Step(61);
    EXPECT_TRUE(animator->busy);
    Step(61);
    EXPECT_FALSE(animator->busy);
    EXPECT_EQ(animator->openTime, 2.0f);
}

// The progress is stored before the missing hinge makes a step raise, and the completion still
// arrives, so the states do not hang. With no hinge to wait for, the closing bounce drops the
// close time from its delay.
TEST_F(TweenAnimatorTest, WithoutAHingeTheStepsFailYetTheStatesRunAndTheCloseRattlesAtOnce)
{
    Parts parts;
    parts.hingeName = nullptr;
    MakeChest(parts);
    Activate();
    ConsoleCapture console;
    animator->EventHandler3();
    Step(80);
    EXPECT_TRUE(console.Contains("NullReferenceException"));
    EXPECT_EQ(animator->progress, 1.0f);
    EXPECT_FALSE(animator->busy);
    // Lets what is left of the opening bounce run out; otherwise FirstAway would report that one.
    WatchRattle(Time());
    animator->EventHandler7();
    const float closing = Time();
    const float firstAway = FirstAway(closing);
    EXPECT_GT(firstAway, 0.05f);
    // The bound is about 0.108 s, far below the 0.55 s that a chest with a hinge needs.
    EXPECT_LE(firstAway, 0.05f + 3.5f * kFrame);

    // An empty name makes the object its own hinge.
    animator->hingeName = OrvaneNewString("");
    // While no hinge is stored the search is repeated, so a name given after set-up is still
    // picked up.
    Step();
    EXPECT_EQ(animator->hinge, chest);
}
}
