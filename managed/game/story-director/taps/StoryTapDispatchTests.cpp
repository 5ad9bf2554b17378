// Taps through the screen reaching the release chain's handlers: the one ray, the row of the hit's
// tag, and what the handler's tapHandled means for the remembered ground tap.
#include <gtest/gtest.h>

#include "managed/game/story-director/StoryPlayerRigTest.h"
#include "managed/game/story-world/movers/TimedComponents.h"

namespace
{
using VorelEngine::GameObject;
using VorelEngine::Vector3;

// Drives the director with taps at world points instead of starting a routine directly, so the
// hit, its tag and the handler are all part of what is tested.
class StoryTapDispatchTest : public GameTesting::StoryPlayerRigTest
{
protected:
    void SetUp() override
    {
        StoryPlayerRigTest::SetUp();
        // Adds the two tags these tests need on top of the rig's, at the fifth and sixth ids after
        // the first user tag.
        const GameLiteral more[] = { TagReaction01, TagPickup };
        for (int n = 0; n < static_cast<int>(std::size(more)); ++n)
            tags.Get().RegisterDefaultTag(TagManager::kFirstUserTag + 5 + n, Lit(more[n]).c_str());
    }
    GameObject* TaggedBox(const char* name, Vector3 center, GameLiteral tag)
    {
        GameObject* box = Box(name, center, Vector3 { 1, 1, 1 });
        box->set_tag(GameText(tag));
        return box;
    }
    static std::string Caption() { return Utf8(StoryGlobals::pendingCaption); }
};

TEST_F(StoryTapDispatchTest, AFarReactionTapGrantsItsSlotsAndEndsTheWalksBackToTheRememberedGroundTap)
{
    Begin();
    // The player will stand near 12, 12 when this is tapped, so the box is about 18 units away,
    // far beyond reach.
    GameObject* reaction = TaggedBox("Reaction", Vector3 { 30, 0.5f, 10 }, TagReaction01);
    Add<TapChoiceMarker>(reaction)->grantsSlot42 = true;
    const Vector3 remembered { 12, 0, 12 };
    TapAt(remembered);
    // Lets the walk to the remembered point finish; the later check that walking is false would
    // mean nothing if the player were still on the way.
    WalkFrames(300);
    ASSERT_FALSE(director->walking);

    TapAt(reaction->get_transform()->get_position());
    EXPECT_EQ(StoryGlobals::Slot(42), 1) << "granted from 18 away";
    EXPECT_TRUE(director->tapHandled);
    EXPECT_FALSE(director->reactionActive) << "out of reach: no reaction runs";
    EXPECT_EQ(facer->target, reaction) << "the player turns to it";
    EXPECT_FALSE(director->walking) << "a handled tap walks back to nothing";

    TapAt(Vector3 { 14, 0, 14 });
    EXPECT_TRUE(director->walking) << "the ground's own hold still walks";
    EXPECT_NEAR(director->groundTapPoint.x, remembered.x, 0.01f) << "but nothing new is remembered";
}

TEST_F(StoryTapDispatchTest, APickupTappedOutOfReachOnlyWaitsAndOneInReachIsTakenAndCaptioned)
{
    Begin();
    // Makes a pickup of kind 1, the kind whose caption the last check expects.
    auto pickup = [&](const char* name, Vector3 at) {
        GameObject* box = TaggedBox(name, at, TagPickup);
        PickupMarker* marker = Add<PickupMarker>(box);
        marker->kind = 1;
        marker->price = 0;
        return box;
    };
    GameObject* far = pickup("Far pickup", Vector3 { 30, 0.5f, 20 });
    TapAt(far->get_transform()->get_position());
    EXPECT_TRUE(director->busy);
    EXPECT_TRUE(far->get_activeSelf());
    EXPECT_FALSE(director->tapHandled) << "a pickup never marks the tap handled";
    // One frame more than a second at 60 frames, so the wait that clears busy has run out before
    // the second pickup is tapped.
    Frames(61);
    EXPECT_FALSE(director->busy) << "cleared a second later";

    GameObject* near = pickup("Near pickup", Vector3 { 13, 0.5f, 10 });
    TapAt(near->get_transform()->get_position());
    EXPECT_FALSE(near->get_activeSelf()) << "taken";
    EXPECT_TRUE(StoryGlobals::captionPending);
    EXPECT_EQ(Caption(), Lit(CaptionPickup01));
}
}
