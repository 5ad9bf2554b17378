/*
 * Shows, hides, starts and enables scene objects according to the integer slots in StoryGlobals,
 * which this code reads and does not write. Set-ups run from the engine messages registered at the
 * bottom, and three of them go through ApplyProgress, which can also be called later by name.
 * Methods such as SwitchOff and StartMover make one change live. Apart from ActivationSwitchD, an
 * empty object field raises at the first step that uses it, and the steps after that do not run.
 */
#include "managed/game/story-world/steps/ActivationSwitches.h"

#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/story-director/StorySlot.h"
#include "managed/game/story-world/StoryActions.h"
#include "managed/game/story-world/characters/NavCharacter.h"
#include "managed/game/story-world/movers/RandomMovers.h"

using namespace VorelEngine;
using Game::Hide;
using Game::Need;
using Game::Show;

namespace
{
int32_t Slot(int32_t n)
{
    return StoryGlobals::Slot(n);
}

void Release(GameObject* rotator)
{
    Need(Need(rotator)->GetComponent<SlerpRotatorA>())->waiting = false;
}

void Enable(GameObject* character)
{
    Need(Need(character)->GetComponent<NavCharacter>())->set_enabled(true);
}
}

// The three checks after ApplyProgress are independent and test differently: slot 75 counts at any
// value but 0, slot 69 at 3 and slot 73 at 1.
void ActivationSwitchA::SetUp()
{
    ApplyProgress();
    if (Slot(75) != 0)
    {
        // The same hides and show as StartMoverAndSwap, but the mover is hidden instead of
        // started, so a reload does not play its route again.
        Hide(swapHideA);
        Hide(swapMover);
        Hide(swapHideB);
        Show(swapShow);
    }
    if (Slot(69) == 3)
        SwitchOff();
    // Unlike the swap, this change is replayed: the mover sets off at each set-up with slot 73 at
    // 1.
    if (Slot(73) == 1)
        StartMover();
}

void ActivationSwitchA::ApplyProgress()
{
    struct ShowRule
    {
        int32_t slot;
        GameObject* ActivationSwitchA::*object;
    };
    static constexpr ShowRule kShows[] = { { 47, &ActivationSwitchA::slot47Show }, { 61, &ActivationSwitchA::slot61Show },
        { 60, &ActivationSwitchA::slot60Show }, { 48, &ActivationSwitchA::slot48Show }, { 62, &ActivationSwitchA::slot62Show } };
    // Each rule reads the slots again: a show may run story code that changes them.
    for (const ShowRule& rule : kShows)
    {
        // Slot 74 gates the whole table: at 3 no rule shows anything, though an object shown by an
        // earlier call stays shown.
        if (Slot(kSlotErrandsOfC) != 3 && Slot(rule.slot) == 3)
            Show(this->*rule.object);
    }
    // Outside the gate, so it applies with slot 74 at 3 too.
    if (Slot(77) == 0)
        Hide(slot77Hide);
}

// Reads no slot; the caller decides when it applies. The rotators come last, so a missing object
// before them leaves both waiting.
void ActivationSwitchA::SwitchOff()
{
    Hide(offObjectA);
    Hide(offObjectB);
    Show(onObject);
    Release(rotatorA);
    Release(rotatorB);
}

void ActivationSwitchA::StartMover()
{
    Hide(moverHide);
    StartRouteOf(mover);
}

void ActivationSwitchA::StartMoverAndSwap()
{
    Hide(swapHideA);
    StartRouteOf(swapMover);
    Hide(swapHideB);
    Show(swapShow);
}

// Slots 92 and 9 hide by default: with fresh slots at 0 both objects go, and slot9Hide is kept
// only from a tally of 2 upwards. The pairs for 100 and 33 are then left alone.
void ActivationEnableSwitch::ApplyProgress()
{
    if (Slot(92) != 1)
        Hide(slot92Hide);
    if (Slot(kSlotTally) <= 1)
        Hide(slot9Hide);
    if (Slot(100) == 3)
    {
        Hide(slot100Hide);
        Show(slot100Show);
    }
    if (Slot(33) == 1)
    {
        Hide(slot33Hide);
        Show(slot33Show);
    }
    // The phases in story order; a later one that holds wins.
    const bool secondPhase = (Slot(kSlotOrchardGate) == 1 && Slot(kSlotOrchardWell) != 1)
        || (Slot(kSlotOrchardWell) == 1 && Slot(kSlotThirdMark) != 1);
    // For slots 39, 41 and 42, both 1, 0, 0 and 0, 1, 0 give this phase and show B. With 1, 1, 1
    // both halves of the condition are false.
    if (secondPhase)
    {
        Hide(phaseObjectA);
        Show(phaseObjectB);
        Hide(phaseObjectC);
    }
    // Not an else branch: with 1, 0, 1 the block above shows B first, then this one hides it and
    // shows C.
    if (Slot(kSlotThirdMark) == 1)
    {
        Hide(phaseObjectA);
        Hide(phaseObjectB);
        Show(phaseObjectC);
    }
}

void ActivationEnableSwitch::EnableTargets()
{
    if (targetsEnabled)
        return;
    Enable(characterA);
    Enable(characterB);
    // Set last, so a missing character leaves the flag false and a later call tries both again.
    targetsEnabled = true;
}

void ActivationSwitchB::SetUp()
{
    ApplyProgress();
    if (Slot(70) != 0)
    {
        Hide(moverHide);
        Hide(mover);
        Hide(slot70Hide);
        Show(slot70Show);
    }
}

void ActivationSwitchB::ApplyProgress()
{
    if (Slot(58) == 3)
    {
        Hide(slot58Hide);
        Show(slot58Show);
    }
}

void ActivationSwitchB::StartMover()
{
    Hide(moverHide);
    StartRouteOf(mover);
}

void ActivationSwitchC::EventHandler1()
{
    // Read once, so the two objects get opposite states even if switching the first runs code that
    // changes the slot. Both are set on each call, so falling from 3 to 2 brings the before object
    // back.
    const bool after = Slot(kSlotHubGarden) == 3;
    Need(beforeObject)->SetActive(!after);
    Need(afterObject)->SetActive(after);
}

void ActivationSwitchD::SetUp()
{
    GameObject* const objects[kObjectCount] = { object1, object2, object3, object4, object5, object6, object7, object8 };
    for (GameObject* object : objects)
    {
        if (Game::Alive(object))
            object->SetActive(true);
    }
}

// The switch that starts routes and releases rotators on other objects answers the message after
// every first one, so those components have set themselves up; the others answer the first.
#define SWITCH_SETUP(Type) ORVANE_METHOD("Awake", &Type::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
#define SWITCH_LATE_SETUP(Type) ORVANE_METHOD("Start", &Type::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
// The C++ method name becomes the registered name, so renaming a method also changes the name it
// is called by.
#define SWITCH_CALL(Type, Name) ORVANE_METHOD(#Name, &Type::Name, kOrvaneInstance, kOrvaneNotVirtual);

ORVANE_CLASS(ActivationSwitchA, "", "ActivationSwitchA", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(offObjectA, kOrvaneFieldPublic);
    ORVANE_FIELD(onObject, kOrvaneFieldPublic);
    ORVANE_FIELD(rotatorA, kOrvaneFieldPublic);
    ORVANE_FIELD(rotatorB, kOrvaneFieldPublic);
    ORVANE_FIELD(offObjectB, kOrvaneFieldPublic);
    ORVANE_FIELD(moverHide, kOrvaneFieldPublic);
    ORVANE_FIELD(mover, kOrvaneFieldPublic);
    ORVANE_FIELD(slot60Show, kOrvaneFieldPublic);
    ORVANE_FIELD(slot47Show, kOrvaneFieldPublic);
    ORVANE_FIELD(slot61Show, kOrvaneFieldPublic);
    ORVANE_FIELD(slot48Show, kOrvaneFieldPublic);
    ORVANE_FIELD(slot62Show, kOrvaneFieldPublic);
    ORVANE_FIELD(slot77Hide, kOrvaneFieldPublic);
    ORVANE_FIELD(swapHideA, kOrvaneFieldPublic);
    ORVANE_FIELD(swapMover, kOrvaneFieldPublic);
    ORVANE_FIELD(swapHideB, kOrvaneFieldPublic);
    ORVANE_FIELD(swapShow, kOrvaneFieldPublic);
    SWITCH_LATE_SETUP(ActivationSwitchA)
    SWITCH_CALL(ActivationSwitchA, EventHandler1)
    SWITCH_CALL(ActivationSwitchA, ApplyProgress)
    SWITCH_CALL(ActivationSwitchA, SwitchOff)
    SWITCH_CALL(ActivationSwitchA, StartMover)
    SWITCH_CALL(ActivationSwitchA, StartMoverAndSwap)
}
ORVANE_CLASS(ActivationEnableSwitch, "", "ActivationEnableSwitch", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(slot33Hide, kOrvaneFieldPublic);
    ORVANE_FIELD(slot33Show, kOrvaneFieldPublic);
    ORVANE_FIELD(characterA, kOrvaneFieldPublic);
    ORVANE_FIELD(characterB, kOrvaneFieldPublic);
    ORVANE_FIELD(phaseObjectA, kOrvaneFieldPublic);
    ORVANE_FIELD(phaseObjectB, kOrvaneFieldPublic);
    ORVANE_FIELD(phaseObjectC, kOrvaneFieldPublic);
    ORVANE_FIELD(slot100Hide, kOrvaneFieldPublic);
    ORVANE_FIELD(slot100Show, kOrvaneFieldPublic);
    ORVANE_FIELD(slot9Hide, kOrvaneFieldPublic);
    ORVANE_FIELD(slot92Hide, kOrvaneFieldPublic);
    ORVANE_FIELD(targetsEnabled, kOrvaneFieldPublic);
    SWITCH_SETUP(ActivationEnableSwitch)
    SWITCH_CALL(ActivationEnableSwitch, ApplyProgress)
    SWITCH_CALL(ActivationEnableSwitch, EnableTargets)
}
ORVANE_CLASS(ActivationSwitchB, "", "ActivationSwitchB", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(slot58Hide, kOrvaneFieldPublic);
    ORVANE_FIELD(slot58Show, kOrvaneFieldPublic);
    ORVANE_FIELD(moverHide, kOrvaneFieldPublic);
    ORVANE_FIELD(mover, kOrvaneFieldPublic);
    ORVANE_FIELD(slot70Hide, kOrvaneFieldPublic);
    ORVANE_FIELD(slot70Show, kOrvaneFieldPublic);
    SWITCH_SETUP(ActivationSwitchB)
    SWITCH_CALL(ActivationSwitchB, ApplyProgress)
    SWITCH_CALL(ActivationSwitchB, StartMover)
}
// No set-up message here: until the first EventHandler1 call both objects stay as the scene has
// them, even with slot 102 at 3.
ORVANE_CLASS(ActivationSwitchC, "", "ActivationSwitchC", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(beforeObject, kOrvaneFieldPublic);
    ORVANE_FIELD(afterObject, kOrvaneFieldPublic);
    SWITCH_CALL(ActivationSwitchC, EventHandler1)
}
ORVANE_CLASS(ActivationSwitchD, "", "ActivationSwitchD", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(object1, kOrvaneFieldPublic);
    ORVANE_FIELD(object2, kOrvaneFieldPublic);
    ORVANE_FIELD(object3, kOrvaneFieldPublic);
    ORVANE_FIELD(object4, kOrvaneFieldPublic);
    ORVANE_FIELD(object5, kOrvaneFieldPublic);
    ORVANE_FIELD(object6, kOrvaneFieldPublic);
    ORVANE_FIELD(object7, kOrvaneFieldPublic);
    ORVANE_FIELD(object8, kOrvaneFieldPublic);
    SWITCH_SETUP(ActivationSwitchD)
}
