/*
 * Checks the five switch components in a small live scene: a test sets slots in StoryGlobals,
 * builds a switch with the helpers, lets set-up run or calls a method, and reads visibility and
 * wait flags back. Slots a test does not set are taken to be 0. ActivationSwitchA sets itself up
 * on Start, so its tests run a frame first; the others are checked straight after Make, which has
 * by then filled the fields and run Awake. Fields stay empty where the slots keep the code from
 * touching them.
 */
#include <gtest/gtest.h>

#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/game/story-world/characters/NavCharacter.h"
#include "managed/game/story-world/movers/MoverSceneTest.h"
#include "managed/game/story-world/movers/RandomMovers.h"
#include "managed/game/story-world/movers/WaypointMover.h"
#include "managed/game/story-world/steps/ActivationSwitches.h"

namespace
{
using VorelEngine::GameObject;
using VorelEngine::Vector3;

// The helpers build objects in the state opposite to the one a switch should bring about, so an
// expectation cannot pass just because nothing ran.
class ActivationSwitchesTest : public GameTesting::MoverSceneTest
{
protected:
    GameObject* Hidden(const char* name)
    {
        GameObject* object = MakeObject(name);
        object->SetActive(false);
        return object;
    }
    // A mover that stands at the origin until its waitForStart is cleared, with one waypoint at x
    // = 10, so a started one can be told by a growing x.
    GameObject* HeldMover(const char* name)
    {
        WaypointMover* mover = Make<WaypointMover>(name, Vector3 {}, [&](WaypointMover* m) {
            m->waitForStart = true;
            m->waypoint1 = MakeAt("Stop", Vector3 { 10, 0, 0 });
            m->speed1 = 1.0f;
        });
        return mover->get_gameObject();
    }
    GameObject* HeldRotator(const char* name)
    {
        SlerpRotatorA* rotator = Make<SlerpRotatorA>(name, Vector3 {}, [&](SlerpRotatorA* r) {
            r->waiting = true;
            r->fromPose = MakePose("From", 0, 0, 0);
            r->toPose = MakePose("To", 0, 90, 0);
            r->step = 0.01f;
        });
        return rotator->get_gameObject();
    }
    // Every field of a first-kind switch: the shows start hidden, the hides shown.
    ActivationSwitchA* MakeSwitchA()
    {
        return Make<ActivationSwitchA>("Switch", Vector3 {}, [&](ActivationSwitchA* s) {
            s->offObjectA = MakeObject("Off A");
            s->onObject = Hidden("On");
            s->rotatorA = HeldRotator("Rotator A");
            s->rotatorB = HeldRotator("Rotator B");
            s->offObjectB = MakeObject("Off B");
            s->moverHide = MakeObject("Mover hide");
            s->mover = HeldMover("Mover");
            s->slot60Show = Hidden("60");
            s->slot47Show = Hidden("47");
            s->slot61Show = Hidden("61");
            s->slot48Show = Hidden("48");
            s->slot62Show = Hidden("62");
            s->slot77Hide = MakeObject("77");
            s->swapHideA = MakeObject("Swap hide A");
            s->swapMover = HeldMover("Swap mover");
            s->swapHideB = MakeObject("Swap hide B");
            s->swapShow = Hidden("Swap show");
        });
    }
    static bool Shown(GameObject* object) { return object->get_activeSelf(); }
    static bool Held(GameObject* mover) { return mover->GetComponent<WaypointMover>()->waitForStart; }
    static bool Waiting(GameObject* rotator) { return rotator->GetComponent<SlerpRotatorA>()->waiting; }
};

TEST_F(ActivationSwitchesTest, SwitchAShowsByItsSlotsUntilSlot74Is3AndHidesTheSlot77ObjectEitherWay)
{
    for (int32_t slot : { 47, 61, 60, 48, 62 })
        StoryGlobals::Slot(slot) = 3;
    StoryGlobals::Slot(74) = 3;
    ActivationSwitchA* step = MakeSwitchA();
    Frame();
    for (GameObject* object : { step->slot47Show, step->slot61Show, step->slot60Show, step->slot48Show, step->slot62Show })
        EXPECT_FALSE(Shown(object));
    EXPECT_FALSE(Shown(step->slot77Hide));
    EXPECT_TRUE(Shown(step->swapMover)) << "slot 75 is 0";
    EXPECT_TRUE(Held(step->mover)) << "slot 73 is 0";
    EXPECT_TRUE(Shown(step->offObjectA)) << "slot 69 is 0";

    StoryGlobals::Slot(74) = 0;
    StoryGlobals::Slot(61) = 1;
    // Shown again by hand, since ApplyProgress can hide this object but not bring it back; slot 77
    // at 1 must then leave it alone.
    step->slot77Hide->SetActive(true);
    StoryGlobals::Slot(77) = 1;
    step->ApplyProgress();
    EXPECT_TRUE(Shown(step->slot47Show));
    EXPECT_FALSE(Shown(step->slot61Show));
    EXPECT_TRUE(Shown(step->slot60Show));
    EXPECT_TRUE(Shown(step->slot48Show));
    EXPECT_TRUE(Shown(step->slot62Show));
    EXPECT_TRUE(Shown(step->slot77Hide));
}

TEST_F(ActivationSwitchesTest, SwitchASetUpSwapsSwitchesOffAndStartsItsMoverBySlots75And69And73)
{
    // A 2 here and not a 1: the swap asks for any nonzero value, while the other two checks
    // compare with 3 and with 1.
    StoryGlobals::Slot(75) = 2;
    StoryGlobals::Slot(69) = 3;
    StoryGlobals::Slot(73) = 1;
    ActivationSwitchA* step = MakeSwitchA();
    Frame();
    EXPECT_FALSE(Shown(step->swapHideA));
    EXPECT_FALSE(Shown(step->swapMover));
    EXPECT_TRUE(Held(step->swapMover)) << "hidden, its route not started";
    EXPECT_FALSE(Shown(step->swapHideB));
    EXPECT_TRUE(Shown(step->swapShow));
    EXPECT_FALSE(Shown(step->offObjectA));
    EXPECT_FALSE(Shown(step->offObjectB));
    EXPECT_TRUE(Shown(step->onObject));
    EXPECT_FALSE(Waiting(step->rotatorA));
    EXPECT_FALSE(Waiting(step->rotatorB));
    EXPECT_FALSE(Shown(step->moverHide));
    EXPECT_FALSE(Held(step->mover));
    // A cleared flag alone would not prove that the route runs, so the position is checked too,
    // from x = 0 towards the stop at 10.
    Frames(30);
    EXPECT_GT(Position(step->mover).x, 0.4f) << "the released mover moves";
}

TEST_F(ActivationSwitchesTest, SwitchAStartMoverAndSwapForTheDirector)
{
    // Slot 75 stays 0, so set-up leaves the swap objects alone and the changes below come from the
    // call.
    ActivationSwitchA* step = MakeSwitchA();
    Frame();
    step->StartMoverAndSwap();
    EXPECT_FALSE(Shown(step->swapHideA));
    EXPECT_TRUE(Shown(step->swapMover));
    EXPECT_FALSE(Held(step->swapMover));
    EXPECT_FALSE(Shown(step->swapHideB));
    EXPECT_TRUE(Shown(step->swapShow));
}

TEST_F(ActivationSwitchesTest, AMissingObjectEndsTheSetUpThere)
{
    // Slot 75 asks for the swap, but slot77Hide is empty and slot 77 is 0, so the last Hide of
    // ApplyProgress raises before SetUp gets that far. The show fields are empty too, but their
    // slots are not 3.
    StoryGlobals::Slot(75) = 1;
    // The engine sends Start, so the exception ends up on the console and does not reach the test.
    ConsoleCapture console;
    ActivationSwitchA* broken = Make<ActivationSwitchA>("Broken", Vector3 {}, [&](ActivationSwitchA* s) {
        s->swapHideA = MakeObject("Swap hide A");
    });
    Frame();
    EXPECT_TRUE(console.Contains("NullReferenceException")) << "no slot-77 object";
    EXPECT_TRUE(Shown(broken->swapHideA)) << "the swap after it never ran";
}

TEST_F(ActivationSwitchesTest, TheEnableSwitchShowsTheLatestPhaseOfSlots39To42)
{
    struct Case
    {
        int32_t slot39, slot41, slot42;
        bool a, b, c;  // shown afterwards; all three start shown
    };
    // The first row keeps all three objects shown, because no phase holds and nothing is undone.
    // In the last row the second phase shows B and hides C, then the third hides B and shows C
    // again, so that row fails if the two blocks change places.
    const Case cases[] = {
        { 0, 0, 0, true, true, true },
        { 1, 0, 0, false, true, false },
        { 0, 1, 0, false, true, false },
        { 1, 1, 0, false, true, false },
        { 0, 1, 1, false, false, true },
        { 1, 1, 1, false, false, true },
        { 1, 0, 1, false, false, true },
    };
    for (const Case& c : cases)
    {
        StoryGlobals::Slot(39) = c.slot39;
        StoryGlobals::Slot(41) = c.slot41;
        StoryGlobals::Slot(42) = c.slot42;
        ActivationEnableSwitch* step = Make<ActivationEnableSwitch>("Enable", Vector3 {}, [&](ActivationEnableSwitch* s) {
            for (GameObject** field : { &s->slot33Hide, &s->slot33Show, &s->phaseObjectA, &s->phaseObjectB, &s->phaseObjectC,
                     &s->slot100Hide, &s->slot100Show, &s->slot9Hide, &s->slot92Hide })
                *field = MakeObject("Object");
        });
        EXPECT_EQ(Shown(step->phaseObjectA), c.a) << c.slot39 << c.slot41 << c.slot42;
        EXPECT_EQ(Shown(step->phaseObjectB), c.b) << c.slot39 << c.slot41 << c.slot42;
        EXPECT_EQ(Shown(step->phaseObjectC), c.c) << c.slot39 << c.slot41 << c.slot42;
    }
}

TEST_F(ActivationSwitchesTest, TheEnableSwitchRestoresSlots92And9And100And33)
{
    StoryGlobals::Slot(92) = 1;
    // The tally keeps its object from 2 upwards; this 2 and the 1 further down are the values on
    // either side of that limit.
    StoryGlobals::Slot(9) = 2;
    StoryGlobals::Slot(100) = 3;
    StoryGlobals::Slot(33) = 1;
    ActivationEnableSwitch* step = Make<ActivationEnableSwitch>("Enable", Vector3 {}, [&](ActivationEnableSwitch* s) {
        s->slot92Hide = MakeObject("92");
        s->slot9Hide = MakeObject("9");
        s->slot100Hide = MakeObject("100 hide");
        s->slot100Show = Hidden("100 show");
        s->slot33Hide = MakeObject("33 hide");
        s->slot33Show = Hidden("33 show");
        s->phaseObjectA = MakeObject("A");
    });
    EXPECT_TRUE(Shown(step->slot92Hide));
    EXPECT_TRUE(Shown(step->slot9Hide));
    EXPECT_FALSE(Shown(step->slot100Hide));
    EXPECT_TRUE(Shown(step->slot100Show));
    EXPECT_FALSE(Shown(step->slot33Hide));
    EXPECT_TRUE(Shown(step->slot33Show));

    StoryGlobals::Slot(92) = 0;
    StoryGlobals::Slot(9) = 1;
    step->ApplyProgress();
    EXPECT_FALSE(Shown(step->slot92Hide));
    EXPECT_FALSE(Shown(step->slot9Hide));
}

TEST_F(ActivationSwitchesTest, EnableTargetsEnablesBothCharactersOnce)
{
    NavCharacter* characters[2] = {};
    ActivationEnableSwitch* step = Make<ActivationEnableSwitch>("Enable", Vector3 {}, [&](ActivationEnableSwitch* s) {
        // These two are the object fields that set-up uses with the slots at 0; the others can
        // stay empty.
        for (GameObject** field : { &s->slot92Hide, &s->slot9Hide })
            *field = MakeObject("Object");
        GameObject** fields[2] = { &s->characterA, &s->characterB };
        for (int n = 0; n < 2; ++n)
        {
            *fields[n] = MakeObject("Character");
            characters[n] = Add<NavCharacter>(*fields[n]);
            characters[n]->set_enabled(false);
        }
    });
    step->EnableTargets();
    EXPECT_TRUE(step->targetsEnabled);
    EXPECT_TRUE(characters[0]->get_enabled());
    EXPECT_TRUE(characters[1]->get_enabled());
    // Switched off by hand: if the targetsEnabled check were gone, the second call would enable it
    // again.
    characters[0]->set_enabled(false);
    step->EnableTargets();
    EXPECT_FALSE(characters[0]->get_enabled()) << "the second call does nothing";

    ActivationEnableSwitch* lost = Make<ActivationEnableSwitch>("Lost", Vector3 {}, [&](ActivationEnableSwitch* s) {
        for (GameObject** field : { &s->slot92Hide, &s->slot9Hide })
            *field = MakeObject("Object");
        // characterB is left empty. The first Enable succeeds, the second raises, and the flag,
        // which is set after both, stays false so that a later call can try again.
        s->characterA = characters[1]->get_gameObject();
    });
    characters[1]->set_enabled(false);
    // Called directly, so the exception comes back to the test. rfind with position 0 returns 0
    // only if the text starts with the type name, whatever message follows.
    EXPECT_EQ(DescribeRaised([&] { lost->EnableTargets(); }).rfind("System.NullReferenceException", 0), 0u);
    EXPECT_TRUE(characters[1]->get_enabled()) << "the first character was enabled before the failure";
    EXPECT_FALSE(lost->targetsEnabled);
}

TEST_F(ActivationSwitchesTest, SwitchBRestoresSlots58And70AndStartsItsMover)
{
    StoryGlobals::Slot(58) = 3;
    StoryGlobals::Slot(70) = 1;
    // Both restores run within one Awake. The mover is built held and ends up hidden: slot 70
    // gives the state after the route and does not start it.
    ActivationSwitchB* restored = Make<ActivationSwitchB>("Restored", Vector3 {}, [&](ActivationSwitchB* s) {
        s->slot58Hide = MakeObject("58 hide");
        s->slot58Show = Hidden("58 show");
        s->moverHide = MakeObject("Mover hide");
        s->mover = HeldMover("Mover");
        s->slot70Hide = MakeObject("70 hide");
        s->slot70Show = Hidden("70 show");
    });
    EXPECT_FALSE(Shown(restored->slot58Hide));
    EXPECT_TRUE(Shown(restored->slot58Show));
    EXPECT_FALSE(Shown(restored->moverHide));
    EXPECT_FALSE(Shown(restored->mover));
    EXPECT_FALSE(Shown(restored->slot70Hide));
    EXPECT_TRUE(Shown(restored->slot70Show));

    StoryGlobals::Slot(58) = 0;
    StoryGlobals::Slot(70) = 0;
    // slot58Show, slot70Hide and slot70Show stay empty, as neither restore applies with both slots
    // at 0 and StartMover does not use them.
    ActivationSwitchB* fresh = Make<ActivationSwitchB>("Fresh", Vector3 {}, [&](ActivationSwitchB* s) {
        s->slot58Hide = MakeObject("58 hide");
        s->moverHide = MakeObject("Mover hide");
        s->mover = HeldMover("Mover");
    });
    EXPECT_TRUE(Shown(fresh->slot58Hide));
    EXPECT_TRUE(Shown(fresh->mover));
    fresh->StartMover();
    EXPECT_FALSE(Shown(fresh->moverHide));
    EXPECT_FALSE(Held(fresh->mover));
}

TEST_F(ActivationSwitchesTest, SwitchCFollowsSlot102BothWays)
{
    ActivationSwitchC* step = Make<ActivationSwitchC>("C", Vector3 {}, [&](ActivationSwitchC* s) {
        s->beforeObject = MakeObject("Before");
        s->afterObject = MakeObject("After");
    });
    EXPECT_TRUE(Shown(step->beforeObject)) << "nothing at set-up";
    EXPECT_TRUE(Shown(step->afterObject));
    // The order matters: 3 twice checks that a repeat changes nothing, and the 2 and the last 0,
    // each after a 3, check the way back.
    for (int32_t value : { 0, 3, 3, 2, 3, 0 })
    {
        StoryGlobals::Slot(102) = value;
        step->EventHandler1();
        EXPECT_EQ(Shown(step->beforeObject), value != 3) << value;
        EXPECT_EQ(Shown(step->afterObject), value == 3) << value;
    }
}

TEST_F(ActivationSwitchesTest, SwitchDShowsItsLiveObjectsAndSkipsEmptyAndDestroyedFields)
{
    GameObject* first = Hidden("First");
    GameObject* gone = Hidden("Gone");
    GameObject* last = Hidden("Last");
    // Destroyed at once but still referenced by object4 below, so that field is not a null pointer
    // and the liveness check has to catch it.
    VorelEngine::Object::DestroyImmediate(gone);
    // An exception in Awake would be logged and not thrown at the test, so its absence is checked
    // on the console.
    ConsoleCapture console;
    Make<ActivationSwitchD>("D", Vector3 {}, [&](ActivationSwitchD* s) {
        s->object1 = first;
        s->object4 = gone;
        s->object8 = last;
    });
    EXPECT_TRUE(Shown(first));
    EXPECT_TRUE(Shown(last));
    EXPECT_FALSE(console.Contains("Exception"));
}
}
