/*
 * Runs a collectible item. SetUp finds the player and hides or re-tags according to the slots;
 * Tick measures the distance and calls PickUp below 2 units. PickUp works in two stages: kind
 * chooses a milestone slot, whose first saving starts effects elsewhere, then itemType chooses the
 * tally and caption, after which the item is hidden. The collected flag keeps Tick from picking up
 * twice, and Routine1 clears it after a second for an item whose milestone is still locked.
 */
#include "managed/game/story-world/steps/AnalyticsStoryStep.h"

#include <optional>

#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "managed/engine-api/animation/Animator.h"
#include "managed/engine-api/math/Random.h"
#include "managed/engine-api/math/Vector3.h"
#include "managed/game/story-director/StoryDirector.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/story-director/StorySlot.h"
#include "managed/game/story-director/StoryStage.h"
#include "managed/game/story-world/StoryActions.h"
#include "managed/game/story-world/movers/AmbientAnimator.h"
#include "managed/game/story-world/steps/TaggingSteps.h"

using namespace VorelEngine;
using Game::Need;

namespace
{
constexpr std::nullopt_t kNoEvent = std::nullopt;

struct Milestone
{
    int32_t slot;
    std::optional<GameLiteral> event;
};

// By kind 1 to 14.
const Milestone kMilestones[] = {
    { 45, kNoEvent }, { 46, kNoEvent }, { 47, EventCollectKind03 }, { 48, EventCollectKind04 }, { 49, kNoEvent },
    { 50, EventCollectKind06 }, { 51, EventCollectKind07 }, { 52, EventCollectKind08 }, { 53, kNoEvent },
    { 54, EventCollectKind10 }, { 55, kNoEvent }, { 56, EventCollectKind12 }, { 103, kNoEvent }, { 104, kNoEvent },
};

const Milestone* MilestoneOf(int32_t kind)
{
    // Kinds count from 1 and the table from 0: kind 13 reads entry 12, slot 103. Other kinds give
    // null, which the callers take as no milestone.
    return kind >= 1 && kind <= 14 ? &kMilestones[kind - 1] : nullptr;
}

bool HasMarker(int32_t marker)
{
    return marker >= 1 && marker <= 6;
}

void Request(GameLiteral caption)
{
    StoryGlobals::pendingCaption = GameText(caption);
}

// Counts a plain item in its tally slot and requests its caption.
void Tally(int32_t slot, GameLiteral caption)
{
    ++StoryGlobals::Slot(slot);
    Request(caption);
}

void CountInTally()
{
    ++StoryGlobals::Slot(kSlotTally);
    StoryGlobals::pendingCaption = TallyText();
}

OrvaneCoroutine Unlock(AnalyticsStoryStep* self)
{
    co_yield Game::Seconds(1.0f);
    self->collected = false;
}
}

void AnalyticsStoryStep::SetUp()
{
    playerObject = GameObject::Find(GameText(ObjectPlayer));
    const Milestone* milestone = MilestoneOf(kind);
    // PickUp starts the mover only when the milestone is first saved, so in a later visit the tag
    // has to be put on here.
    if (milestone != nullptr && StoryGlobals::Slot(milestone->slot) != 0)
        Need(Need(Need(moverObject)->GetComponent<TaggingMoverStep>())->tagTarget)->set_tag(GameText(TagTweenCollider));
    // Marker 1 uses kSlotFirstPickupTaken itself and marker 6 the slot five further on; PickUp
    // writes the same slot.
    if (HasMarker(marker) && StoryGlobals::Slot(kSlotFirstPickupTaken - 1 + marker) == 1)
        get_gameObject()->SetActive(false);
    // Drawn anew at each set-up and not stored, so a type 9 item can be missing in one visit and
    // there in the next.
    if (itemType == 9 && Random::Range(1, 5) == 2)
        get_gameObject()->SetActive(false);
}

void AnalyticsStoryStep::Tick()
{
    if (Game::Alive(playerObject))
    {
        playerDistance = Vector3::Distance(get_transform()->get_position(), playerObject->get_transform()->get_position());
        // Strictly below 2: at exactly 2.0 nothing happens. Without the collected check an inert
        // item, which stays visible, would run PickUp every frame while the player is near.
        if (playerDistance < 2.0f && !collected)
            PickUp();
    }
    if (get_transform()->get_position().y < -100.0f)
        get_gameObject()->SetActive(false);
}

void AnalyticsStoryStep::PickUp()
{
    // The milestone, written once; kind 2 waits for slot 72.
    if (const Milestone* milestone = MilestoneOf(kind); milestone != nullptr && kind != 2)
    {
        // A slot that already holds a value is left alone, so no second event goes out and
        // progressSaved stays false for a later item of the same kind.
        if (StoryGlobals::Slot(milestone->slot) == 0)
        {
            StoryGlobals::StoreSlot(milestone->slot, 1);
            progressSaved = true;
            if (milestone->event)
                SendTallyEvent(*milestone->event);
        }
    }
    else if (kind == 2 && StoryGlobals::Slot(46) == 0)
    {
        if (StoryGlobals::Slot(72) == 1)
        {
            StoryGlobals::StoreSlot(46, 1);
            progressSaved = true;
        }
        else
        {
            // Still locked, as slot 72 is not 1. The code goes on to the item switch: with a type
            // outside 1 to 15 the default branch sets collected, Routine1 clears it after 1 s, and
            // a player still in range gets the caption again.
            Request(CaptionCollectLocked);
            StoryGlobals::captionPending = true;
            StartCoroutine(Routine1());
        }
    }
    if (progressSaved)
    {
        if (Game::Alive(moverObject))
            Need(moverObject->GetComponent<TaggingMoverStep>())->moving = true;
        if (Game::Alive(animatedObject))
            ModelAnimator(animatedObject)->SetBool(GameText(AnimParamActionA), true);
        PlayCueThroughPlayer(playerObject, 8);
    }
    switch (itemType)
    {
    case 1: Tally(12, CaptionCollectType01); break;
    case 2: Tally(13, CaptionCollectType02); break;
    case 3: CountInTally(); break;
    case 4: Tally(10, CaptionCollectType04); break;
    case 5: Tally(15, CaptionCollectType05); break;
    case 6: Tally(14, CaptionCollectType06); break;
    case 7: Tally(11, CaptionCollectType07); break;
    case 8:
        if (StoryGlobals::storyStage == kStageWalledOrchard)
        {
            // At this stage the item counts in slot 27 through StoreSlot instead of slot 26, and
            // has its own caption.
            StoryGlobals::StoreSlot(27, StoryGlobals::Slot(27) + 1);
            Request(CaptionCollectType08Stage11);
        }
        else
            Tally(26, CaptionCollectType08);
        break;
    case 9: Tally(16, CaptionCollectType09); break;
    case 10: Tally(17, CaptionCollectType10); break;
    case 11:
        Need(moverObject)->SetActive(false);
        CountInTally();
        break;
    case 12:
        Request(CaptionCollectType12);
        {
            StoryDirector* director = Need(Need(playerObject)->GetComponent<StoryDirector>());
            // Started on the director and not on this component, whose object is hidden a few
            // lines further down.
            director->StartCoroutine(StoryDirector::CountUpCaption(6));
        }
        break;
    case 13: Request(CaptionCollectType13); break;
    case 14: Tally(18, CaptionCollectType14); break;
    case 15: Request(CaptionCollectType15); break;
    default:
        // An inert item: it stays, silent and uncounted.
        collected = true;
        // Returning here skips the cue, the caption flag, the hiding and the taken slot.
        return;
    }
    PlayCueThroughPlayer(playerObject, itemType == 3 || itemType == 11 ? 2 : 0);
    StoryGlobals::captionPending = true;
    get_gameObject()->SetActive(false);
    if (HasMarker(marker))
        StoryGlobals::Slot(kSlotFirstPickupTaken - 1 + marker) = 1;
    collected = true;
}

System::Collections::IEnumerator* AnalyticsStoryStep::Routine1() { return Unlock(this); }

ORVANE_CLASS(AnalyticsStoryStep, "", "AnalyticsStoryStep", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(itemType, kOrvaneFieldPublic);
    ORVANE_FIELD(kind, kOrvaneFieldPublic);
    ORVANE_FIELD(moverObject, kOrvaneFieldPublic);
    ORVANE_FIELD(animatedObject, kOrvaneFieldPublic);
    ORVANE_FIELD(marker, kOrvaneFieldPublic);
    ORVANE_FIELD(playerDistance, kOrvaneFieldPublic);
    ORVANE_FIELD(playerObject, kOrvaneFieldPublic);
    ORVANE_FIELD(collected, kOrvaneFieldPublic);
    ORVANE_FIELD(progressSaved, kOrvaneFieldPublic);
    ORVANE_METHOD("Awake", &AnalyticsStoryStep::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Update", &AnalyticsStoryStep::Tick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine1", &AnalyticsStoryStep::Routine1, kOrvaneInstance, kOrvaneNotVirtual);
}
