/*
 * Builds transforms by hand, describes one constraint at a time as a plain ConstraintJobRecord and
 * passes it straight to EvaluateConstraintRecord, with no manager, job or write-back involved. The
 * returned flags say which channels were written, and the values are read from ConstraintResult,
 * not from the target. The fixture creates the objects, fills a record with neutral settings that
 * each test then narrows, and destroys the objects afterwards. No test parents its objects, so
 * expected local values can be worked out as world values. One test calls ConstraintFromToRotation
 * directly for the half turns that aiming relies on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Animation/Constraints/ConstraintMath.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Float4Conversion.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The sine and cosine of 45 degrees. A quaternion holds half its angle, so (0, kHalf, 0, kHalf)
// turns by 90 degrees about y and takes +z to +x.
const float kHalf = 0.70710678f;
const Quaternionf kQuarterAboutY(0.0f, kHalf, 0.0f, kHalf);

// Compares x, y and z and ignores the fourth lane. A tolerance of 0 demands exact values, for
// results that should be copied rather than computed.
void ExpectNear3(const Vector3f& expected, Float4 actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual[0], tolerance);
    EXPECT_NEAR(expected.y, actual[1], tolerance);
    EXPECT_NEAR(expected.z, actual[2], tolerance);
}

// Same rotation: the quaternions agree up to sign.
void ExpectSameRotation(Float4 expected, Float4 actual)
{
    // The dot product of two unit quaternions is the cosine of half the angle between them, so
    // 1e-4 lets through a difference of about 1.6 degrees.
    EXPECT_NEAR(1.0f, std::fabs(DotFloat4(expected, actual)[0]), 1e-4f) << actual[0] << " " << actual[1] << " " << actual[2] << " " << actual[3];
}

// Owns each object made through Make until TearDown, so the transform references and the accesses
// held in records must not be used beyond the test body.
class ConstraintEvaluationTest : public ::testing::Test
{
protected:
    void SetUp() override { RecordingComponent::EnsureRegistered(); }
    void TearDown() override
    {
        for (GameObject* root : m_Roots)
            DestroyObjectImmediate(root);
    }

    Transform& Make(const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity, const Vector3f& scale = Vector3f(1, 1, 1))
    {
        GameObject* gameObject = MakeGameObject("Node");
        m_Roots.push_back(gameObject);
        Transform& transform = *gameObject->QueryTransform();
        transform.SetLocalPosition(position);
        transform.SetLocalRotation(rotation);
        transform.SetLocalScale(scale);
        return transform;
    }

    // A record of kind driving target from the sources, full weight, every axis.
    ConstraintJobRecord Record(int32_t kind, Transform& target, std::vector<std::pair<Transform*, float>> sources)
    {
        ConstraintJobRecord record;
        record.kind = kind;
        record.weight = 1.0f;
        // Bits 1, 2 and 4 together select x, y and z. A default record has weight 0 and empty
        // masks, so both must be set here for a constraint to take full effect.
        record.axesT = record.axesR = record.axesS = 7;
        record.target = target.GetTransformAccess();
        for (auto [source, weight] : sources)
        {
            // The four lists are parallel, so each source must add one entry to each of them, even
            // for kinds that ignore the offsets.
            record.sources.push_back(source->GetTransformAccess());
            record.sourceWeights.push_back(weight);
            record.sourceTranslationOffsets.push_back(Vector3f(0, 0, 0));
            record.sourceRotationOffsets.push_back(Vector3f(0, 0, 0));
        }
        return record;
    }

    std::vector<GameObject*> m_Roots;
};

// The weights 1 and -1 cancel, leaving nothing to divide by. The rest value must then come back
// whole: the half weight and the x-only mask set here do not apply, or y and z would stay at the
// target's 5 instead of becoming 8 and 9.
TEST_F(ConstraintEvaluationTest, WeightsSummingToZeroTakeTheRestPath)
{
    Transform& target = Make(Vector3f(5, 5, 5));
    ConstraintJobRecord record = Record(kConstraintPosition, target, { { &Make(Vector3f(1, 1, 1)), 1.0f }, { &Make(Vector3f(2, 2, 2)), -1.0f } });
    record.restT = Vector3f(7, 8, 9);
    record.weight = 0.5f;
    record.axesT = 1;
    ConstraintResult result;
    EXPECT_EQ(kConstraintWrotePosition, EvaluateConstraintRecord(record, result));
    ExpectNear3(Vector3f(7, 8, 9), result.position, 0.0f);
}

TEST_F(ConstraintEvaluationTest, PositionIsTheWeightedSourcePositionPlusTheOffset)
{
    Transform& target = Make(Vector3f(0, 0, 0));
    Transform& a = Make(Vector3f(2, 4, 6));
    Transform& b = Make(Vector3f(4, 0, 2));
    const struct
    {
        // With the offset (1, 0, 0), the single source gives 0.5 * (2, 4, 6) + offset = (2, 2, 3).
        // The pair gives the midpoint (3, 2, 4) + offset = (4, 2, 4).
        std::vector<std::pair<Transform*, float>> sources;
        Vector3f expected;
    } cases[] = {
        { { { &a, 0.5f } }, Vector3f(2, 2, 3) },                 // one source keeps its own weight
        { { { &a, 0.5f }, { &b, 0.5f } }, Vector3f(4, 2, 4) },   // two are normalised: the midpoint
    };
    for (const auto& c : cases)
    {
        ConstraintJobRecord record = Record(kConstraintPosition, target, c.sources);
        record.offsetT = Vector3f(1, 0, 0);
        ConstraintResult result;
        EXPECT_EQ(kConstraintWrotePosition, EvaluateConstraintRecord(record, result));
        ExpectNear3(c.expected, result.position);
    }
}

TEST_F(ConstraintEvaluationTest, AnEmptyAxesMaskKeepsTheLocalValueAndKindFiveWritesNothing)
{
    Transform& target = Make(Vector3f(5, 6, 7));
    ConstraintJobRecord record = Record(kConstraintPosition, target, { { &Make(Vector3f(1, 1, 1)), 1.0f } });
    record.axesT = 0;
    ConstraintResult result;
    // The position flag is still set with no axis selected: the mask chooses between new and
    // current values per lane, not whether the channel is written.
    EXPECT_EQ(kConstraintWrotePosition, EvaluateConstraintRecord(record, result));
    ExpectNear3(Vector3f(5, 6, 7), result.position, 0.0f);

    record.kind = 5;
    EXPECT_EQ(0, EvaluateConstraintRecord(record, result));
}

// q and -q are one rotation but add up to zero, so a plain weighted sum would lose it. The blend
// has to bring the sources to a common sign first.
TEST_F(ConstraintEvaluationTest, OppositeQuaternionsBlendAsTheSameRotation)
{
    Transform& target = Make(Vector3f(0, 0, 0));
    const Quaternionf q(0.0f, 0.38268343f, 0.0f, 0.92387953f);   // 45° about y
    Transform& first = Make(Vector3f(0, 0, 0), q);
    Transform& negated = Make(Vector3f(0, 0, 0), -q);
    ConstraintResult mixed, same;
    EXPECT_EQ(kConstraintWroteRotation, EvaluateConstraintRecord(Record(kConstraintRotation, target, { { &first, 1.0f }, { &negated, 1.0f } }), mixed));
    EvaluateConstraintRecord(Record(kConstraintRotation, target, { { &first, 1.0f }, { &first, 1.0f } }), same);
    ExpectSameRotation(same.rotation, mixed.rotation);
    // Comparing with q itself catches an error that would spoil both blends alike.
    ExpectSameRotation(ToFloat4(q), mixed.rotation);
}

TEST_F(ConstraintEvaluationTest, ScaleSourcesCombineByPowersAndTheOffsetSignFollowsTheSourceCount)
{
    Transform& target = Make(Vector3f(0, 0, 0));
    ConstraintResult result;
    // A lone source's weight does not act as its power: 2 to the power 0.5 would give about 1.414,
    // not 2. This differs from the position kind, where a lone weight does scale the source.
    EvaluateConstraintRecord(Record(kConstraintScale, target, { { &Make(Vector3f(0, 0, 0), Quaternionf::identity, Vector3f(2, 2, 2)), 0.5f } }), result);
    ExpectNear3(Vector3f(2, 2, 2), result.scale, 1e-3f);

    Transform& unit = Make(Vector3f(0, 0, 0));
    ConstraintJobRecord two = Record(kConstraintScale, target, { { &unit, 1.0f }, { &unit, 1.0f } });
    // The negative offset counts once per source: two sources give (-1) * (-1) = 1, while the
    // three below give -1.
    two.offsetS = Vector3f(-1, 1, 1);
    EXPECT_EQ(kConstraintWroteScale, EvaluateConstraintRecord(two, result));
    ExpectNear3(Vector3f(1, 1, 1), result.scale, 1e-3f);
    ConstraintJobRecord three = Record(kConstraintScale, target, { { &unit, 1.0f }, { &unit, 1.0f }, { &unit, 1.0f } });
    three.offsetS = Vector3f(-1, 1, 1);
    EvaluateConstraintRecord(three, result);
    ExpectNear3(Vector3f(-1, 1, 1), result.scale, 1e-3f);

    // A zero scale must stay exactly zero through the powers; a lane that is not a number would
    // fail the comparison too.
    EvaluateConstraintRecord(Record(kConstraintScale, target, { { &Make(Vector3f(0, 0, 0), Quaternionf::identity, Vector3f(0, 2, 2)), 1.0f } }), result);
    EXPECT_EQ(0.0f, result.scale[0]);
}

TEST_F(ConstraintEvaluationTest, AParentSourcePlacesTheTargetAndTurnsItsOffset)
{
    Transform& target = Make(Vector3f(0, 0, 0));
    Transform& source = Make(Vector3f(1, 2, 3), kQuarterAboutY, Vector3f(3, 3, 3));
    ConstraintJobRecord record = Record(kConstraintParent, target, { { &source, 1.0f } });
    ConstraintResult result;
    EXPECT_EQ(kConstraintWrotePosition | kConstraintWroteRotation, EvaluateConstraintRecord(record, result));
    ExpectNear3(Vector3f(1, 2, 3), result.position);
    ExpectSameRotation(ToFloat4(kQuarterAboutY), result.rotation);

    // The quarter turn takes (0, 0, 1) to (1, 0, 0), so the target lands at (1, 2, 3) + (1, 0, 0)
    // = (2, 2, 3). Applying the source's scale of 3 would give x = 4.
    record.sourceTranslationOffsets[0] = Vector3f(0, 0, 1);   // turned, not scaled by the source
    EvaluateConstraintRecord(record, result);
    ExpectNear3(Vector3f(2, 2, 3), result.position);
}

// Opposite directions have a zero cross product and so no axis of their own; one has to be chosen.
// The last case checks that differing lengths along one direction still give the identity.
TEST_F(ConstraintEvaluationTest, FromToRotationTurnsAwayAxesByAHalfTurn)
{
    using ConstraintMath::ConstraintFromToRotation;
    ExpectSameRotation(Float4 { 0, -1, 0, 0 }, ConstraintFromToRotation(Float4 { 0, 0, 1, 0 }, Float4 { 0, 0, -1, 0 }));
    ExpectSameRotation(Float4 { 0, 0, 1, 0 }, ConstraintFromToRotation(Float4 { 1, 0, 0, 0 }, Float4 { -1, 0, 0, 0 }));   // along x: about (0, 1, 0) × x
    ExpectSameRotation(Float4 { 0, 0, 0, 1 }, ConstraintFromToRotation(Float4 { 0, 2, 0, 0 }, Float4 { 0, 1, 0, 0 }));
}

TEST_F(ConstraintEvaluationTest, AimTurnsTheAimAxisTowardsTheSources)
{
    Transform& target = Make(Vector3f(0, 0, 0));
    const struct
    {
        // The target sits at the origin, so the source position is also the aim direction, and its
        // length should not matter.
        Vector3f source;
        int32_t upMode;
        Float4 expected;
    } cases[] = {
        { Vector3f(4, 0, 0), kUpReferenceNone, ToFloat4(kQuarterAboutY) },    // only the aim axis
        { Vector3f(0, 0, -3), kUpReferenceNone, Float4 { 0, -1, 0, 0 } },     // pointing away: a half turn
        { Vector3f(0, 5, 0), kUpReferenceScene, Float4 { -kHalf, 0, 0, kHalf } },   // up parallel: no twist
    };
    for (const auto& c : cases)
    {
        ConstraintJobRecord record = Record(kConstraintAim, target, { { &Make(c.source), 1.0f } });
        record.aimAxis = Float4 { 0, 0, 1, 0 };
        record.upAxis = Float4 { 0, 1, 0, 0 };
        record.upReferenceMode = c.upMode;
        ConstraintResult result;
        EXPECT_EQ(kConstraintWroteRotation, EvaluateConstraintRecord(record, result));
        ExpectSameRotation(c.expected, result.rotation);
    }
}

// Two ways to have no direction: zeroAxis keeps the record's default zero aimAxis, and centred has
// its source exactly at the target. Both must return 0 flags, so that a write-back leaves the
// rotation alone.
TEST_F(ConstraintEvaluationTest, DegenerateAimWritesNoRotation)
{
    Transform& target = Make(Vector3f(1, 1, 1));
    ConstraintJobRecord zeroAxis = Record(kConstraintAim, target, { { &Make(Vector3f(3, 0, 0)), 1.0f } });
    zeroAxis.upAxis = Float4 { 0, 1, 0, 0 };
    ConstraintJobRecord centred = Record(kConstraintAim, target, { { &Make(Vector3f(1, 1, 1)), 1.0f } });
    centred.aimAxis = Float4 { 0, 0, 1, 0 };
    centred.upAxis = Float4 { 0, 1, 0, 0 };
    for (const ConstraintJobRecord* record : { &zeroAxis, &centred })
    {
        ConstraintResult result;
        EXPECT_EQ(0, EvaluateConstraintRecord(*record, result));
    }
}
}
