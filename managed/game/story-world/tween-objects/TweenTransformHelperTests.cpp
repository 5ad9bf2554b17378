/*
 * Tests of an item that an openable chest spawns, raises, turns, grows and lets go.
 * MakeChestWithItem has to come first in a test, because it builds the chest and gives the item
 * helper its prefab and offset. A test then changes settings, toggles the chest and steps frames.
 * The checks read both the helper's fields and the item's own transform and faders, with waits
 * measured from a time marked at the toggle.
 */
#include "Runtime/Testing/ConsoleCapture.h"
#include "managed/game/story-world/camera-and-effects/MaterialEffects.h"
#include "managed/game/story-world/tween-objects/OpenableObjectTest.h"

namespace
{
using VorelEngine::GameObject;
using VorelEngine::Vector3;

class TweenTransformHelperTest : public OpenableObjectTest
{
protected:
    // A chest at (5, 0, 0) whose item comes from a prefab stored at (0, 1, 0), with the offset.
    void MakeChestWithItem(Vector3 itemOffset = Vector3 { 0, 0.5f, 0 })
    {
        Parts parts;
        parts.itemHelper = true;
        parts.soundPlayer = false;
        MakeChest(parts, Vector3 { 5, 0, 0 });
        // The prefab and the offset go in before Activate, so the scripts start with them in
        // place.
        prefab = MakeObject("Gem");
        prefab->get_transform()->set_position(Vector3 { 0, 1, 0 });
        items->itemPrefab = prefab;
        items->itemOffset = itemOffset;
        Activate();
        Step();
    }
    // Steps until the time since the mark passes the seconds.
    void StepUntil(float since, float seconds)
    {
        // Stops on the first step at or past the target, so it can overshoot by up to one step:
        // with steps of 1/60 s, a wait of 0.24 s ends after 15 of them, at 0.25 s.
        while (Time() - since < seconds)
            Step();
    }
    static int32_t Faders(GameObject* object) { return static_cast<int32_t>(object->GetComponents<MaterialFader>()->Length()); }

    GameObject* prefab = nullptr;
};

TEST_F(TweenTransformHelperTest, OpeningSpawnsTheItemAtItsOffsetAndRaisesItAfterTheDelay)
{
    MakeChestWithItem();
    helper->bounceAmount = 0.0f;  // the item is a child: a bouncing chest would move it
    ConsoleCapture console;
    helper->Toggle();
    const float opened = Time();
    Step();
    GameObject* item = items->item;
    ASSERT_TRUE(Game::Alive(item));
    EXPECT_EQ(Position(item), (Vector3 { 5, 1.5f, 0 })) << "the object's, the prefab's own and the offset";
    EXPECT_EQ(item->get_transform()->get_parent(), chest->get_transform());
    ASSERT_EQ(Faders(item), 1);
    EXPECT_TRUE(item->GetComponent<MaterialFader>()->spinning) << "spin mode";
    EXPECT_EQ(item->GetComponent<MaterialFader>()->spin, (Vector3 { 0, -1, 0 }));
    StepUntil(opened, 0.24f);
    EXPECT_EQ(Position(item).y, 1.5f) << "the rise waits for its delay";
    // The risen height is 0 + 0.5 + 2 = 2.5: the prefab's own height of 1 counts in the spawn
    // height of 1.5 but not in the rise.
    StepUntil(opened, 1.3f);
    EXPECT_EQ(Position(item), (Vector3 { 5, 2.5f, 0 })) << "risen by 2 from the object's position and the offset";
    EXPECT_EQ(items->riseProgress, 1.0f);
    EXPECT_EQ(items->riseState, 0) << "the start and done messages went to the item";
    EXPECT_TRUE(console.Text().empty()) << "nothing on the item answers them: " << console.Text();

    // Closing releases the item and hands it to a fader, which takes it away after its delay.
    Step(60);
    helper->Toggle();
    Step();
    // From here the item is followed through the local pointer, since the helper has forgotten it.
    EXPECT_EQ(items->item, nullptr);
    EXPECT_EQ(item->get_transform()->get_parent(), nullptr);
    MaterialFader* fader = item->GetComponent<MaterialFader>();
    EXPECT_EQ(fader->fadeDelay, 1.0f);
    const float closed = Time();
    // The three waits bracket the delay and the fade: 0.95 s is just before the fade starts, 1.9 s
    // is inside it and 2.1 s is just after it ends.
    StepUntil(closed, 0.95f);
    EXPECT_FALSE(fader->fading);
    StepUntil(closed, 1.9f);
    EXPECT_TRUE(fader->fading);
    EXPECT_TRUE(Game::Alive(item));
    StepUntil(closed, 2.1f);
    EXPECT_FALSE(Game::Alive(item));

    // The next opening makes a new item.
    Step(60);
    helper->Toggle();
    Step();
    EXPECT_TRUE(Game::Alive(items->item));
    EXPECT_NE(items->item, item);
}

TEST_F(TweenTransformHelperTest, WithoutBouncesTheItemRisesAlongTheObjectsOwnAxes)
{
    MakeChestWithItem(Vector3 { 0, 0, 0 });
    helper->bounceEnabled = false;
    items->riseOffset = Vector3 { 2, 0, 0 };
    // A quarter turn about y takes the local rise (2, 0, 0) to (0, 0, -2) in the world, so the
    // item ends at (5, 0, -2).
    chest->get_transform()->set_rotation(VorelEngine::Quaternion::Euler(0, 90, 0));
    helper->Toggle();
    const float opened = Time();
    StepUntil(opened, 1.4f);
    const Vector3 risen = Position(items->item);
    EXPECT_NEAR(risen.x, 5.0f, 1e-4f);
    EXPECT_NEAR(risen.z, -2.0f, 1e-4f) << "the object's x axis points along -z";

    helper->bounceEnabled = true;
    // Setting the progress by hand poses the item at once, without a tween: (5, 0, 0) + (2, 0, 0)
    // = (7, 0, 0).
    items->SetRiseProgress(1.0f);
    EXPECT_EQ(Position(items->item), (Vector3 { 7, 0, 0 })) << "in world space, ignoring the rotation";
}

TEST_F(TweenTransformHelperTest, TurnAndGrowTweensPoseTheItemAndDismissalCanDestroyAtOnce)
{
    MakeChestWithItem();
    items->turnMode = 2;
    items->growMode = 1;
    helper->Toggle();
    const float opened = Time();
    Step();
    GameObject* item = items->item;
    EXPECT_EQ(Faders(item), 0) << "the turn tween instead of a spinner";
    StepUntil(opened, 0.45f);
    EXPECT_EQ(item->get_transform()->get_localScale(), (Vector3 { 1, 1, 1 }));
    StepUntil(opened, 1.6f);
    EXPECT_EQ(item->get_transform()->get_localScale(), (Vector3 { 2, 2, 2 }));
    EXPECT_EQ(items->growProgress, 1.0f);
    // At 2 s a turn an even pace gives 2.5 turns here, so the bounds leave half a turn on either
    // side for the delay and the step length.
    StepUntil(opened, 5.0f);
    EXPECT_GT(items->turnProgress, 2.0f);
    EXPECT_LT(items->turnProgress, 3.0f);
    // The rotation follows from the progress alone: 2.5 turns are 900 degrees, which is the same
    // pose as half a turn.
    EXPECT_TRUE(VorelEngine::Quaternion::op_Equality(item->get_transform()->get_localRotation(),
        VorelEngine::Quaternion::AngleAxis(items->turnProgress * 360.0f, Vector3 { 0, -1, 0 })));
    StepUntil(opened, 9.8f);
    EXPECT_LT(items->turnProgress, 5.0f);
    StepUntil(opened, 10.1f);
    EXPECT_EQ(items->turnProgress, 5.0f) << "five turns over ten seconds";

    items->DismissItem(0.0f);
    EXPECT_EQ(items->item, nullptr);
    // The helper lets go of the item within the call, but the item is checked for destruction only
    // after a step.
    Step();
    EXPECT_FALSE(Game::Alive(item));
    EXPECT_EQ(items->dismissDelay, 0.0f);
}

TEST_F(TweenTransformHelperTest, AKeptItemSpinsFasterAtEveryOpening)
{
    MakeChestWithItem();
    items->dismissOnClose = false;
    helper->Toggle();
    Step(90);
    GameObject* item = items->item;
    helper->Toggle();
    Step(60);
    EXPECT_EQ(items->item, item) << "detached but kept";
    EXPECT_EQ(item->get_transform()->get_parent(), nullptr);
    helper->Toggle();
    Step(2);
    EXPECT_EQ(items->item, item) << "nothing new is spawned";
    // One fader for each opening: the second spinner joins the first on the same item instead of
    // replacing it.
    EXPECT_EQ(Faders(item), 2);
    EXPECT_TRUE(items->EventHandler15() == item);
    EXPECT_TRUE(items->EventHandler14() == prefab);
    // False even just after an opening, because it reads the rise and grow states, and the
    // messages that would change them go to the item.
    EXPECT_FALSE(items->EventHandler13());
}
}
