/*
 * Checks how an override controller rewrites its base's clips, passes changes on and copes with a
 * missing or destroyed base. SetUp makes an awoken base that plays a, b, a, with x and y as spare
 * clips for replacements, and the tests put overrides on top of it. Expected lists are written as
 * instance ids, which can still be compared after a clip is destroyed. Message tests attach a
 * counter with Watch and then change or clean up the base or a clip.
 */
#include "Runtime/Animation/Controllers/AnimatorOverrideController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "Runtime/Animation/Controllers/AnimatorControllerTestFixture.h"
#include "Runtime/Animation/Bindings/ControllerBindingSet.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"

namespace
{
class AnimatorOverrideControllerTest : public AnimatorControllerTest
{
protected:
    void SetUp() override
    {
        AnimatorControllerTest::SetUp();
        a = MakeClip();
        b = MakeClip();
        x = MakeClip();
        y = MakeClip();
        // Clip a appears twice, so the tests can tell the full clip list, which keeps repeats,
        // from the dependency list, which does not.
        base = MakeController({ a, b, a });
        base->GetMutableTOS()[11] = "Base Layer.Idle";
        // Awoken before an override is put on top, so the base has its bindings and clip links by
        // then.
        base->AwakeFromLoad(0);
    }

    static InstanceID ID(const Object* object) { return object->GetInstanceID(); }

    AnimationClip* a = nullptr;
    AnimationClip* b = nullptr;
    AnimationClip* x = nullptr;
    AnimationClip* y = nullptr;
    AnimatorController* base = nullptr;
};
}

TEST_F(AnimatorOverrideControllerTest, ReplacementsRewriteTheBaseClipsInOrder)
{
    AnimatorOverrideController* controller = MakeOverride(base, { { ID(a), ID(x) } });
    EXPECT_EQ((std::vector<InstanceID> { ID(x), ID(b), ID(x) }), IDs(controller->GetAnimationClips()));

    // One entry per distinct base clip, in ascending id order.
    const InstanceID low = std::min(ID(a), ID(b));
    // Which of a and b has the lower id depends on how ids were handed out, so the expectation is
    // worked out. If a is lower, the list is x, 0; otherwise it is 0, x.
    const InstanceID replacementOfLow = low == ID(a) ? ID(x) : 0;
    const InstanceID replacementOfHigh = low == ID(a) ? 0 : ID(x);
    EXPECT_EQ((std::vector<InstanceID> { replacementOfLow, replacementOfHigh }), IDs(controller->GetDependencyClips()));
}

TEST_F(AnimatorOverrideControllerTest, OfTwoEntriesForOneClipTheFirstCounts)
{
    AnimatorOverrideController* controller = MakeOverride(base, { { ID(a), ID(x) }, { ID(a), ID(y) } });
    // Clip y must not show up at all: the lookup stops at the first entry for a.
    EXPECT_EQ((std::vector<InstanceID> { ID(x), ID(b), ID(x) }), IDs(controller->GetAnimationClips()));
}

TEST_F(AnimatorOverrideControllerTest, ADeletedReplacementFallsBackToTheReplacedClip)
{
    AnimatorOverrideController* controller = MakeOverride(base, { { ID(b), ID(x) } });
    ControllerChangeCounter* user = Watch(*controller);
    ASSERT_EQ((std::vector<InstanceID> { ID(a), ID(x), ID(a) }), IDs(controller->GetAnimationClips()));
    // The override is linked to x by now; without that link the deletion below would go unnoticed.
    ASSERT_EQ(1u, x->GetUserList().GetSize());

    // Read before the clip is destroyed, because x must not be dereferenced afterwards.
    const InstanceID stale = ID(x);
    // Taken out of the fixture's list first, so that the list does not keep a pointer to a
    // destroyed object.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), x));
    Object::DestroySingleObject(x);
    EXPECT_EQ(1, user->received);
    EXPECT_EQ((std::vector<InstanceID> { ID(a), ID(b), ID(a) }), IDs(controller->GetAnimationClips()));
    const std::vector<InstanceID> dependencies = IDs(controller->GetDependencyClips());
    // The dependency list still names the deleted clip by id although the playing list has fallen
    // back to b, so the replacement is not forgotten.
    EXPECT_NE(dependencies.end(), std::find(dependencies.begin(), dependencies.end(), stale));
}

TEST_F(AnimatorOverrideControllerTest, AnOverrideOfAnOverrideForwardsThroughBoth)
{
    AnimatorOverrideController* inner = MakeOverride(base, { { ID(a), ID(x) } });
    AnimatorOverrideController* outer = MakeOverride(inner, { { ID(b), ID(y) }, { ID(x), ID(b) } });
    // The base gives a, b, a, the inner override x, b, x, and the outer one b, y, b. Each level
    // replaces a clip once: the b that stands in for x is not replaced again by y.
    EXPECT_EQ((std::vector<InstanceID> { ID(b), ID(y), ID(b) }), IDs(outer->GetAnimationClips()));
    EXPECT_EQ(base->GetControllerConstant(1), outer->GetControllerConstant(1));
    EXPECT_STREQ("Base Layer.Idle", outer->StringFromID(11).c_str());
    EXPECT_EQ(base->GetStateMachineBehaviours(), outer->GetStateMachineBehaviours());
    EXPECT_TRUE(outer->GetMultiThreadedStateMachine());
    ASSERT_NE(nullptr, outer->GetBindingSet());
    EXPECT_EQ(b, outer->GetBindingSet()->table->clips[0].clip);

    // A change of the base reaches the users of the outer override.
    ControllerChangeCounter* user = Watch(*outer);
    // The message travels from the base to the inner override, then to the outer one, then to the
    // counter, and must arrive exactly once.
    base->NotifyUsers(kDidModifyAnimatorController);
    EXPECT_EQ(1, user->received);
    // Forwarding dropped the outer set, so this call has to build a new one.
    EXPECT_NE(nullptr, outer->GetBindingSet());
}

// Without a base nothing is bound, and the table is kept so that a save does not lose it.
TEST_F(AnimatorOverrideControllerTest, AMissingBaseKeepsTheTableAndBuildsNoBindings)
{
    AnimatorOverrideController* controller = MakeOverride(nullptr, { { ID(a), ID(x) } });
    // An explicit build must return early and leave the table alone, just as the lazy one in the
    // next line does.
    controller->BuildBindingSet();
    EXPECT_EQ(nullptr, controller->GetBindingSet());
    EXPECT_EQ(1u, controller->GetOverrideTable()->size());
    EXPECT_EQ(nullptr, controller->GetControllerConstant(1));
    EXPECT_TRUE(controller->GetAnimationClips().empty());
    EXPECT_STREQ("", controller->StringFromID(11).c_str());
    EXPECT_EQ(nullptr, controller->GetStateMachineBehaviourVectorDescription());
    EXPECT_FALSE(controller->GetMultiThreadedStateMachine());

    // The other early return: here a base exists but has no constant, which also yields no
    // bindings and an untouched table.
    AnimatorOverrideController* withoutConstant = MakeOverride(MakeController({ a }, false), { { ID(a), ID(x) } });
    EXPECT_EQ(nullptr, withoutConstant->GetBindingSet());
    EXPECT_EQ(1u, withoutConstant->GetOverrideTable()->size());
}

TEST_F(AnimatorOverrideControllerTest, DestroyingTheBaseTellsTheOverridesUsersAndUnlinks)
{
    AnimatorOverrideController* controller = MakeOverride(base, { { ID(a), ID(x) } });
    ControllerChangeCounter* user = Watch(*controller);
    ASSERT_EQ(1u, base->GetUserList().GetSize());

    // The base tells its users before it cuts their links, so the message still passes through the
    // override to the counter.
    base->CleanupBeforeDestroy();
    EXPECT_EQ(1, user->received);
    EXPECT_EQ(0u, base->GetUserList().GetSize());
    // The override sends its own message during cleanup, which makes two, and unlinks from x,
    // whose user list ends up empty.
    controller->CleanupBeforeDestroy();
    EXPECT_EQ(2, user->received);
    EXPECT_EQ(0u, x->GetUserList().GetSize());
}

TEST_F(AnimatorOverrideControllerTest, TheBaseAndTableSurviveEverySerializer)
{
    // The second entry has no replacement. It changes no clip but is part of the table, so it has
    // to be stored like the first.
    AnimatorOverrideController* controller = MakeOverride(base, { { ID(a), ID(x) }, { ID(b), 0 } });
    controller->SetName("Hero");
    // Writes the raw ids, giving the name, the base's id and then one original>replacement pair
    // per entry in table order, with b>0 for the second.
    const auto describe = [](AnimatorOverrideController& copy) {
        std::ostringstream text;
        text << copy.GetName() << '|' << copy.GetController().GetInstanceID();
        for (const AnimationClipOverride& entry : *copy.GetOverrideTable())
            text << '|' << entry.m_OriginalClip.GetInstanceID() << '>' << entry.m_OverrideClip.GetInstanceID();
        return text.str();
    };
    CheckObjectThroughEverySerializer(*controller, [] { return Produce<AnimatorOverrideController>(); }, describe);
}
