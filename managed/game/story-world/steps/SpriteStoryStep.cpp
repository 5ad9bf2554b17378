/*
 * Turns the player's actions into spawns, a count and rewards, with the story slots deciding what
 * each variant gives. Set-up tints the variants by their slots and shows the first. After that
 * Advance takes an action, ShowNextVariant changes the variant and restarts the count, and
 * ToggleAndFollow flips the flag by which Advance picks a name and a follower for kind 1. Token
 * counts change in memory only, while story progress goes through StoreSlot, which also saves it.
 * The table at the end registers the fields and methods with the managed runtime.
 */
#include "managed/game/story-world/steps/SpriteStoryStep.h"

#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "managed/engine-api/sprites/SpriteRenderer.h"
#include "managed/game/story-director/StoryDirector.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/story-director/StorySlot.h"
#include "managed/game/story-world/StoryActions.h"
#include "managed/game/story-world/movers/Followers.h"
#include "managed/game/story-world/movers/TimedComponents.h"

using namespace VorelEngine;
using Game::Hide;
using Game::Need;
using Game::Show;

namespace
{
// Returns a copy, for reading only; a change has to go through StoryGlobals::Slot, which gives a
// reference.
int32_t Slot(int32_t n)
{
    return StoryGlobals::Slot(n);
}

// Need raises a NullReferenceException for a null object or a missing SpriteRenderer.
void Tint(GameObject* object, Color color)
{
    Need(Need(object)->GetComponent<SpriteRenderer>())->set_color(color);
}

void SendFollower(GameObject* follower)
{
    Need(Need(follower)->GetComponent<NamedTargetFollower>())->Begin();
}

void Caption(GameLiteral entry)
{
    StoryGlobals::PostCaption(GameText(entry));
}

// Uses namePart as the latest action left it, so Advance has to set it before it composes a
// caption.
void ComposedCaption(SpriteStoryStep* self, GameLiteral suffix)
{
    StoryGlobals::PostCaption(System::String_Concat3(GameText(CaptionSpritePrefix), self->namePart, GameText(suffix)));
}

// Does not look at the count, so the caller must have found it above 0. The change is not written
// to the preferences.
void SpendToken(int32_t slot)
{
    StoryGlobals::Slot(slot) -= 1;
}

// The fields are read after the wait, so a spawn point or prefab changed within the half second is
// the one used. Any kind other than 0 takes cue 6 and spawn point B.
OrvaneCoroutine SpawnAfterAction(SpriteStoryStep* self, int32_t kind)
{
    co_yield Game::Seconds(0.5f);
    PlayCueThroughPlayer(self->playerObject, kind != 0 ? 6 : 5);
    Transform* point = Need(kind != 0 ? self->spawnPointB : self->spawnPointA);
    Object::Instantiate(self->spawnPrefab, point->get_position(), point->get_rotation());
}
}

// n runs from 1 to 5 and is not checked: 3 gives objects[2]. The array is built from the fields on
// each call, so it follows later assignments.
GameObject* SpriteStoryStep::VariantObject(int32_t n)
{
    GameObject* const objects[kVariantCount] = { variantObject1, variantObject2, variantObject3, variantObject4, variantObject5 };
    return objects[n - 1];
}

GameObject* SpriteStoryStep::RewardObject(int32_t n)
{
    GameObject* const objects[kVariantCount] = { rewardObject1, rewardObject2, rewardObject3, rewardObject4, rewardObject5 };
    return objects[n - 1];
}

void SpriteStoryStep::SetUp()
{
    playerObject = GameObject::Find(GameText(ObjectPlayer));
    // Variants 1 and 2 need no slot. The others start out locked and are tinted again below if
    // their slot is exactly 1.
    for (int32_t n = 1; n <= kVariantCount; ++n)
        Tint(VariantObject(n), n <= 2 ? unlockedColor : lockedColor);
    if (Slot(29) == 1)
        Tint(variantObject3, unlockedColor);
    if (Slot(35) == 1)
        Tint(variantObject4, unlockedColor);
    if (Slot(34) == 1)
        Tint(variantObject5, unlockedColor);
    // Raises variant from 0 to 1 and hides the other four.
    ShowNextVariant();
}

void SpriteStoryStep::ShowNextVariant()
{
    tapCount = 0;
    // From 5 the sum is 6, above the count, so the cycle returns to 1.
    variant = variant + 1 > kVariantCount ? 1 : variant + 1;
    for (int32_t n = 1; n <= kVariantCount; ++n)
        Hide(VariantObject(n));
    Show(VariantObject(variant));
}

void SpriteStoryStep::Advance(int32_t kind)
{
    // Started first, so the cue and the copy come with each action, whether or not it earns a
    // reward.
    StartCoroutine(Routine1(kind));
    if (kind == 0)
    {
        // Clears the name left by an earlier action of kind 1, which a composed caption would
        // otherwise repeat.
        namePart = System::String_Empty;
    }
    else if (kind == 1)
    {
        namePart = GameText(toggled ? TextSpriteNameA : TextSpriteNameB);
        SendFollower(toggled ? followerB : followerA);
    }
    tapCount += 1;
    if (tapCount < 3)
        return;
    // Earlier rewards go before the token check, so they disappear even when this action gives
    // nothing.
    for (int32_t n = 1; n <= kVariantCount; ++n)
        Hide(RewardObject(n));

    const bool hasToken = variant <= 4 ? Slot(26) > 0 : variant == 5 && Slot(27) > 0;
    // The count stays at 3 or more here, so once a token arrives the very next action gives the
    // reward.
    if (!hasToken)
    {
        // The count is kept: every further action repeats this caption.
        Caption(variant <= 4 ? CaptionSpriteNoToken : CaptionSpritePending5);
        return;
    }
    switch (variant)
    {
    case 1:
        Show(rewardObject1);
        // Kind 0 has just emptied the name, and this caption needs one.
        if (kind == 0)
            namePart = GameText(TextSpriteNameC);
        ComposedCaption(this, CaptionSpriteSuffix1);
        SpendToken(26);
        break;
    case 2:
        Show(rewardObject2);
        ComposedCaption(this, CaptionSpriteSuffix2);
        SpendToken(26);
        // A value of 3 is kept; anything else becomes 1.
        if (Slot(69) != 3)
            StoryGlobals::StoreSlot(69, 1);
        break;
    case 3:
        // While locked, the variant costs no token, but the code after the switch still restarts
        // the count and plays the effect.
        if (Slot(29) == 0)
        {
            Caption(CaptionSpriteLocked3);
        }
        else if (Slot(29) == 1)
        {
            // Written only while still 0, so later progress in this slot is not set back.
            if (Slot(30) == 0)
                StoryGlobals::StoreSlot(30, 1);
            Show(rewardObject3);
            ComposedCaption(this, CaptionSpriteSuffix3);
            SpendToken(26);
        }
        break;
    case 4:
        if (Slot(35) == 0)
        {
            Caption(CaptionSpriteLocked4);
        }
        else if (Slot(35) == 1)
        {
            if (Slot(kSlotLampStory) == 0)
                StoryGlobals::StoreSlot(kSlotLampStory, 1);
            Show(rewardObject4);
            Caption(CaptionSpriteReward4);
            SpendToken(26);
        }
        break;
    case 5:
        // Slot 34 unlocks the variant and slot 37 must also be 1 before it pays out. Slot 38
        // records the first reward and changes the caption from then on; each reward costs a
        // token.
        if (Slot(34) == 0)
        {
            Caption(CaptionSpriteLocked5);
        }
        else if (Slot(34) == 1 && Slot(37) != 1)
        {
            Caption(CaptionSpritePending5);
        }
        else if (Slot(34) == 1)
        {
            if (Slot(38) == 1)
            {
                Caption(CaptionSpriteRepeat5);
            }
            else
            {
                Caption(CaptionSpriteReward5);
                StoryGlobals::StoreSlot(38, 1);
            }
            Show(rewardObject5);
            SpendToken(27);
        }
        break;
    default:
        break;
    }
    // Reset before the effect, so the count is already 0 if a missing effect object or anchor
    // raises below.
    tapCount = 0;
    Need(effectObject)->get_transform()->set_position(Need(effectAnchor)->get_transform()->get_position());
    Show(effectObject);
    TimedDestroyer* effect = Need(effectObject->GetComponent<TimedDestroyer>());
    effect->delay = 6.0f;
    effect->Restart();
}

void SpriteStoryStep::ToggleAndFollow()
{
    // True goes with object B and follower B, false with A. Advance uses the same pairing, so an
    // action of kind 1 sends the follower that the last toggle sent.
    const bool wasToggled = toggled;
    toggled = !toggled;
    if (wasToggled)
    {
        Hide(toggleObjectB);
        Show(toggleObjectA);
        SendFollower(followerA);
    }
    else
    {
        Show(toggleObjectB);
        Hide(toggleObjectA);
        SendFollower(followerB);
    }
}

System::Collections::IEnumerator* SpriteStoryStep::Routine1(int32_t kind) { return SpawnAfterAction(this, kind); }

// Registers a method under its own C++ name. SetUp is written out by hand because the runtime
// knows it as Awake.
#define SPRITE_CALL(Name) ORVANE_METHOD(#Name, &SpriteStoryStep::Name, kOrvaneInstance, kOrvaneNotVirtual);

ORVANE_CLASS(SpriteStoryStep, "", "SpriteStoryStep", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(unlockedColor, kOrvaneFieldPublic);
    ORVANE_FIELD(lockedColor, kOrvaneFieldPublic);
    ORVANE_FIELD(variant, kOrvaneFieldPublic);
    ORVANE_FIELD(variantObject1, kOrvaneFieldPublic);
    ORVANE_FIELD(variantObject2, kOrvaneFieldPublic);
    ORVANE_FIELD(variantObject3, kOrvaneFieldPublic);
    ORVANE_FIELD(variantObject4, kOrvaneFieldPublic);
    ORVANE_FIELD(variantObject5, kOrvaneFieldPublic);
    ORVANE_FIELD(tapCount, kOrvaneFieldPublic);
    ORVANE_FIELD(effectObject, kOrvaneFieldPublic);
    ORVANE_FIELD(effectAnchor, kOrvaneFieldPublic);
    ORVANE_FIELD(rewardObject1, kOrvaneFieldPublic);
    ORVANE_FIELD(rewardObject2, kOrvaneFieldPublic);
    ORVANE_FIELD(rewardObject3, kOrvaneFieldPublic);
    ORVANE_FIELD(rewardObject4, kOrvaneFieldPublic);
    ORVANE_FIELD(rewardObject5, kOrvaneFieldPublic);
    ORVANE_FIELD(toggleObjectA, kOrvaneFieldPublic);
    ORVANE_FIELD(toggleObjectB, kOrvaneFieldPublic);
    ORVANE_FIELD(namePart, kOrvaneFieldPublic);
    ORVANE_FIELD(toggled, kOrvaneFieldPublic);
    ORVANE_FIELD(followerA, kOrvaneFieldPublic);
    ORVANE_FIELD(followerB, kOrvaneFieldPublic);
    ORVANE_FIELD(spawnPointA, kOrvaneFieldPublic);
    ORVANE_FIELD(spawnPointB, kOrvaneFieldPublic);
    ORVANE_FIELD(spawnPrefab, kOrvaneFieldPublic);
    ORVANE_FIELD(playerObject, kOrvaneFieldPublic);
    ORVANE_METHOD("Awake", &SpriteStoryStep::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    SPRITE_CALL(ShowNextVariant)
    SPRITE_CALL(Advance)
    SPRITE_CALL(ToggleAndFollow)
    SPRITE_CALL(Routine1)
}
