// The reaction to a tapped object with a reaction tag: a sound and a copy of the tag's template
// at the object, then the object (a character) goes back to its start point or is hidden, and a
// follow-up copy a quarter of a second later. The target is re-read at every step. A step that
// meets a missing object or template is logged and ends; reactionActive is still cleared, so
// later reactions can start.
#include "managed/game/story-director/StoryDirector.h"

#include <initializer_list>

#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "managed/engine-api/math/Random.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/story-director/StorySlot.h"
#include "managed/game/story-director/StoryStage.h"
#include "managed/game/story-world/StoryActions.h"
#include "managed/game/story-world/camera-and-effects/CameraControllers.h"
#include "managed/game/story-world/characters/NavCharacter.h"
#include "managed/game/story-world/movers/TimedComponents.h"
#include "managed/game/story-world/steps/ProgressSwitchStep.h"

using namespace VorelEngine;
using Game::Hide;
using Game::Need;
using Game::Show;
using Game::Seconds;

namespace
{
// This value marks a table row without a cue of its own; ChooseTemplate tests for it before
// playing, so such a reaction sounds only the opening cue.
constexpr int32_t kNoCue = -1;
constexpr int32_t kReactionCue = 3;   // every reaction opens with it, before its tag's own cue

// One row of the table that maps a tag to its template and cue. The template is a pointer to a
// member of the director, not an object, so the table can stay constant while ChooseTemplate reads
// whatever the director holds at that moment.
struct TagReaction
{
    GameLiteral tag;
    GameObject* StoryDirector::*reactionTemplate;
    int32_t cue;
};

// In the order the tags are tested; reactions 12 and 13 are the scaled copies, handled apart.
const TagReaction kReactions[] = {
    { TagReaction01, &StoryDirector::revealObject2, kNoCue },
    { TagReaction06, &StoryDirector::reactionTemplate06, 1 },
    { TagReaction05, &StoryDirector::reactionTemplate05, 1 },
    { TagReaction08, &StoryDirector::reactionTemplate08, 1 },
    { TagReaction07, &StoryDirector::spawnPrefab, 1 },
    { TagReaction09, &StoryDirector::reactionTemplate09, 1 },
    { TagReaction11, &StoryDirector::reactionTemplate11, 7 },
    { TagReaction10, &StoryDirector::reactionTemplate10, kNoCue },
    { TagReaction02, &StoryDirector::respawnPrefab, 26 },
    { TagReaction03, &StoryDirector::reactionTemplate03, 26 },
    { TagReaction04, &StoryDirector::reactionTemplate04, 26 },
};

// Walks the whole table without stopping at a match. Tags 12 and 13 have no row, so for them, as
// for an object with no reaction tag, chosenReactionTemplate leaves here with the value it had
// before; CopyTemplate then picks the scaled ones itself.
void ChooseTemplate(StoryDirector* self)
{
    for (const TagReaction& reaction : kReactions)
    {
        if (!Game::HasTag(self->reactionTarget, reaction.tag))
            continue;
        self->chosenReactionTemplate = self->*reaction.reactionTemplate;
        if (reaction.cue != kNoCue)
            PlayStoryCue(self->globalsObject, reaction.cue);
        // In this stage tag 09 still plays its row's cue 1, but the template just chosen is
        // replaced before CopyTemplate uses it, and the slot is stored on every such tap.
        if (reaction.tag == TagReaction09 && SceneStageOf(self->stage) == kStageFord)
        {
            self->chosenReactionTemplate = self->revealObject1;
            StoryGlobals::StoreSlot(kSlotLilyPicked, 1);
        }
    }
}

// Spawns the chosen template at the target. When there is no template to copy, the step ends here,
// before React reaches the lines that warp or hide the target.
void CopyTemplate(StoryDirector* self)
{
    const bool scaled = Game::HasAnyTag(self->reactionTarget, { TagReaction12, TagReaction13 });
    if (!scaled)
    {
        SpawnAt(self->chosenReactionTemplate, self->reactionTarget);
        return;
    }
    self->chosenReactionTemplate = Game::HasTag(self->reactionTarget, TagReaction12) ? self->reactionTemplate12 : self->reactionTemplate13;
    PlayStoryCue(self->globalsObject, 29);
    GameObject* copy = SpawnAt(self->chosenReactionTemplate, self->reactionTarget);
    // The copy takes the target's local scale in place of its template's, so a character scaled 2,
    // 2, 2 gets a reaction of the same scale.
    Need(copy)->get_transform()->set_localScale(self->reactionTarget->get_transform()->get_localScale());
}

// The stage's act when a character is tapped at its home object.
void ActAtHome(StoryDirector* self, NavCharacter* character)
{
    GameObject* target = self->reactionTarget;
    if (!Game::Alive(character->homeObject))
        return;
    const float distance = Vector3::Distance(target->get_transform()->get_position(), character->homeObject->get_transform()->get_position());
    TapChoiceMarker* marker = target->GetComponent<TapChoiceMarker>();
    // Written as a negated comparison so that a distance that is not a number also returns;
    // exactly 1.0 is already too far.
    if (!(distance < 1.0f) || !Game::Alive(marker))
        return;
    if (self->stage == kStageWalledOrchard && marker->homeAction)
    {
        Hide(self->altCharacterBModel);
        Show(self->spawnPoint4);
    }
    if (self->stage == kStageOrchardGateOpen && marker->homeAction && StoryGlobals::Slot(kSlotSecondAErrand) == 0)
    {
        // The slot is stored before ApplyProgress so that the switch step sees the new progress.
        // The same slot is tested above, which limits this act to the first time.
        StoryGlobals::StoreSlot(kSlotSecondAErrand, 1);
        Need(Need(self->switchObject)->GetComponent<ProgressSwitchStep>())->ApplyProgress();
        Show(self->altCharacterBModel);
    }
}

// The copies are spawned before the target is warped or hidden, because they appear where it was
// tapped. ActAtHome also has to run before the warp, since it measures the distance from the
// tapped position.
void React(StoryDirector* self)
{
    PlayStoryCue(self->globalsObject, kReactionCue);
    ChooseTemplate(self);
    CopyTemplate(self);
    bool hide = true;
    NavCharacter* character = self->reactionTarget->GetComponent<NavCharacter>();
    if (Game::Alive(character))
    {
        ActAtHome(self, character);
        if (Game::Alive(character->startPoint))
        {
            if (self->stage == kStageOrchard && Game::HasTag(self->reactionTarget, TagReaction12))
            {
                // The integer range leaves out its upper end, so the roll is 0 to 3 and the extra
                // copy comes on one value in four.
                self->followUpRoll = Random::Range(0, 4);
                if (self->followUpRoll == 1)
                    SpawnAt(self->flaggedFollowUpA, self->reactionTarget);
            }
            character->WarpToWaypoint();
            hide = false;
        }
    }
    if (hide)
        Hide(self->reactionTarget);
    Need(self->GetComponent<TargetFacer>())->target = nullptr;
}

// Runs even when React ended early, and reads the target again. By now the target may be hidden or
// back at its start point, and the follow-up appears wherever it then stands.
void FollowUp(StoryDirector* self)
{
    GameObject* target = self->reactionTarget;
    if (Game::HasAnyTag(target, { TagReaction05, TagReaction06, TagReaction07, TagReaction08, TagReaction09 }))
    {
        self->followUpRoll = Random::Range(0, 8);
        ReactionVariantMarker* marker = target->GetComponent<ReactionVariantMarker>();
        if (Game::Alive(marker))
        {
            // The tests run in order, so with both flags set the second assignment wins. With
            // neither set, chosenFollowUp keeps the object from an earlier reaction and that is
            // copied again.
            if (marker->useFollowUpA)
                self->chosenFollowUp = self->flaggedFollowUpA;
            if (marker->useFollowUpB)
                self->chosenFollowUp = self->flaggedFollowUpB;
        }
        else
        {
            // Eight entries match the roll of 0 to 7; a change to one needs the same change to the
            // other.
            GameObject* const rolled[] = { self->randomFollowUp0, self->randomFollowUp1, self->randomFollowUp2, self->randomFollowUp3,
                self->randomFollowUp4, self->randomFollowUp5, self->randomFollowUp6, self->randomFollowUp7 };
            self->chosenFollowUp = rolled[self->followUpRoll];
        }
        SpawnAt(self->chosenFollowUp, target);
    }
    // Tag 10 is not in the list above, so it gets this one fixed follow-up and never a rolled one.
    if (Game::HasTag(target, TagReaction10))
        SpawnAt(self->randomFollowUp3, target);
}

OrvaneCoroutine PlayTagReaction(StoryDirector* self)
{
    co_yield Seconds(1.0f);
    // Each step is run through RunLogged so that a failure inside it does not leave the coroutine,
    // which still has to wait, follow up and clear reactionActive.
    Game::RunLogged(self, [&] { React(self); });
    co_yield Seconds(0.25f);
    Game::RunLogged(self, [&] { FollowUp(self); });
    self->reactionActive = false;
}
}

System::Collections::IEnumerator* StoryDirector::TagReactionRoutine() { return PlayTagReaction(this); }
