/*
 * Drives the constraint manager one frame at a time by calling Update directly, then compares
 * where the constrained objects ended up. The fixture builds small scenes whose expected positions
 * follow from averaging source positions by hand. Several tests run a second frame after changing
 * one thing, because the manager keeps its ordering and must still notice changes to sources,
 * parenting, activity and settings. The later tests go below whole frames: they call the function
 * that stores local values, inspect the player-loop table, and compare a frame with separately
 * built records bit for bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "Runtime/Animation/Constraints/ConstraintBehaviour.h"
#include "Runtime/Animation/Constraints/ConstraintJob.h"
#include "Runtime/Animation/Constraints/ConstraintManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Allows 1e-4 per axis for rounding in weighted averages and world-to-local conversion. A
// not-a-number coordinate fails too, since no difference from it counts as near.
void ExpectPosition(const Vector3f& expected, const Vector3f& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f);
    EXPECT_NEAR(expected.y, actual.y, 1e-4f);
    EXPECT_NEAR(expected.z, actual.z, 1e-4f);
}

// The tests share the one manager from GetConstraintManager, so a scene left behind by one test
// would be evaluated in the next.
class ConstraintManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { RecordingComponent::EnsureRegistered(); }
    void TearDown() override
    {
        // Only roots are destroyed here; children have to go with their parents.
        for (GameObject* root : m_Roots)
            DestroyObjectImmediate(root);
    }

    GameObject& Make(const Vector3f& position, GameObject* parent = nullptr)
    {
        GameObject* gameObject = MakeGameObject("Node", parent);
        // A child is kept out of the list, as destroying its root already covers it and a second
        // destruction would use a dead pointer.
        if (parent == nullptr)
            m_Roots.push_back(gameObject);
        // The position is local, so for an object with a parent it is relative to that parent; for
        // a root it is also the world position.
        gameObject->QueryTransform()->SetLocalPosition(position);
        return *gameObject;
    }

    // A position constraint on owner following the sources at full weight.
    PositionConstraint& Follow(GameObject& owner, std::vector<GameObject*> sources)
    {
        // Constraints join the manager's lists in the order of these calls, and the ordering tests
        // depend on that: they add the constraint that must run last first.
        PositionConstraint& constraint = *static_cast<PositionConstraint*>(AddComponentUnchecked(owner, &PositionConstraint::s_TypeRecord));
        for (GameObject* source : sources)
            constraint.m_Sources.push_back(ConstraintSource { PPtr<Transform>(source->QueryTransform()), 1.0f });
        return constraint;
    }

    static Vector3f WorldOf(GameObject& gameObject) { return gameObject.QueryTransform()->GetPosition(); }

    // Holds the parentless objects TearDown destroys. An object that a test destroys itself must
    // not be in here.
    std::vector<GameObject*> m_Roots;
};

// The owner starts at (9, 9, 9), away from the origin, so a constraint without sources that
// wrongly wrote a zero average would show. Switching m_Active back on needs no other call before
// the next frame picks it up.
TEST_F(ConstraintManagerTest, InactiveConstraintsAndConstraintsWithoutSourcesAreLeftOut)
{
    GameObject& owner = Make(Vector3f(9, 9, 9));
    PositionConstraint& inactive = Follow(owner, { &Make(Vector3f(1, 0, 0)) });
    inactive.m_Active = false;
    Follow(owner, {});
    GetConstraintManager().Update();
    ExpectPosition(Vector3f(9, 9, 9), WorldOf(owner));

    inactive.m_Active = true;
    GetConstraintManager().Update();
    ExpectPosition(Vector3f(1, 0, 0), WorldOf(owner));
}

// Both constraints drive the same transform at full weight, so the second overwrites the first and
// the final x tells the order: 2 when the list order is kept, 1 when it is reversed.
TEST_F(ConstraintManagerTest, TheFirstOfTwoConstraintsOnOneObjectIsEvaluatedFirst)
{
    GameObject& owner = Make(Vector3f(0, 0, 0));
    Follow(owner, { &Make(Vector3f(1, 0, 0)) });
    Follow(owner, { &Make(Vector3f(2, 0, 0)) });
    GetConstraintManager().Update();
    ExpectPosition(Vector3f(2, 0, 0), WorldOf(owner));   // the later one wrote last
}

// Two scenes in one frame, one for each ordering rule, both listed in the wrong order on purpose.
TEST_F(ConstraintManagerTest, ParentsGoBeforeChildrenAndMoversBeforeTheirFollowers)
{
    // The child's constraint is listed first, yet must see its parent already moved.
    GameObject& parent = Make(Vector3f(0, 0, 0));
    GameObject& child = Make(Vector3f(0, 0, 0), &parent);
    Follow(child, { &Make(Vector3f(5, 0, 0)) });
    Follow(parent, { &Make(Vector3f(1, 0, 0)) });
    // follower's source is moved by another constraint, listed after it.
    GameObject& follower = Make(Vector3f(0, 0, 0));
    GameObject& leader = Make(Vector3f(0, 0, 0));
    Follow(follower, { &leader });
    Follow(leader, { &Make(Vector3f(0, 3, 0)) });
    GetConstraintManager().Update();
    ExpectPosition(Vector3f(5, 0, 0), WorldOf(child));
    // The parent moves to x = 1 first, so the child needs local x = 4 to stand at world x = 5.
    // Evaluated the other way round, the child would store local 5 and then be carried to world 6.
    ExpectPosition(Vector3f(4, 0, 0), child.QueryTransform()->GetLocalPosition());
    ExpectPosition(Vector3f(0, 3, 0), WorldOf(follower));
}

// A cycle has no valid order, so the test asks only that Update returns and that the unrelated
// constraints are still evaluated; where a and b end up is not checked here.
TEST_F(ConstraintManagerTest, MutualSourcesEndAndEveryGroupIsEvaluated)
{
    GameObject& a = Make(Vector3f(1, 0, 0));
    GameObject& b = Make(Vector3f(3, 0, 0));
    Follow(a, { &b });
    Follow(b, { &a });
    // Many independent constraints in one group, spread over several jobs.
    std::vector<GameObject*> owners;
    for (int i = 0; i < 40; ++i)
    {
        owners.push_back(&Make(Vector3f(0, 0, 0)));
        // Sources at (i, 0, 0) and (i, 2, 0) average to (i, 1, 0). The x differs for each owner,
        // so a result written to the wrong target is caught.
        Follow(*owners.back(), { &Make(Vector3f(float(i), 0, 0)), &Make(Vector3f(float(i), 2, 0)) });
    }
    GetConstraintManager().Update();
    for (int i = 0; i < 40; ++i)
        ExpectPosition(Vector3f(float(i), 1, 0), WorldOf(*owners[i]));
}

// In the first frame the two constraints are independent, so the follower, listed first, may go
// first. The second frame has to drop that order.
TEST_F(ConstraintManagerTest, ChangingASourceReordersOnTheNextFrame)
{
    GameObject& follower = Make(Vector3f(0, 0, 0));
    GameObject& leader = Make(Vector3f(0, 0, 0));
    GameObject& goal = Make(Vector3f(0, 3, 0));
    PositionConstraint& following = Follow(follower, { &Make(Vector3f(7, 0, 0)) });
    Follow(leader, { &goal });
    GetConstraintManager().Update();
    ExpectPosition(Vector3f(7, 0, 0), WorldOf(follower));

    // Now the follower's source is moved by the other constraint, which must go first.
    following.m_Sources[0].sourceTransform = PPtr<Transform>(leader.QueryTransform());
    // Moving the goal exposes a stale order: the leader still stands at y = 3 when the frame
    // starts, so a follower evaluated before it would land on 3 instead of 5.
    goal.QueryTransform()->SetPosition(Vector3f(0, 5, 0));
    GetConstraintManager().Update();
    ExpectPosition(Vector3f(0, 5, 0), WorldOf(follower));
}

// Replaces the first source in one pass and the second in the other, so a comparison that looks at
// only one entry of the list fails.
TEST_F(ConstraintManagerTest, ReplacingEitherOfTwoSourcesIsSeenOnTheNextFrame)
{
    for (size_t replaced = 0; replaced < 2; ++replaced)
    {
        // Made first, so that the scene is unchanged between the frames but for the source.
        GameObject& replacement = Make(Vector3f(10, 10, 10));
        GameObject& follower = Make(Vector3f(0, 0, 0));
        PositionConstraint& following = Follow(follower, { &Make(Vector3f(2, 0, 0)), &Make(Vector3f(0, 4, 0)) });
        GetConstraintManager().Update();
        ExpectPosition(Vector3f(1, 2, 0), WorldOf(follower));

        // The source count stays at two, so the change can be seen only by comparing the entries.
        // With (10, 10, 10) in place of the first source the average with (0, 4, 0) is (5, 7, 5);
        // in place of the second, with (2, 0, 0), it is (6, 5, 5).
        following.m_Sources[replaced].sourceTransform = PPtr<Transform>(replacement.QueryTransform());
        GetConstraintManager().Update();
        ExpectPosition(replaced == 0 ? Vector3f(5, 7, 5) : Vector3f(6, 5, 5), WorldOf(follower));
    }
}

// The child is listed before its future parent, so the order of the first frame is wrong as soon
// as the two are linked.
TEST_F(ConstraintManagerTest, ReparentingReordersOnTheNextFrame)
{
    GameObject& child = Make(Vector3f(0, 0, 0));
    GameObject& parent = Make(Vector3f(0, 0, 0));
    GameObject& parentGoal = Make(Vector3f(1, 0, 0));
    Follow(child, { &Make(Vector3f(5, 0, 0)) });
    Follow(parent, { &parentGoal });
    GetConstraintManager().Update();

    ASSERT_TRUE(child.QueryTransform()->SetParent(parent.QueryTransform(), true));
    // The parent now moves from x = 1 to x = 2. With the old order the child would store local 4
    // against the parent at 1 and be carried to world 6; the right order gives local 3 and world
    // 5.
    parentGoal.QueryTransform()->SetPosition(Vector3f(2, 0, 0));
    GetConstraintManager().Update();
    ExpectPosition(Vector3f(5, 0, 0), WorldOf(child));
    ExpectPosition(Vector3f(3, 0, 0), child.QueryTransform()->GetLocalPosition());
}

TEST_F(ConstraintManagerTest, DestroyedSourcesAndDeactivatedOwnersAreLeftOutOnTheNextFrame)
{
    GameObject& owner = Make(Vector3f(0, 0, 0));
    // Made without Make so that it stays out of m_Roots, as the test destroys it before TearDown
    // runs.
    GameObject* doomed = MakeGameObject("Doomed", nullptr);
    doomed->QueryTransform()->SetPosition(Vector3f(4, 0, 0));
    Follow(owner, { doomed, &Make(Vector3f(0, 2, 0)) });
    GameObject& sleeper = Make(Vector3f(0, 0, 0));
    Follow(sleeper, { &Make(Vector3f(9, 0, 0)) });
    GetConstraintManager().Update();
    ExpectPosition(Vector3f(2, 1, 0), WorldOf(owner));

    // The remaining source now carries the whole weight; the inactive object is not moved.
    DestroyObjectImmediate(doomed);
    sleeper.SetActive(false);
    // The first frame moved the sleeper to x = 9. Putting it back at the origin makes a further
    // evaluation visible, since it would return to 9.
    sleeper.QueryTransform()->SetPosition(Vector3f(0, 0, 0));
    GetConstraintManager().Update();
    ExpectPosition(Vector3f(0, 2, 0), WorldOf(owner));
    ExpectPosition(Vector3f(0, 0, 0), WorldOf(sleeper));
}

// A live source can still have no hierarchy to read a position from. It must then be left out of
// the average, weight included: counting it as a zero position would give (0, 1, 0) instead of (0,
// 2, 0).
TEST_F(ConstraintManagerTest, ASourceOutsideAnyHierarchyIsLeftOutUntilItHasOne)
{
    GameObject& owner = Make(Vector3f(0, 0, 0));
    GameObject& loose = Make(Vector3f(4, 0, 0));
    loose.QueryTransform()->DestroyHierarchy();
    ASSERT_FALSE(loose.QueryTransform()->HasHierarchy());
    Follow(owner, { &loose, &Make(Vector3f(0, 2, 0)) });
    GetConstraintManager().Update();
    ExpectPosition(Vector3f(0, 2, 0), WorldOf(owner));

    // Once it is in a hierarchy again, both sources share the weight.
    loose.QueryTransform()->EnsureHierarchy();
    // The constraint itself was not touched between the frames, so the manager has to notice that
    // the same source can now be read. Its position of (4, 0, 0) counts again and the average
    // becomes (2, 1, 0).
    GetConstraintManager().Update();
    ExpectPosition(Vector3f(2, 1, 0), WorldOf(owner));
}

// The steps build on one another: settings made in one stay in force in the next unless changed
// there.
TEST_F(ConstraintManagerTest, SettingsChangedBetweenFramesAreReadOnTheNextFrame)
{
    // The ordering is kept from frame to frame; what each constraint asks for must not be.
    GameObject& owner = Make(Vector3f(0, 0, 0));
    PositionConstraint& constraint = Follow(owner, { &Make(Vector3f(2, 0, 0)), &Make(Vector3f(0, 4, 0)) });
    GetConstraintManager().Update();
    ExpectPosition(Vector3f(1, 2, 0), WorldOf(owner));

    constraint.m_Sources[1].weight = 3.0f;
    // The weights 1 and 3 give (2 * 1 / 4, 4 * 3 / 4, 0) = (0.5, 3, 0), and half of that from a
    // rest value of zero is (0.25, 1.5, 0). Blending from the current position (1, 2, 0) would
    // give (0.75, 2.5, 0) instead.
    constraint.m_Weight = 0.5f;
    GetConstraintManager().Update();
    ExpectPosition(Vector3f(0.25f, 1.5f, 0), WorldOf(owner));   // halfway from the rest value

    // Locked: the offset applies and only the x axis is driven.
    constraint.m_Weight = 1.0f;
    constraint.m_IsLocked = true;
    constraint.m_TranslationOffset = Vector3f(10, 0, 0);
    constraint.m_AxisFlags = 1;
    // Non-zero y and z show that undriven axes keep the current value rather than the rest value.
    // On x the average 0.5 plus the offset 10 gives 10.5.
    owner.QueryTransform()->SetPosition(Vector3f(0, 7, 7));
    GetConstraintManager().Update();
    ExpectPosition(Vector3f(10.5f, 7, 7), WorldOf(owner));

    // From rest with full weight: every axis again, no offset.
    constraint.m_EvaluationMode = kConstraintEvaluateFullWeight;
    // The weight of zero, the axis flags and the offset are all still set, and this mode must
    // ignore them: the result is the plain average (0.5, 3, 0).
    constraint.m_Weight = 0.0f;
    GetConstraintManager().Update();
    ExpectPosition(Vector3f(0.5f, 3, 0), WorldOf(owner));

    // A parent constraint's per-source offsets are read again too.
    GameObject& carried = Make(Vector3f(0, 0, 0));
    ParentConstraint& parent = *static_cast<ParentConstraint*>(AddComponentUnchecked(carried, &ParentConstraint::s_TypeRecord));
    parent.m_Sources.push_back(ConstraintSource { PPtr<Transform>(Make(Vector3f(3, 0, 0)).QueryTransform()), 1.0f });
    // The offset lists run parallel to m_Sources, so each source pushed needs one entry in both.
    parent.m_TranslationOffsets.push_back(Vector3f(0, 0, 0));
    parent.m_RotationOffsets.push_back(Vector3f(0, 0, 0));
    GetConstraintManager().Update();
    ExpectPosition(Vector3f(3, 0, 0), WorldOf(carried));
    parent.m_TranslationOffsets[0] = Vector3f(0, 0, 2);
    GetConstraintManager().Update();
    ExpectPosition(Vector3f(3, 0, 2), WorldOf(carried));
}

TEST_F(ConstraintManagerTest, WritingTheCurrentValuesReportsNoChange)
{
    Transform& transform = *Make(Vector3f(1, 2, 3)).QueryTransform();
    const TransformAccess access = transform.GetTransformAccess();
    // A copy, so the rotation and scale passed below stay the starting values whatever the calls
    // store.
    const TransformTRS current = access.hierarchy->localTransforms[access.index];
    EXPECT_FALSE(SetLocalTRSAndMarkChanged(*access.hierarchy, access.index, current.position, current.rotation, current.scale));
    const float nan = __builtin_nanf("");
    EXPECT_FALSE(SetLocalTRSAndMarkChanged(*access.hierarchy, access.index, Float4 { nan, 0, 0, 0 }, current.rotation, current.scale));
    // Non-finite values in any lane of any channel are refused as well.
    const float infinity = __builtin_inff();
    // The position differs from the stored one in this call and the following ones, so a false
    // result comes from the non-finite lane and not from unchanged values. Here that lane is the
    // fourth, which is not part of the visible position.
    EXPECT_FALSE(SetLocalTRSAndMarkChanged(*access.hierarchy, access.index, Float4 { 4, 5, 6, infinity }, current.rotation, current.scale));
    EXPECT_FALSE(SetLocalTRSAndMarkChanged(*access.hierarchy, access.index, Float4 { 4, 5, 6, 0 }, Float4 { 0, 0, nan, 1 }, current.scale));
    EXPECT_FALSE(SetLocalTRSAndMarkChanged(*access.hierarchy, access.index, Float4 { 4, 5, 6, 0 }, current.rotation, Float4 { 1, -infinity, 1, 1 }));
    ExpectPosition(Vector3f(1, 2, 3), transform.GetLocalPosition());
    // The same position with finite lanes is accepted, which shows that the refusals above were
    // not caused by the position itself.
    EXPECT_TRUE(SetLocalTRSAndMarkChanged(*access.hierarchy, access.index, Float4 { 4, 5, 6, 0 }, current.rotation, current.scale));
    ExpectPosition(Vector3f(4, 5, 6), transform.GetLocalPosition());
}

// Position constraints leave rotation alone, yet the write-back still stores it normalised, so a
// rotation mixed up between targets or a skipped check would show in the stored values.
TEST_F(ConstraintManagerTest, EachPositionWriteBackKeepsItsOwnTargetsRotationAndRefusals)
{
    // Targets of one group, two sharing a rotation: each stores its own rotation normalized, and a
    // non-finite scale refuses the write even when the rotation is one already seen.
    const Quaternionf turned(0.0f, 0.38268343f, 0.0f, 0.92387953f);
    struct Case
    {
        Float4 rotation;
        Float4 scale;
        bool written;
    };
    // The second case repeats the first one's rotation with a bad scale, so reusing work for a
    // known rotation must not skip the scale check. The third has length 2 and must be stored as
    // (0, 0, 0, 1).
    const Case cases[] = {
        { Float4 { turned.x, turned.y, turned.z, turned.w }, Float4 { 1, 1, 1, 0 }, true },
        { Float4 { turned.x, turned.y, turned.z, turned.w }, Float4 { 1, __builtin_nanf(""), 1, 0 }, false },
        { Float4 { 0, 0, 0, 2 }, Float4 { 1, 1, 1, 0 }, true },
        { Float4 { 0.25f, 0, 0, 0.96824584f }, Float4 { 2, 2, 2, 0 }, true },
    };
    std::vector<GameObject*> owners;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        GameObject& owner = Make(Vector3f(0, 0, 0));
        Follow(owner, { &Make(Vector3f(float(i) + 1.0f, 2, 3)) });
        const TransformAccess access = owner.QueryTransform()->GetTransformAccess();
        // Written straight into the hierarchy's array, so the unnormalised rotation and the bad
        // scale are in place exactly as listed when Update captures the target.
        access.hierarchy->localTransforms[access.index].rotation = cases[i].rotation;
        access.hierarchy->localTransforms[access.index].scale = cases[i].scale;
        owners.push_back(&owner);
    }
    GetConstraintManager().Update();
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const TransformAccess access = owners[i]->QueryTransform()->GetTransformAccess();
        const TransformTRS& trs = access.hierarchy->localTransforms[access.index];
        // A written target holds its rotation divided by its length, while a refused one must keep
        // the raw value. For (0, 0, 0, 2) the dot product is 4 and the factor 0.5.
        const Float4 expected = cases[i].written ? cases[i].rotation * (1.0f / std::sqrt(DotFloat4(cases[i].rotation, cases[i].rotation)[0])) : cases[i].rotation;
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_NEAR(expected[lane], trs.rotation[lane], 1e-6f) << "target " << i << ", lane " << lane;
        ExpectPosition(cases[i].written ? Vector3f(float(i) + 1.0f, 2, 3) : Vector3f(0, 0, 0), Vector3f(trs.position[0], trs.position[1], trs.position[2]));
    }
}

// Such a rotation must not be taken for one that is too short and replaced by identity: the lanes
// stay not-a-number and the position stays at the origin.
TEST_F(ConstraintManagerTest, APositionWriteBackRefusesATargetWhoseRotationIsNotANumber)
{
    // The first target of the frame, its rotation quiet not-a-number in every lane: nothing is written.
    GameObject& owner = Make(Vector3f(0, 0, 0));
    Follow(owner, { &Make(Vector3f(1, 2, 3)) });
    const TransformAccess access = owner.QueryTransform()->GetTransformAccess();
    const float nan = __builtin_nanf("");
    access.hierarchy->localTransforms[access.index].rotation = Float4 { nan, nan, nan, nan };
    GetConstraintManager().Update();
    const TransformTRS& trs = access.hierarchy->localTransforms[access.index];
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_TRUE(std::isnan(trs.rotation[lane])) << "lane " << lane;
    ExpectPosition(Vector3f(0, 0, 0), Vector3f(trs.position[0], trs.position[1], trs.position[2]));
}

TEST_F(ConstraintManagerTest, TheManagerOwnsItsPlayerLoopStep)
{
    // A reference into the table, so the checks below see what the constructor and destructor
    // store there.
    PlayerLoopNativeFunction& step = GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepConstraintManagerUpdate];
    const PlayerLoopNativeFunction saved = step;
    step = nullptr;
    {
        ConstraintManager manager;
        EXPECT_NE(nullptr, step);
    }
    EXPECT_EQ(nullptr, step);
    // The table outlives the test, so the step saved at the start goes back in for the code that
    // runs afterwards.
    step = saved;
}

// The reference values come from building and evaluating each record separately before Update.
// That matches the frame only because no constraint here moves a source or parent of another in an
// earlier group.
TEST_F(ConstraintManagerTest, PositionConstraintsGiveExactlyTheValuesOfTheirCapturedRecords)
{
    // Position constraints are evaluated, and in a group that allows it written back, as they are
    // captured; the stored values must be bit for bit those of capturing every record of the
    // group, evaluating them and writing them back afterwards.
    GameObject& turned = Make(Vector3f(1, 2, 3));
    turned.QueryTransform()->SetLocalRotation(Quaternionf(0.0f, 0.38268343f, 0.0f, 0.92387953f));
    // The negative, uneven scale together with the rotation makes the first source's world
    // position depend on the full parent transform.
    turned.QueryTransform()->SetLocalScale(Vector3f(1.5f, -2.0f, 0.75f));
    GameObject& holder = Make(Vector3f(-4, 0.5f, 2));
    holder.QueryTransform()->SetLocalRotation(Quaternionf(0.25f, 0.0f, 0.0f, 0.96824584f));
    std::vector<PositionConstraint*> constraints;
    // The remainders vary parent, lock, axis flags and mode at different rates, so the eight
    // constraints mix them. The first is locked with no axis flag set and must still report a
    // position write.
    for (int i = 0; i < 8; ++i)
    {
        const float f = float(i);
        GameObject& owner = Make(Vector3f(f, -f, 0.3f * f), i % 2 == 0 ? &holder : nullptr);
        PositionConstraint& constraint = Follow(owner, { &Make(Vector3f(0.1f * f, 7, -3), &turned), &Make(Vector3f(f, 1.0f / 3.0f, 2)) });
        constraint.m_Sources[0].weight = 0.3f + 0.1f * f;
        constraint.m_Weight = 0.2f + 0.1f * f;
        constraint.m_IsLocked = i % 3 == 0;
        constraint.m_AxisFlags = uint32_t(i % 8);
        constraint.m_EvaluationMode = i % 4;
        constraint.m_TranslationAtRest = Vector3f(0.5f, f, -1);
        constraint.m_TranslationOffset = Vector3f(f, 0.25f, 3);
        constraints.push_back(&constraint);
    }
    // Two constraints following each other share a group, where each must see the other unmoved.
    GameObject& first = Make(Vector3f(1, 0, 0));
    GameObject& second = Make(Vector3f(0, 5, 0));
    constraints.push_back(&Follow(first, { &second }));
    constraints.push_back(&Follow(second, { &first }));

    for (int frame = 0; frame < 2; ++frame)
    {
        std::vector<Float4> expected;
        for (PositionConstraint* constraint : constraints)
        {
            ConstraintJobRecord record;
            // The records are built before Update, while nothing has moved in this frame, so they
            // hold the same inputs the manager is about to capture.
            BuildConstraintJobRecord(*constraint, record);
            ConstraintResult result;
            ASSERT_EQ(kConstraintWrotePosition, EvaluateConstraintRecord(record, result));
            expected.push_back(result.position);
        }
        GetConstraintManager().Update();
        for (size_t i = 0; i < constraints.size(); ++i)
        {
            const TransformAccess access = constraints[i]->GetGameObject().QueryTransform()->GetTransformAccess();
            // Compares all four lanes bitwise, so a different rounding, a zero of the other sign
            // or a stray fourth lane fails.
            EXPECT_EQ(0, std::memcmp(&expected[i], &access.hierarchy->localTransforms[access.index].position, sizeof(Float4))) << "constraint " << i << ", frame " << frame;
        }
        // The next frame starts from other values, with the ordering kept.
        turned.QueryTransform()->SetLocalPosition(Vector3f(2, 2, 3 + float(frame)));
        // Raises this weight from 0.5. Neither change touches the sources or the structure, so the
        // second frame must read fresh values into the kept records.
        constraints[3]->m_Weight = 0.9f;
    }
    // After the first frame first is at (0, 5, 0) and second at (1, 0, 0); the second frame swaps
    // them back. Had second seen first already moved, both would have stayed at (0, 5, 0).
    ExpectPosition(Vector3f(1, 0, 0), WorldOf(first));   // each frame swapped the two
    ExpectPosition(Vector3f(0, 5, 0), WorldOf(second));
}
}
