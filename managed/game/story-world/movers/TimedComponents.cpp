/*
 * Changes the scene at set-up or once a time has passed. Each activator's SetUp starts its
 * Routine1, which hands the component to one of the coroutines below; these read its fields and
 * the story slots and switch objects on or off. The destroyer uses no coroutine: SetUp turns its
 * delay into a deadline, Tick compares the clock with it, and Restart arms it again. The blocks at
 * the end register classes, fields and methods with the managed runtime, so a method meant to be
 * called by name needs its entry there.
 */
#include "managed/game/story-world/movers/TimedComponents.h"

#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "managed/engine-api/services/Time.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/story-director/StorySlot.h"

using namespace VorelEngine;
using Game::Need;

namespace
{
// Easing names by index; 3 and 4 share one, as do 21 and 22.
constexpr GameLiteral kEaseNames[32] = { Ease00, Ease01, Ease02, Ease03, Ease03, Ease05, Ease06, Ease07, Ease08, Ease09, Ease10,
    Ease11, Ease12, Ease13, Ease14, Ease15, Ease16, Ease17, Ease18, Ease19, Ease20, Ease21, Ease21, Ease23, Ease24, Ease25, Ease26,
    Ease27, Ease28, Ease29, Ease30, Ease31 };

void Show(GameObject* object, bool shown)
{
    Need(object)->SetActive(shown);
}

// The delay is read before the wait and the target after it, so changing the delay during the wait
// has no effect, while changing the target does. If the component's object is deactivated during
// the wait, the routine ends and the target stays as it was.
OrvaneCoroutine ShowAfterDelay(TimedActivatorA* self)
{
    co_yield Game::Seconds(self->delay);
    Show(self->target, true);
}

// Both slots are read once, before the first yield, and nothing is ever hidden. The two cases
// exclude each other, since slot 36 cannot be 0 and 3 at once: slots 35 and 36 at 1 and 0 show the
// first object, 1 and 3 only the second, 1 and 1 neither.
OrvaneCoroutine ShowBySlots35And36(TimedActivatorB* self)
{
    if (StoryGlobals::Slot(35) == 1 && StoryGlobals::Slot(kSlotLampStory) == 0)
        Show(self->slot35Show, true);
    if (StoryGlobals::Slot(kSlotLampStory) == 3)
        Show(self->slot36Show, true);
    // Nothing follows this wait, but the yield is what makes the function a coroutine.
    co_yield Game::Seconds(1.0f);
}

OrvaneCoroutine ShowBySlot33(TimedActivatorC* self)
{
    // A slot value of 1 leaves both objects as the scene set them; it does not swap them the other
    // way round.
    if (StoryGlobals::Slot(33) != 1)
    {
        Show(self->hideUnlessSlot33, false);
        Show(self->showUnlessSlot33, true);
    }
    Show(self->alwaysHide, false);
    co_yield Game::Seconds(1.0f);
}

// The order counts when fields share an object, because the last call wins: one set as both show1
// and hide ends hidden, one set as both hide and show2 ends shown.
OrvaneCoroutine ShowAndHide(TimedActivatorD* self)
{
    Show(self->show1, true);
    Show(self->hide, false);
    Show(self->show2, true);
    co_yield Game::Seconds(1.0f);
}

OrvaneCoroutine WaitFiveSeconds()
{
    co_yield Game::Seconds(5.0f);
}
}

// Starting a coroutine runs it up to its first yield, so the slot-driven activators have made
// their changes by the time SetUp returns; only this one acts later.
void TimedActivatorA::SetUp() { StartCoroutine(Routine1()); }
System::Collections::IEnumerator* TimedActivatorA::Routine1() { return ShowAfterDelay(this); }
void TimedActivatorB::SetUp() { StartCoroutine(Routine1()); }
System::Collections::IEnumerator* TimedActivatorB::Routine1() { return ShowBySlots35And36(this); }
void TimedActivatorC::SetUp() { StartCoroutine(Routine1()); }
System::Collections::IEnumerator* TimedActivatorC::Routine1() { return ShowBySlot33(this); }
void TimedActivatorD::SetUp() { StartCoroutine(Routine1()); }
System::Collections::IEnumerator* TimedActivatorD::Routine1() { return ShowAndHide(this); }

void TimedDestroyer::SetUp()
{
    // The shortened delay is written back to the field, so a later Restart also counts 4 seconds.
    // Only exactly 8 is replaced: 8.5 stays 8.5, and an 8 assigned after set-up is kept.
    if (delay == 8.0f)
        delay = 4.0f;
    deadline = Time::get_time() + delay;
}

void TimedDestroyer::Tick()
{
    // The deadline itself is not yet late: with a delay of 0, expiry waits for the first Tick
    // whose time is past that of set-up. The flag keeps the object from expiring again if it is
    // shown without a Restart.
    if (!(Time::get_time() > deadline) || expired)
        return;
    // A caption never assigned reads as empty, as the scene data writes it.
    if (!System::String_IsNullOrEmpty(caption))
        StoryGlobals::PostCaption(caption);
    GameObject* own = get_gameObject();
    own->SetActive(false);
    // The copy takes the position and rotation held at expiry, not those at set-up, so a destroyer
    // that has moved spawns where it now stands.
    if (Game::Alive(spawnPrefab))
    {
        Transform* transform = get_transform();
        Object::Instantiate(spawnPrefab, transform->get_position(), transform->get_rotation());
    }
    // Without this flag the object is only hidden, and can be shown and restarted later.
    if (destroyWhenExpired)
        Object::Destroy(own);
    expired = true;
}

// Counts from now, not from the old deadline: called at time 10 with a delay of 4, it sets 14. It
// does not show the object again, so after an expiry the caller has to activate it too.
void TimedDestroyer::Restart()
{
    deadline = Time::get_time() + delay;
    expired = false;
}

void PersistAcrossScenes::SetUp()
{
    Object::DontDestroyOnLoad(this);
}

OrvaneString* InertComponentA::EaseName(int32_t index)
{
    // The range test comes before the table access, so a negative index never reaches the array.
    // Index 4 gives Ease03, while 32 and -1 give Ease21, the same name as 21 and 22. The bound has
    // to change along with the table's size.
    return GameText(index >= 0 && index < 32 ? kEaseNames[index] : Ease21);
}

System::Collections::IEnumerator* InertRoutineComponent::Routine1() { return WaitFiveSeconds(); }

// Only the set-up is an engine message: the per-frame messages are empty, so they cost no frame.
#define TIMED_MESSAGES(Type) ORVANE_METHOD("Awake", &Type::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
#define TIMED_ROUTINE(Type) ORVANE_METHOD("Routine1", &Type::Routine1, kOrvaneInstance, kOrvaneNotVirtual);

// The registered class name is a separate string, so renaming the C++ type does not change it.
ORVANE_CLASS(TimedActivatorA, "", "TimedActivatorA", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(target, kOrvaneFieldPublic);
    ORVANE_FIELD(delay, kOrvaneFieldPublic);
    TIMED_MESSAGES(TimedActivatorA)
    TIMED_ROUTINE(TimedActivatorA)
}
ORVANE_CLASS(TimedActivatorB, "", "TimedActivatorB", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(slot35Show, kOrvaneFieldPublic);
    ORVANE_FIELD(slot36Show, kOrvaneFieldPublic);
    TIMED_MESSAGES(TimedActivatorB)
    TIMED_ROUTINE(TimedActivatorB)
}
ORVANE_CLASS(TimedActivatorC, "", "TimedActivatorC", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(hideUnlessSlot33, kOrvaneFieldPublic);
    ORVANE_FIELD(showUnlessSlot33, kOrvaneFieldPublic);
    ORVANE_FIELD(alwaysHide, kOrvaneFieldPublic);
    TIMED_MESSAGES(TimedActivatorC)
    TIMED_ROUTINE(TimedActivatorC)
}
ORVANE_CLASS(TimedActivatorD, "", "TimedActivatorD", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(show1, kOrvaneFieldPublic);
    ORVANE_FIELD(hide, kOrvaneFieldPublic);
    ORVANE_FIELD(show2, kOrvaneFieldPublic);
    TIMED_MESSAGES(TimedActivatorD)
    TIMED_ROUTINE(TimedActivatorD)
}
ORVANE_CLASS(TimedDestroyer, "", "TimedDestroyer", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(delay, kOrvaneFieldPublic);
    ORVANE_FIELD(spawnPrefab, kOrvaneFieldPublic);
    ORVANE_FIELD(destroyWhenExpired, kOrvaneFieldPublic);
    ORVANE_FIELD(caption, kOrvaneFieldPublic);
    ORVANE_FIELD(deadline, kOrvaneFieldPublic);
    // SetUp overwrites the deadline but leaves this flag alone: an object that starts with it set
    // stays silent until Restart.
    ORVANE_FIELD(expired, kOrvaneFieldPublic);
    // The one class here whose Tick is registered, because its deadline has to be polled each
    // frame.
    TIMED_MESSAGES(TimedDestroyer)
    ORVANE_METHOD("Update", &TimedDestroyer::Tick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Restart", &TimedDestroyer::Restart, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(PersistAcrossScenes, "", "PersistAcrossScenes", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    TIMED_MESSAGES(PersistAcrossScenes)
}
ORVANE_CLASS(InertComponentA, "", "InertComponentA", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    TIMED_MESSAGES(InertComponentA)
    ORVANE_METHOD("EventHandler1", &InertComponentA::EventHandler1, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EaseName", &InertComponentA::EaseName, kOrvaneStatic, kOrvaneNotVirtual);
}
ORVANE_CLASS(InertRoutineComponent, "", "InertRoutineComponent", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    TIMED_MESSAGES(InertRoutineComponent)
    TIMED_ROUTINE(InertRoutineComponent)
}
ORVANE_CLASS(EmptyBehaviour3, "", "EmptyBehaviour3", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    TIMED_MESSAGES(EmptyBehaviour3)
}
ORVANE_CLASS(EmptyBehaviour4, "", "EmptyBehaviour4", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    TIMED_MESSAGES(EmptyBehaviour4)
}
ORVANE_CLASS(EmptyBehaviour7, "", "EmptyBehaviour7", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    TIMED_MESSAGES(EmptyBehaviour7)
}
ORVANE_CLASS(TapChoiceMarker, "", "TapChoiceMarker", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(grantsSlot39, kOrvaneFieldPublic);
    ORVANE_FIELD(grantsSlot42, kOrvaneFieldPublic);
    ORVANE_FIELD(choice1, kOrvaneFieldPublic);
    ORVANE_FIELD(choice2, kOrvaneFieldPublic);
    ORVANE_FIELD(choice3, kOrvaneFieldPublic);
    ORVANE_FIELD(homeAction, kOrvaneFieldPublic);
    ORVANE_FIELD(useCount, kOrvaneFieldPublic);
    TIMED_MESSAGES(TapChoiceMarker)
}
ORVANE_CLASS(StandPointMarker, "", "StandPointMarker", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(standPoint, kOrvaneFieldPublic);
    ORVANE_FIELD(lookTarget, kOrvaneFieldPublic);
}
ORVANE_CLASS(PickupMarker, "", "PickupMarker", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(kind, kOrvaneFieldPublic);
    ORVANE_FIELD(price, kOrvaneFieldPublic);
}
ORVANE_CLASS(ReactionVariantMarker, "", "ReactionVariantMarker", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(useFollowUpA, kOrvaneFieldPublic);
    ORVANE_FIELD(useFollowUpB, kOrvaneFieldPublic);
    TIMED_MESSAGES(ReactionVariantMarker)
}
