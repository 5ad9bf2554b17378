/*
 * Drives the step by calling its methods directly and then reads the slots, the pending caption,
 * the saved preferences and the objects it showed. The fixture puts the step on a player object
 * whose disabled director serves the sound cues. Slots are shared static state: a test sets them
 * before MakeStep when the tints depend on them, and the table test resets them for each case. The
 * journal is cleared after set-up, so that only writes made by the actions are compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Graphics/Sprites/SpriteRenderer.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/sprites/SpriteRenderer.h"
#include "managed/game/story-director/StoryDirector.h"
#include "managed/game/story-world/movers/Followers.h"
#include "managed/game/story-world/movers/MoverSceneTest.h"
#include "managed/game/story-world/movers/TimedComponents.h"
#include "managed/game/story-world/steps/SpriteStoryStep.h"

namespace
{
using GameTesting::PrefsJournal;
using VorelEngine::Color;
using VorelEngine::GameObject;
using VorelEngine::Vector3;
using Lines = std::vector<std::string>;

const Color kUnlocked { 0.0f, 1.0f, 0.0f, 1.0f };
const Color kLocked { 0.5f, 0.5f, 0.5f, 1.0f };

class SpriteStoryStepTest : public GameTesting::MoverSceneTest
{
protected:
    void SetUp() override
    {
        // The globals come before the director, which is given their object, and the player must
        // bear the name that the step's set-up searches for.
        MoverSceneTest::SetUp();
        globals = MakeGlobals();
        player = MakeAt(Lit(ObjectPlayer).c_str(), Vector3 {});
        StoryDirector* director = Add<StoryDirector>(player);
        director->globalsObject = globals->get_gameObject();
        director->set_enabled(false);   // only its sound cues are used here
    }
    // The scene keeps the actions' copies past the test.
    void TearDown() override
    {
        // The copy is destroyed at once, so the next Find gives another one or null and the loop
        // ends.
        while (GameObject* copy = GameObject::Find(OrvaneNewString("Sparkle(Clone)")))
            VorelEngine::Object::DestroyImmediate(copy);
        MoverSceneTest::TearDown();
    }
    GameObject* Hidden(const char* name)
    {
        GameObject* object = MakeObject(name);
        object->SetActive(false);
        return object;
    }
    // The rest target and the destination are separate objects, which lets Sent tell by the
    // pointer alone where the follower is heading.
    NamedTargetFollower* Follower(const char* name, Vector3 position)
    {
        return Make<NamedTargetFollower>(name, position, [&](NamedTargetFollower* f) {
            f->restTarget = MakeAt("Rest", position);
            f->destination = MakeAt("Destination", position + Vector3 { 0, 0, 5 });
            f->speed = 1.0f;
        });
    }
    // The step on the player with every field assigned; the slots are read by its set-up.
    SpriteStoryStep* MakeStep()
    {
        return AddConfigured<SpriteStoryStep>(player, [&](SpriteStoryStep* s) {
            s->unlockedColor = kUnlocked;
            s->lockedColor = kLocked;
            // Pointers to the step's fields, so one loop can fill both numbered groups.
            GameObject** variants[] = { &s->variantObject1, &s->variantObject2, &s->variantObject3, &s->variantObject4,
                &s->variantObject5 };
            GameObject** rewards[] = { &s->rewardObject1, &s->rewardObject2, &s->rewardObject3, &s->rewardObject4, &s->rewardObject5 };
            for (int n = 0; n < 5; ++n)
            {
                *variants[n] = MakeObject("Variant");
                Add<VorelEngine::SpriteRenderer>(*variants[n]);
                *rewards[n] = Hidden("Reward");
            }
            s->effectObject = MakeObject("Effect");
            // A delay of 100 is far from the 6 that a reward sets, so the effect's end after six
            // seconds proves that the step changed it.
            Add<TimedDestroyer>(s->effectObject)->delay = 100.0f;
            s->effectObject->SetActive(false);
            // The anchor is away from the origin, so the test can see that the effect was moved.
            s->effectAnchor = MakeAt("Anchor", Vector3 { 4, 5, 6 });
            s->toggleObjectA = MakeObject("Toggle A");
            s->toggleObjectB = Hidden("Toggle B");
            s->followerA = Follower("Follower A", Vector3 { 10, 0, 0 })->get_gameObject();
            s->followerB = Follower("Follower B", Vector3 { 20, 0, 0 })->get_gameObject();
            // The two points differ in x, 1 for A and 2 for B, so a copy's position tells which
            // kind spawned it.
            s->spawnPointA = MakeAt("Spawn A", Vector3 { 1, 0, 0 })->get_transform();
            s->spawnPointB = MakeAt("Spawn B", Vector3 { 2, 0, 0 })->get_transform();
            // Copies are named "Sparkle(Clone)", the name searched for at tear-down; the original
            // does not match it.
            s->spawnPrefab = MakeObject("Sparkle");
        });
    }
    SpriteStoryStep* MakeStepOnVariant(int32_t variant)
    {
        SpriteStoryStep* step = MakeStep();
        // Set-up leaves variant 1 showing, so variant 3 takes two calls. The variant asked for
        // must be from 1 to 5, or the loop would not end.
        while (step->variant != variant)
            step->ShowNextVariant();
        return step;
    }
    // Three actions of the kind; the last caption requested, "" for none.
    std::string ThreeActions(SpriteStoryStep* step, int32_t kind)
    {
        // Cleared first, so a caption left by earlier actions is not taken for a new one.
        StoryGlobals::captionPending = false;
        for (int n = 0; n < 3; ++n)
            step->Advance(kind);
        return StoryGlobals::captionPending ? Utf8(StoryGlobals::pendingCaption) : std::string();
    }
    static Color Tint(GameObject* object)
    {
        // Reads the colour from the native renderer behind the managed object, so the check covers
        // what the engine itself holds.
        const ColorRGBAf color = static_cast<::SpriteRenderer*>(object->GetComponent<VorelEngine::SpriteRenderer>()->m_CachedPtr)->m_Color;
        return Color { color.r, color.g, color.b, color.a };
    }
    // Exact comparison is enough, because the tint is stored and read back without arithmetic.
    static bool Same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
    static bool Sent(GameObject* follower)
    {
        NamedTargetFollower* f = follower->GetComponent<NamedTargetFollower>();
        return f->currentTarget == f->destination;
    }
    static std::string Composed(GameLiteral name, GameLiteral suffix) { return Lit(CaptionSpritePrefix) + Lit(name) + Lit(suffix); }
    // Builds the journal line for a saved slot: Saved(69, 1) is "set ", the key prefix, then "69
    // 1".
    static std::string Saved(int slot, int value) { return "set " + Lit(PrefKeySlot) + std::to_string(slot) + " " + std::to_string(value); }
    // The integer preferences written since the journal was cleared.
    static Lines Writes()
    {
        Lines writes;
        for (const std::string& line : PrefsJournal())
        {
            // Searching backwards from position 0 can match only at the start, so this keeps the
            // lines that begin with "set ".
            if (line.rfind("set ", 0) == 0)
                writes.push_back(line);
        }
        return writes;
    }

    StoryGlobals* globals = nullptr;
    GameObject* player = nullptr;
};

TEST_F(SpriteStoryStepTest, SetUpTintsTheLockedVariantsAndShowsTheFirstAndTheVariantsCycle)
{
    // Set before the step is made, since the tints are chosen in set-up. Slot 34 belongs to
    // variant 5, hence the last true in the table below.
    StoryGlobals::Slot(34) = 1;
    SpriteStoryStep* step = MakeStep();
    EXPECT_EQ(step->playerObject, player);
    const bool unlocked[] = { true, true, false, false, true };
    for (int32_t n = 1; n <= 5; ++n)
    {
        EXPECT_TRUE(Same(Tint(step->VariantObject(n)), unlocked[n - 1] ? kUnlocked : kLocked)) << n;
        EXPECT_EQ(step->VariantObject(n)->get_activeSelf(), n == 1) << n;
    }
    EXPECT_EQ(step->variant, 1);
    // A count under way, so the first change of variant has something to reset.
    step->tapCount = 2;
    // Variant 1 is showing, so five calls pass through the rest and come back to it.
    for (int32_t expected : { 2, 3, 4, 5, 1 })
    {
        step->ShowNextVariant();
        EXPECT_EQ(step->variant, expected);
        EXPECT_EQ(step->tapCount, 0);
        for (int32_t n = 1; n <= 5; ++n)
            EXPECT_EQ(step->VariantObject(n)->get_activeSelf(), n == expected) << expected << " " << n;
    }
}

TEST_F(SpriteStoryStepTest, TheFirstVariantsCaptionTakesTheNameOfTheActionsKindAndToggle)
{
    struct Case
    {
        const char* name;
        bool toggled;
        int32_t kind;
        GameLiteral namePart;
        bool followerASent, followerBSent;
    };
    // With kind 1 the flag picks both name and follower; kind 0 sends neither follower and gets
    // its name from variant 1's reward.
    const Case cases[] = {
        { "kind 1", false, 1, TextSpriteNameB, true, false },
        { "kind 1, toggled", true, 1, TextSpriteNameA, false, true },
        { "kind 0", false, 0, TextSpriteNameC, false, false },
    };
    for (const Case& c : cases)
    {
        // Filled again for each case, since each one spends a token and must end at 4.
        StoryGlobals::Slot(26) = 5;
        SpriteStoryStep* step = MakeStep();
        // Set directly, because ToggleAndFollow would itself send a follower and spoil the checks
        // below.
        step->toggled = c.toggled;
        PrefsJournal().clear();
        EXPECT_EQ(ThreeActions(step, c.kind), Composed(c.namePart, CaptionSpriteSuffix1)) << c.name;
        EXPECT_EQ(Sent(step->followerA), c.followerASent) << c.name;
        EXPECT_EQ(Sent(step->followerB), c.followerBSent) << c.name;
        EXPECT_TRUE(step->rewardObject1->get_activeSelf()) << c.name;
        EXPECT_EQ(StoryGlobals::Slot(26), 4) << c.name;
        EXPECT_EQ(Writes(), Lines {}) << "token counts are not saved; " << c.name;
        EXPECT_EQ(step->tapCount, 0) << c.name;
        // Only the component goes; the player stays and takes the next case's step, which comes
        // with new followers and rewards.
        VorelEngine::Object::DestroyImmediate(step);
    }
}

TEST_F(SpriteStoryStepTest, EachVariantsRewardByItsSlots)
{
    struct Case
    {
        const char* name;
        int32_t variant;
        std::vector<std::pair<int32_t, int32_t>> slots;
        std::string caption;
        int32_t tokens26, tokens27;  // afterwards; 3 and 3 before
        Lines saved;
        bool rewardShown;
    };
    // The actions are of kind 0, which empties the name, so the composed captions for variants 2
    // and 3 are just prefix and suffix. Locked and pending rows keep both counts at 3, while the
    // others lose one token from their own slot. The rows with slot 69 at 3 or slot 30 at 1 save
    // nothing, because progress already made is left alone.
    const Case cases[] = {
        { "2", 2, {}, Lit(CaptionSpritePrefix) + Lit(CaptionSpriteSuffix2), 2, 3, { Saved(69, 1) }, true },
        { "2 after 69 = 3", 2, { { 69, 3 } }, Lit(CaptionSpritePrefix) + Lit(CaptionSpriteSuffix2), 2, 3, {}, true },
        { "3 locked", 3, {}, Lit(CaptionSpriteLocked3), 3, 3, {}, false },
        { "3", 3, { { 29, 1 } }, Lit(CaptionSpritePrefix) + Lit(CaptionSpriteSuffix3), 2, 3, { Saved(30, 1) }, true },
        { "3 again", 3, { { 29, 1 }, { 30, 1 } }, Lit(CaptionSpritePrefix) + Lit(CaptionSpriteSuffix3), 2, 3, {}, true },
        { "4 locked", 4, {}, Lit(CaptionSpriteLocked4), 3, 3, {}, false },
        { "4", 4, { { 35, 1 } }, Lit(CaptionSpriteReward4), 2, 3, { Saved(36, 1) }, true },
        { "5 locked", 5, {}, Lit(CaptionSpriteLocked5), 3, 3, {}, false },
        { "5 pending", 5, { { 34, 1 } }, Lit(CaptionSpritePending5), 3, 3, {}, false },
        { "5", 5, { { 34, 1 }, { 37, 1 } }, Lit(CaptionSpriteReward5), 3, 2, { Saved(38, 1) }, true },
        { "5 again", 5, { { 34, 1 }, { 37, 1 }, { 38, 1 } }, Lit(CaptionSpriteRepeat5), 3, 2, {}, true },
    };
    for (const Case& c : cases)
    {
        // Brings the slots back to their starting values, or an unlock from one case would carry
        // over into the next.
        StoryGlobals::StaticInit();
        StoryGlobals::Slot(26) = 3;
        StoryGlobals::Slot(27) = 3;
        for (auto [slot, value] : c.slots)
            StoryGlobals::Slot(slot) = value;
        SpriteStoryStep* step = MakeStepOnVariant(c.variant);
        // Cleared after the step has reached its variant, so the writes compared below belong to
        // the three actions.
        PrefsJournal().clear();
        EXPECT_EQ(ThreeActions(step, 0), c.caption) << c.name;
        EXPECT_EQ(StoryGlobals::Slot(26), c.tokens26) << c.name;
        EXPECT_EQ(StoryGlobals::Slot(27), c.tokens27) << c.name;
        EXPECT_EQ(Writes(), c.saved) << c.name;
        EXPECT_EQ(step->RewardObject(c.variant)->get_activeSelf(), c.rewardShown) << c.name;
        // A locked or pending variant also restarts the count and shows the effect, because a
        // token was there; it is just not spent.
        EXPECT_EQ(step->tapCount, 0) << "reset after every outcome; " << c.name;
        EXPECT_TRUE(step->effectObject->get_activeSelf()) << c.name;
        EXPECT_EQ(Position(step->effectObject), (Vector3 { 4, 5, 6 })) << c.name;
        EXPECT_EQ(step->effectObject->GetComponent<TimedDestroyer>()->delay, 6.0f) << c.name;
        VorelEngine::Object::DestroyImmediate(step);
    }
}

TEST_F(SpriteStoryStepTest, ALockedRewardSpendsNoTokenButShowsTheEffectForSixSeconds)
{
    StoryGlobals::Slot(26) = 2;
    SpriteStoryStep* step = MakeStepOnVariant(3);
    step->Advance(0);
    step->Advance(0);
    EXPECT_EQ(step->tapCount, 2);
    EXPECT_FALSE(step->effectObject->get_activeSelf());
    // Two actions are already counted, so the first of these three completes the count and posts
    // the caption. The other two bring the count back to 2 and post nothing, which leaves that
    // caption pending.
    EXPECT_EQ(ThreeActions(step, 0), Lit(CaptionSpriteLocked3)) << "the third of these";
    EXPECT_EQ(StoryGlobals::Slot(26), 2);
    EXPECT_TRUE(step->effectObject->get_activeSelf());
    // At 60 frames a second the effect lasts 360 frames. It must be there after 357 and gone after
    // 363, which leaves three frames of slack on each side.
    Frames(6 * 60 - 3);
    EXPECT_TRUE(step->effectObject->get_activeSelf());
    Frames(6);
    EXPECT_FALSE(step->effectObject->get_activeSelf());
}

TEST_F(SpriteStoryStepTest, WithoutATokenEveryActionFromTheThirdOnOnlyAsksForOne)
{
    StoryGlobals::Slot(26) = 0;
    StoryGlobals::Slot(27) = 0;
    // Slots 34 and 37 would let variant 5 pay out, so only the missing token can stop it at the
    // end of this test.
    StoryGlobals::Slot(34) = 1;
    StoryGlobals::Slot(37) = 1;
    SpriteStoryStep* step = MakeStepOnVariant(2);
    PrefsJournal().clear();
    EXPECT_EQ(ThreeActions(step, 0), Lit(CaptionSpriteNoToken));
    // The count is kept without a token, so the fourth action passes the threshold too and asks
    // again.
    EXPECT_EQ(step->tapCount, 3);
    // Cleared so that the caption checked next must come from the fourth action.
    StoryGlobals::captionPending = false;
    step->Advance(0);
    EXPECT_TRUE(StoryGlobals::captionPending);
    EXPECT_EQ(Utf8(StoryGlobals::pendingCaption), Lit(CaptionSpriteNoToken));
    EXPECT_EQ(step->tapCount, 4);
    EXPECT_FALSE(step->rewardObject2->get_activeSelf());
    EXPECT_FALSE(step->effectObject->get_activeSelf());
    EXPECT_EQ(StoryGlobals::Slot(26), 0);
    EXPECT_EQ(Writes(), Lines {});

    // Three changes lead from variant 2 to 5, and each one sets the count to 0, so three new
    // actions are needed.
    step->ShowNextVariant();
    step->ShowNextVariant();
    step->ShowNextVariant();
    EXPECT_EQ(ThreeActions(step, 0), Lit(CaptionSpritePending5)) << "variant 5 asks for a slot-27 token";
    EXPECT_FALSE(step->rewardObject5->get_activeSelf());
}

TEST_F(SpriteStoryStepTest, EachActionSpawnsWithItsKindsCueAndTheToggleAlternatesTheFollowers)
{
    SpriteStoryStep* step = MakeStep();
    // Drops clips played so far, so the next reading holds only the cues of the two actions.
    NewClips();
    step->Advance(0);
    step->Advance(1);
    // The wait of half a second is 30 frames: nothing may sound after 29, and both cues must have
    // played after 31.
    Frames(29);
    EXPECT_TRUE(NewClips().empty());
    Frames(2);
    EXPECT_EQ(NewClips(), (std::vector<int> { 1, 2 })) << "cues 5 and 6";
    std::vector<float> spawnedAt;
    while (GameObject* copy = GameObject::Find(OrvaneNewString("Sparkle(Clone)")))
    {
        spawnedAt.push_back(Position(copy).x);
        // Removed at once so that Find moves on to the other copy.
        VorelEngine::Object::DestroyImmediate(copy);
    }
    // Sorted because the order in which Find returns the copies is not part of the check.
    std::sort(spawnedAt.begin(), spawnedAt.end());
    EXPECT_EQ(spawnedAt, (std::vector<float> { 1.0f, 2.0f })) << "at spawn point A for kind 0, B for kind 1";

    NamedTargetFollower* a = step->followerA->GetComponent<NamedTargetFollower>();
    NamedTargetFollower* b = step->followerB->GetComponent<NamedTargetFollower>();
    // The action of kind 1 above has already sent follower A, so it is put back to rest before the
    // test checks that the toggle sends B alone.
    a->currentTarget = a->restTarget;
    step->ToggleAndFollow();
    EXPECT_TRUE(step->toggled);
    EXPECT_TRUE(step->toggleObjectB->get_activeSelf());
    EXPECT_FALSE(step->toggleObjectA->get_activeSelf());
    EXPECT_TRUE(Sent(step->followerB));
    EXPECT_FALSE(Sent(step->followerA));
    // Follower B was sent by the first toggle and is put back, so the second must be seen to send
    // A alone.
    b->currentTarget = b->restTarget;
    step->ToggleAndFollow();
    EXPECT_FALSE(step->toggled);
    EXPECT_FALSE(step->toggleObjectB->get_activeSelf());
    EXPECT_TRUE(step->toggleObjectA->get_activeSelf());
    EXPECT_TRUE(Sent(step->followerA));
    EXPECT_FALSE(Sent(step->followerB));
}

TEST_F(SpriteStoryStepTest, AMissingEffectAnchorEndsTheRewardAfterItsCaptionAndToken)
{
    StoryGlobals::Slot(26) = 1;
    SpriteStoryStep* step = MakeStep();
    // Taken away after set-up, which does not use it; the reward reaches for it only once the
    // caption and the token are done.
    step->effectAnchor = nullptr;
    step->Advance(0);
    step->Advance(0);
    // The third action raises, and the description must begin with the exception's name.
    EXPECT_EQ(DescribeRaised([&] { step->Advance(0); }).rfind("System.NullReferenceException", 0), 0u);
    EXPECT_EQ(Utf8(StoryGlobals::pendingCaption), Composed(TextSpriteNameC, CaptionSpriteSuffix1));
    EXPECT_EQ(StoryGlobals::Slot(26), 0);
    // The count was reset before the anchor was needed, so the next reward again takes three
    // actions. The effect stays hidden because it is shown only after it has been moved.
    EXPECT_EQ(step->tapCount, 0);
    EXPECT_FALSE(step->effectObject->get_activeSelf());
}
}
