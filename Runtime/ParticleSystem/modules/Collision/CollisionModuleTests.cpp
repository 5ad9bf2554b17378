/*
 * Tests the particle collision module from its stored form to its effect on particles. The
 * serialization tests write settings to bytes, read them back and compare, with a cut-down node
 * for the older versions. The plane tests run the step by hand: MakeStepParams, then
 * DetectPlaneContacts to fill a contact list, then RespondToContacts, which changes velocity,
 * position and age from that list. The later tests go through update job data, which is created
 * after the planes are assigned because it carries the prepared planes. The test particles have
 * size 1, so at the default radiusScale the radius is 0.5 and a centre 0.4 from a plane is 0.1 too
 * deep.
 */
#include "Runtime/ParticleSystem/modules/Collision/CollisionModule.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "Runtime/Math/Quaternionf.h"
#include "Runtime/ParticleSystem/Parameters/CurveTestKeys.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleSimulationStep.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdate.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdateJobData.h"
#include "Runtime/ParticleSystem/modules/ModuleTestParticles.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/TypeTrees/TypeTree.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Makes the module the root object of a serialization test. Transfer forwards straight to the
// module, so its version handling and clamping run exactly as they are.
struct CollisionNode
{
    CollisionModule module { kMemParticles };
    static const char* GetTypeString() { return "CollisionModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { module.Transfer(transfer); }
};

// The fields an older stored form had, by version.
struct OldCollisionNode
{
    // The stored version decides which conversions the reading module applies. The tests set it to
    // 1, 2 or 3 before writing.
    int32_t version = 2;
    int32_t type = kCollisionTypeWorld;
    int32_t collisionMode = kCollisionMode3D;
    // 0.7 differs from both the converted value 0.01 and the module's default 1.0, so a result
    // tells apart a radius that was kept, one that was replaced and one that was not read at all.
    float radiusScale = 0.7f;
    float dampen = 0.0f;
    static const char* GetTypeString() { return "CollisionModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Records the version in the stored form, so the module that reads it can tell which older
        // layout it has been given.
        transfer.SetVersion(version);
        bool enabled = true;
        transfer.Transfer(enabled, "enabled");
        // Pads after the one-byte bool, so the 32-bit fields that follow start on an aligned
        // offset.
        transfer.Align();
        transfer.Transfer(type, "type");
        transfer.Transfer(collisionMode, "collisionMode");
        transfer.Transfer(radiusScale, "radiusScale");
        // Written for version 1 alone, the form that held dampen as a plain float. The type tree
        // is built through this same function, so it has the field exactly when the bytes do.
        if (version <= 1)
            transfer.Transfer(dampen, "dampen");
    }
};

// Writes the old form, describes it with a type tree built from the same object, and reads the
// bytes through that tree so that fields are matched and converted. A failed ASSERT_TRUE leaves
// only this helper: the calling test goes on and then compares a module still at its defaults.
void ReadOldCollisionNode(OldCollisionNode& stored, CollisionNode& read)
{
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
    TypeTree tree;
    BuildTypeTree(stored, tree);
    ASSERT_TRUE(ReadConvertingBytes(read, bytes, tree));
}

// Compares with exact equality, floats included, because a round trip must give back the same
// values and the settings used are exactly representable and within range, so clamping leaves them
// alone.
void ExpectSameCollisionSettings(const CollisionNode& expected, const CollisionNode& actual)
{
    const CollisionModule& a = expected.module;
    const CollisionModule& b = actual.module;
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.collisionMode, b.collisionMode);
    EXPECT_EQ(a.colliderForce, b.colliderForce);
    EXPECT_EQ(a.multiplyColliderForceByParticleSize, b.multiplyColliderForceByParticleSize);
    EXPECT_EQ(a.multiplyColliderForceByCollisionAngle, b.multiplyColliderForceByCollisionAngle);
    EXPECT_EQ(a.m_Dampen.scalar, b.m_Dampen.scalar);
    EXPECT_EQ(a.m_Bounce.GetMode(), b.m_Bounce.GetMode());
    EXPECT_EQ(a.m_Bounce.minScalar, b.m_Bounce.minScalar);
    EXPECT_EQ(a.m_EnergyLossOnCollision.scalar, b.m_EnergyLossOnCollision.scalar);
    EXPECT_EQ(a.minKillSpeed, b.minKillSpeed);
    EXPECT_EQ(a.maxKillSpeed, b.maxKillSpeed);
    EXPECT_EQ(a.radiusScale, b.radiusScale);
    EXPECT_EQ(a.collidesWith.m_Bits, b.collidesWith.m_Bits);
    EXPECT_EQ(a.maxCollisionShapes, b.maxCollisionShapes);
    EXPECT_EQ(a.quality, b.quality);
    EXPECT_EQ(a.voxelSize, b.voxelSize);
    EXPECT_EQ(a.collisionMessages, b.collisionMessages);
    EXPECT_EQ(a.collidesWithDynamic, b.collidesWithDynamic);
    EXPECT_EQ(a.interiorCollisions, b.interiorCollisions);
}

// Dereferences the lookup without a null check, so `object` has to own a Transform. The callers
// create theirs with one.
Transform& PlaneTransformOf(GameObject& object)
{
    return *static_cast<Transform*>(object.QueryComponentByType(&Transform::s_TypeRecord));
}

// Particle `index` of `particles` at `position` moving at `velocity`.
void PlaceCollidingParticle(ParticleArrays& particles, size_t index, const Vector3f& position, const Vector3f& velocity)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        particles.position[axis][index] = position[axis];
        particles.velocity[axis][index] = velocity[axis];
    }
}

// Positions are stored as one array per axis, so a vector has to be gathered from three arrays at
// the same index.
Vector3f CollidingPositionOf(const ParticleArrays& particles, size_t index)
{
    return Vector3f(particles.position[0][index], particles.position[1][index], particles.position[2][index]);
}

Vector3f CollidingVelocityOf(const ParticleArrays& particles, size_t index)
{
    return Vector3f(particles.velocity[0][index], particles.velocity[1][index], particles.velocity[2][index]);
}

// Compares axis by axis with an absolute tolerance, since reflection and matrix products leave
// small rounding errors.
void ExpectCollisionVectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// The ground plane y = 0, facing up.
const CollisionPlane kGroundPlane = { Vector3f(0.0f, 1.0f, 0.0f), 0.0f, 42 };
}

// The settings given here differ from the defaults declared in the module, so a field that a
// serializer dropped would come back as its default and fail the comparison. They also lie inside
// their ranges: bounce's 1.5 and 0.5, for instance, are within 0 to 2.
TEST(CollisionModule, EverySerializerKeepsTheSettings)
{
    CollisionNode node;
    CollisionModule& module = node.module;
    module.type = kCollisionTypeWorld;
    module.collisionMode = kCollisionMode2D;
    module.colliderForce = 3.0f;
    module.multiplyColliderForceByParticleSize = true;
    module.multiplyColliderForceByCollisionAngle = false;
    module.m_Dampen.Reset(kMinMaxCurveScalar, 0.25f);
    module.m_Bounce.Reset(kMinMaxCurveTwoScalars, 1.5f);
    module.m_Bounce.minScalar = 0.5f;
    module.m_EnergyLossOnCollision.Reset(kMinMaxCurveScalar, 0.125f);
    module.minKillSpeed = 0.5f;
    module.maxKillSpeed = 20.0f;
    module.radiusScale = 2.0f;
    module.collidesWith.m_Bits = 0x0000F00Fu;
    module.maxCollisionShapes = 12;
    module.quality = 1;
    module.voxelSize = 0.25f;
    module.collisionMessages = true;
    module.collidesWithDynamic = false;
    module.interiorCollisions = true;
    CheckThroughEverySerializer(node, ExpectSameCollisionSettings);
}

// Covers both ends of the ranges. Integers go to the nearest allowed value (quality 7 to 2, type
// -3 to 0, mode 4 to 1), while radiusScale and voxelSize stop at 0.0001 rather than zero.
TEST(CollisionModule, StoredValuesOutOfRangeAreClamped)
{
    CollisionNode stored;
    CollisionModule& module = stored.module;
    module.quality = 7;
    module.type = -3;
    module.collisionMode = 4;
    module.radiusScale = 0.0f;
    module.voxelSize = 0.0f;
    module.colliderForce = -2.0f;
    module.minKillSpeed = -1.0f;
    module.maxCollisionShapes = -5;
    module.m_Bounce.Reset(kMinMaxCurveTwoScalars, 3.0f);
    module.m_Bounce.minScalar = -1.0f;
    module.m_Dampen.Reset(kMinMaxCurveScalar, 1.5f);
    // The writer corrects memory after writing, so these bytes still hold the values as set above.
    // The expectations below therefore depend on the reader clamping them.
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);

    CollisionNode read;
    ASSERT_TRUE(ReadBinaryBytes(read, bytes));
    EXPECT_EQ(2, read.module.quality);
    EXPECT_EQ(0, read.module.type);
    EXPECT_EQ(1, read.module.collisionMode);
    EXPECT_EQ(0.0001f, read.module.radiusScale);
    EXPECT_EQ(0.0001f, read.module.voxelSize);
    EXPECT_EQ(0.0f, read.module.colliderForce);
    EXPECT_EQ(0.0f, read.module.minKillSpeed);
    EXPECT_EQ(0, read.module.maxCollisionShapes);
    // Both ends of a two-scalar curve are clamped: 3 comes down to 2 and -1 comes up to 0. Dampen
    // has the narrower range 0 to 1, so its 1.5 becomes 1.
    EXPECT_EQ(2.0f, read.module.m_Bounce.scalar);
    EXPECT_EQ(0.0f, read.module.m_Bounce.minScalar);
    EXPECT_EQ(1.0f, read.module.m_Dampen.scalar);
}

// Shows that three conditions have to meet before the radius is replaced: an old version, the
// world type and the 3D mode. Each of the last three rows changes one of them and keeps the stored
// 0.7.
TEST(CollisionModule, OlderStoredFormsConvert)
{
    struct Case { int32_t version; int32_t type; int32_t mode; float radiusScale; };
    const Case cases[] = {
        { 2, kCollisionTypeWorld, kCollisionMode3D, 0.01f },   // world 3D of version 2: the old radius
        { 2, kCollisionTypeWorld, kCollisionMode2D, 0.7f },    // 2D keeps its own
        { 2, kCollisionTypePlanes, kCollisionMode3D, 0.7f },   // planes keep theirs
        { 3, kCollisionTypeWorld, kCollisionMode3D, 0.7f },    // the current form is read as it is
    };
    for (const Case& c : cases)
    {
        OldCollisionNode stored;
        stored.version = c.version;
        stored.type = c.type;
        stored.collisionMode = c.mode;
        CollisionNode read;
        ReadOldCollisionNode(stored, read);
        // The message names the row, since the loop would otherwise report failures that look
        // alike.
        EXPECT_FLOAT_EQ(c.radiusScale, read.module.radiusScale) << "version " << c.version << " type " << c.type << " mode " << c.mode;
    }
}

// The conversion puts the old float into the curve after the point where ranges are applied, so
// 1.5 survives the read although dampen's range ends at 1. Code that runs between such a read and
// the next transfer has to cope with the larger value.
TEST(CollisionModule, VersionOneDampenIsKeptUnclampedUntilTheNextTransfer)
{
    OldCollisionNode stored;
    stored.version = 1;
    // Planes keep the separate radius conversion for world modules out of this case.
    stored.type = kCollisionTypePlanes;
    stored.dampen = 1.5f;
    CollisionNode read;
    ReadOldCollisionNode(stored, read);
    EXPECT_EQ(kMinMaxCurveScalar, read.module.m_Dampen.GetMode());
    EXPECT_EQ(1.5f, read.module.m_Dampen.scalar);

    // This write is the next transfer: it corrects the module in memory, and reading the bytes
    // back also ends within the range.
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(read);
    EXPECT_EQ(1.0f, read.module.m_Dampen.scalar);  // the writer corrects memory after writing
    CollisionNode again;
    ASSERT_TRUE(ReadBinaryBytes(again, bytes));
    EXPECT_EQ(1.0f, again.module.m_Dampen.scalar);
}

// Adds nothing to its base, which supplies m_System and m_Binding, but gives the tests below a
// suite name of their own.
class CollisionModuleBindingTest : public ParticleModuleBindingTest
{
};

TEST_F(CollisionModuleBindingTest, WritesKeepEachSettingInItsRange)
{
    struct Case { const char* name; float value; float read; };
    const Case cases[] = {
        { "CollisionModule.m_Bounce.scalar", 3.5f, 2.0f },
        { "CollisionModule.m_Bounce.minScalar", -1.0f, 0.0f },
        { "CollisionModule.m_Dampen.scalar", 3.5f, 1.0f },
        { "CollisionModule.m_EnergyLossOnCollision.minScalar", 0.25f, 0.25f },
        { "CollisionModule.minKillSpeed", -4.0f, 0.0f },
        { "CollisionModule.maxKillSpeed", 12.0f, 12.0f },
        { "CollisionModule.radiusScale", 0.0f, 0.0001f },
        { "CollisionModule.colliderForce", -1.0f, 0.0f },
        { "CollisionModule.collidesWithDynamic", 0.0005f, 0.0f },
        { "CollisionModule.enabled", -1.0f, 1.0f },
    };
    for (const Case& c : cases)
    {
        m_Binding.SetFloat(*m_System, c.name, c.value);
        EXPECT_FLOAT_EQ(c.read, m_Binding.GetFloat(*m_System, c.name)) << c.name;
    }
    // Looks at the module directly as well, so a binding that merely remembered the corrected
    // float would not pass.
    EXPECT_FALSE(m_System->GetModules().collision.collidesWithDynamic);
    EXPECT_EQ(2.0f, m_System->GetModules().collision.m_Bounce.scalar);
}

// A plane reference can hold an ID whose object no longer exists. Reset has to keep such a
// reference, while PreparePlanes has to skip it without leaving a gap in its result.
TEST_F(CollisionModuleBindingTest, ResetKeepsThePlanesAndOnlyResolvingOnesArePrepared)
{
    GameObject* plane = CreateGameObject("Plane", "Transform", nullptr);
    GameObject* gone = CreateGameObject("Gone", "Transform", nullptr);
    Transform& transform = PlaneTransformOf(*plane);
    transform.SetPosition(Vector3f(0.0f, 2.0f, 0.0f));
    // Sine and cosine of 45 degrees, which as the z and w of a quaternion give a quarter turn
    // about z.
    const float half = std::sqrt(0.5f);
    transform.SetRotation(Quaternionf(0.0f, 0.0f, half, half));  // up turned to -x
    CollisionModule& module = m_System->GetModules().collision;
    module.planes[1] = &PlaneTransformOf(*gone);
    module.planes[3] = &transform;
    // Destroyed after the assignment, so slot 1 keeps a nonzero instance ID that no longer
    // resolves.
    DestroyObjectImmediate(gone);
    module.maxKillSpeed = 3.0f;
    module.Reset();
    EXPECT_EQ(10000.0f, module.maxKillSpeed);
    EXPECT_EQ(transform.GetInstanceID(), module.planes[3].GetInstanceID());
    EXPECT_NE(InstanceID(0), module.planes[1].GetInstanceID());  // kept, though it resolves to nothing

    dynamic_array<CollisionPlane> planes(kMemTempAlloc);
    module.PreparePlanes(planes);
    // Two slots are set but one plane comes out. The result is packed, so an index into it is not
    // a slot number: slot 3 lands at index 0.
    ASSERT_EQ(1u, planes.size());
    ExpectCollisionVectorNear(Vector3f(-1.0f, 0.0f, 0.0f), planes[0].normal);
    // The plane passes through (0, 2, 0) facing -x, and that point has no extent along the normal,
    // so the distance is 0 despite the offset in y.
    EXPECT_NEAR(0.0f, planes[0].distance, 1e-5f);
    EXPECT_EQ(int32_t(transform.GetInstanceID()), planes[0].transformId);

    // The same array is passed again while it still holds a plane, so this also shows that
    // PreparePlanes empties it for a world module instead of leaving old planes behind.
    module.type = kCollisionTypeWorld;
    module.PreparePlanes(planes);
    EXPECT_TRUE(planes.empty());
    DestroyObjectImmediate(plane);
}

TEST(CollisionModule, PlanesMoveIntoTheSimulationSpaceAndADegenerateNormalFallsBack)
{
    Matrix4x4f shift = Matrix4x4f::identity;
    shift.Get(1, 3) = -3.0f;  // the world's y = 0 is the simulation's y = -3
    CollisionPlane moved[] = { kGroundPlane };
    CollisionModule::TransformPlanesToSimulationSpace(moved, 1, shift);
    ExpectCollisionVectorNear(Vector3f(0.0f, 1.0f, 0.0f), moved[0].normal);
    // A point p on the plane satisfies normal · p + distance = 0. With the surface at y = -3 and
    // the normal pointing up, the distance has to be +3.
    EXPECT_NEAR(3.0f, moved[0].distance, 1e-5f);

    Matrix4x4f flat = Matrix4x4f::identity;
    flat.Get(1, 1) = 0.0f;  // squashes the plane's normal to nothing
    CollisionPlane squashed[] = { kGroundPlane };
    CollisionModule::TransformPlanesToSimulationSpace(squashed, 1, flat);
    ExpectCollisionVectorNear(Vector3f(0.0f, 0.0f, 1.0f), squashed[0].normal);
    // Normalizing a zero-length normal would divide by zero and spread NaN into the distance, and
    // from there into particle positions. The fixed fallback normal keeps the plane finite.
    EXPECT_TRUE(std::isfinite(squashed[0].distance));
}

// The contact test has two conditions: the centre is no farther from the plane than the radius,
// boundary included, and the particle moves. The direction of the movement does not matter.
TEST(CollisionModule, PlaneContactsNeedAParticleWithinItsRadiusAndMoving)
{
    ParticleArrays particles(kMemParticles);
    MakeTestParticles(particles, 4);
    CollisionModule module(kMemParticles);
    // The parameters hold pointers to curves, so the module they were made from has to outlive
    // them.
    const CollisionStepParams params = module.MakeStepParams();  // radius = size 1 x 0.5
    PlaceCollidingParticle(particles, 0, Vector3f(0.0f, 0.5f, 0.0f), Vector3f(0.0f, -2.0f, 0.0f));  // exactly at its radius, moving in
    PlaceCollidingParticle(particles, 1, Vector3f(1.0f, 0.2f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));   // inside, at rest
    PlaceCollidingParticle(particles, 2, Vector3f(2.0f, 0.6f, 0.0f), Vector3f(0.0f, -2.0f, 0.0f));  // beyond its radius
    PlaceCollidingParticle(particles, 3, Vector3f(3.0f, 0.25f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f));  // inside, moving away
    dynamic_array<ParticleContact> contacts(kMemTempAlloc);
    const CollisionPlane planes[] = { kGroundPlane };
    CollisionModule::DetectPlaneContacts(contacts, planes, 1, particles, params, 0);
    // Contacts are packed in particle order and carry their particle's index, so the second
    // contact belongs to particle 3.
    ASSERT_EQ(2u, contacts.size());
    EXPECT_EQ(0u, contacts[0].particleIndex);
    // The contact point is where the particle's centre is when its surface touches the plane, one
    // radius above the ground, not a point on the plane itself.
    ExpectCollisionVectorNear(Vector3f(0.0f, 0.5f, 0.0f), contacts[0].contactPoint);
    EXPECT_EQ(42, contacts[0].colliderId);
    EXPECT_EQ(42, contacts[0].receiverId);
    // Moving away while too close still counts; its contact point lies ahead.
    EXPECT_EQ(3u, contacts[1].particleIndex);
    // The centre is at 0.25 and moves up, so following its velocity it reaches the touching height
    // 0.5 after another 0.25.
    ExpectCollisionVectorNear(Vector3f(3.0f, 0.5f, 0.0f), contacts[1].contactPoint);
}

namespace
{
// One particle falling onto the ground plane through one response.
struct BounceResponseCase
{
    // Scales the part of the velocity along the normal after it is reversed. 0 removes that part,
    // and values above 1 add speed.
    float bounce;
    // The share of the whole velocity that is lost, the part along the surface included.
    float dampen;
    Vector3f velocity;  // before
    Vector3f expected;  // after
};
}

TEST(CollisionModule, BounceAndDampenShapeTheReflectedVelocity)
{
    const BounceResponseCase cases[] = {
        { 1.0f, 0.0f, Vector3f(0.0f, -2.0f, 0.0f), Vector3f(0.0f, 2.0f, 0.0f) },  // head-on: same speed, reversed
        { 0.0f, 0.0f, Vector3f(1.0f, -2.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f) },  // no bounce: the normal part goes
        { 1.0f, 0.5f, Vector3f(1.0f, -2.0f, 0.0f), Vector3f(0.5f, 1.0f, 0.0f) },  // half the speed lost
        { 2.0f, 0.0f, Vector3f(0.0f, -2.0f, 0.0f), Vector3f(0.0f, 4.0f, 0.0f) },
    };
    for (const BounceResponseCase& c : cases)
    {
        ParticleArrays particles(kMemParticles);
        MakeTestParticles(particles, 1);
        PlaceCollidingParticle(particles, 0, Vector3f(0.0f, 0.4f, 0.0f), c.velocity);
        CollisionModule module(kMemParticles);
        module.m_Bounce.Reset(kMinMaxCurveScalar, c.bounce);
        module.m_Dampen.Reset(kMinMaxCurveScalar, c.dampen);
        const CollisionStepParams params = module.MakeStepParams();
        dynamic_array<ParticleContact> contacts(kMemTempAlloc);
        const CollisionPlane planes[] = { kGroundPlane };
        CollisionModule::DetectPlaneContacts(contacts, planes, 1, particles, params, 0);
        ASSERT_EQ(1u, contacts.size());
        // Without job data the response still moves and reflects the particle. It just has no
        // sub-emitters to fire and leaves events in simulation space.
        module.RespondToContacts(contacts, nullptr, particles, params, 0.02f);
        ExpectCollisionVectorNear(c.expected, CollidingVelocityOf(particles, 0));
        EXPECT_GE(CollidingPositionOf(particles, 0).y, 0.0f) << "bounce " << c.bounce;  // out of the surface
    }
}

// Dampen is not evaluated over the particle's life, so a curve gives the same loss to young and
// old particles.
TEST(CollisionModule, DampenInCurveModeUsesItsValueAtTimeZero)
{
    ParticleArrays particles(kMemParticles);
    MakeTestParticles(particles, 1);
    PlaceCollidingParticle(particles, 0, Vector3f(0.0f, 0.4f, 0.0f), Vector3f(0.0f, -2.0f, 0.0f));
    // At 90 percent of its life the curve is almost down to 0, so evaluating it by age would leave
    // nearly the full speed of 2 and fail the expectation.
    particles.agePercent[0] = 90.0f;
    CollisionModule module(kMemParticles);
    // In curve mode the scalar multiplies the curve, so the peak of 1 stands for a dampen of 0.5.
    module.m_Dampen.Reset(kMinMaxCurveSingleCurve, 0.5f);
    AssignKeys(module.m_Dampen.GetMaxCurve(), { Keyframe(0.0f, 1.0f), Keyframe(1.0f, 0.0f) });
    // The evaluated form is built after the keys are assigned, so it reflects these keys.
    module.m_Dampen.SetOptimized(module.m_Dampen.BuildCurves());
    const CollisionStepParams params = module.MakeStepParams();
    dynamic_array<ParticleContact> contacts(kMemTempAlloc);
    const CollisionPlane planes[] = { kGroundPlane };
    CollisionModule::DetectPlaneContacts(contacts, planes, 1, particles, params, 0);
    module.RespondToContacts(contacts, nullptr, particles, params, 0.02f);
    // Curve 1 at time 0 times 0.5: half the speed stays, whatever the age.
    ExpectCollisionVectorNear(Vector3f(0.0f, 1.0f, 0.0f), CollidingVelocityOf(particles, 0));
}

// A particle counts as dead when its age is above 100 percent, so one at exactly 100 is still
// alive. The first half follows the lifetime loss over three hits, the second the kill speeds.
TEST(CollisionModule, LifetimeLossAndKillSpeedsDecideWhoDies)
{
    CollisionModule module(kMemParticles);
    module.m_EnergyLossOnCollision.Reset(kMinMaxCurveScalar, 0.5f);
    ParticleArrays particles(kMemParticles);
    MakeTestParticles(particles, 1);
    const CollisionPlane planes[] = { kGroundPlane };
    // A loss of 0.5 adds 50 percent per hit. The third hit would reach 150 but is held at the
    // first float above 100, which is enough to count as dead. The comparison uses bit patterns
    // because a tolerance could not tell that value from 100.
    const float ages[] = { 50.0f, 100.0f, std::bit_cast<float>(0x42C80001u) };
    for (float expected : ages)
    {
        // Each round puts the particle back, because the previous response left it above the
        // radius and no contact would be found again.
        PlaceCollidingParticle(particles, 0, Vector3f(0.0f, 0.4f, 0.0f), Vector3f(0.0f, -2.0f, 0.0f));
        const CollisionStepParams params = module.MakeStepParams();
        dynamic_array<ParticleContact> contacts(kMemTempAlloc);
        CollisionModule::DetectPlaneContacts(contacts, planes, 1, particles, params, 0);
        module.RespondToContacts(contacts, nullptr, particles, params, 0.02f);
        EXPECT_EQ(std::bit_cast<uint32_t>(expected), std::bit_cast<uint32_t>(particles.agePercent[0]));
    }

    // Both limits are inclusive and compared as squares. With the default bounce and dampen the
    // speed is unchanged by the hit, so the value in each row is the speed that gets tested: 5
    // against 5 lives, 5.001 dies.
    struct Case { float speed; float minKill; float maxKill; bool dies; };
    const Case cases[] = {
        { 5.0f, 0.0f, 5.0f, false },  // exactly the largest speed lives
        { 5.001f, 0.0f, 5.0f, true },
        { 1.0f, 1.0f, 10.0f, false },
        { 0.999f, 1.0f, 10.0f, true },
    };
    for (const Case& c : cases)
    {
        CollisionModule killing(kMemParticles);
        killing.minKillSpeed = c.minKill;
        killing.maxKillSpeed = c.maxKill;
        ParticleArrays one(kMemParticles);
        MakeTestParticles(one, 1);
        PlaceCollidingParticle(one, 0, Vector3f(0.0f, 0.4f, 0.0f), Vector3f(0.0f, -c.speed, 0.0f));
        const CollisionStepParams params = killing.MakeStepParams();
        dynamic_array<ParticleContact> contacts(kMemTempAlloc);
        CollisionModule::DetectPlaneContacts(contacts, planes, 1, one, params, 0);
        killing.RespondToContacts(contacts, nullptr, one, params, 0.02f);
        EXPECT_EQ(c.dies, one.agePercent[0] > 100.0f) << "speed " << c.speed;
    }
}

// Three particles hit the same ground, but one is already dead and one contact names no collider,
// so a single event remains.
TEST(CollisionModule, EventsComeOnlyFromLiveParticlesAndNamedColliders)
{
    ParticleArrays particles(kMemParticles);
    MakeTestParticles(particles, 3);
    particles.SetCollectsCollisionEvents(true);
    for (size_t index = 0; index < 3; ++index)
        PlaceCollidingParticle(particles, index, Vector3f(float(index), 0.4f, 0.0f), Vector3f(0.0f, -2.0f, 0.0f));
    // Rounds to the first float above 100, the smallest age that counts as dead.
    particles.agePercent[1] = 100.00001f;  // already dead
    CollisionModule module(kMemParticles);
    const CollisionStepParams params = module.MakeStepParams();
    dynamic_array<ParticleContact> contacts(kMemTempAlloc);
    const CollisionPlane named[] = { kGroundPlane };
    CollisionModule::DetectPlaneContacts(contacts, named, 1, particles, params, 0);
    // Cleared between detection and response, since contacts with a plane take its ID. An ID of 0
    // means there is no collider to report, so no event is recorded.
    contacts[2].colliderId = 0;
    module.RespondToContacts(contacts, nullptr, particles, params, 0.02f);
    ASSERT_EQ(1u, particles.collisionEvents.size());
    const ParticleCollisionEvent& event = particles.collisionEvents[0];
    ExpectCollisionVectorNear(Vector3f(0.0f, 0.5f, 0.0f), event.point);
    // The event keeps the velocity from before the response, so a listener sees the impact and not
    // the rebound.
    ExpectCollisionVectorNear(Vector3f(0.0f, -2.0f, 0.0f), event.velocity);
    EXPECT_EQ(42, event.colliderId);
    // The dead one still bounced.
    ExpectCollisionVectorNear(Vector3f(0.0f, 2.0f, 0.0f), CollidingVelocityOf(particles, 1));

    // Switching collection off also drops the events already recorded.
    particles.SetCollectsCollisionEvents(false);
    EXPECT_TRUE(particles.collisionEvents.empty());
}

// Covers a local system, where particles live in simulation space while planes are given and
// events are reported in world space. Particle 0 at y -2.6 is at 0.4 in the world, within its
// radius of the ground.
TEST_F(CollisionModuleBindingTest, AStepOfALocalSystemBouncesOffWorldPlanesAndRecordsWorldEvents)
{
    GameObject* ground = CreateGameObject("Ground", "Transform", nullptr);
    GameObject* wall = CreateGameObject("Wall", "Transform", nullptr);
    PlaneTransformOf(*wall).SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    const float half = std::sqrt(0.5f);
    PlaneTransformOf(*wall).SetRotation(Quaternionf(0.0f, 0.0f, half, half));  // faces -x
    CollisionModule& module = m_System->GetModules().collision;
    module.enabled = true;
    module.collisionMessages = true;
    module.planes[0] = &PlaneTransformOf(*wall);
    module.planes[1] = &PlaneTransformOf(*ground);
    m_System->GetMainSettings().moveWithTransform = 0;  // local: the simulation is 3 above the world
    ParticleSystemState& state = m_System->GetState();
    // The two matrices have to be inverses of each other: one carries planes into the simulation,
    // the other carries events back out.
    state.m_EmitterMatrix = Matrix4x4f::identity;
    state.m_EmitterMatrix.Get(1, 3) = 3.0f;
    state.m_WorldToSimulation = Matrix4x4f::identity;
    state.m_WorldToSimulation.Get(1, 3) = -3.0f;

    ParticleArrays& particles = m_System->GetParticles();
    MakeTestParticles(particles, 2);
    PlaceCollidingParticle(particles, 0, Vector3f(0.0f, -2.6f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f));  // onto the ground
    PlaceCollidingParticle(particles, 1, Vector3f(4.6f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f));    // onto the wall
    ParticleSystemUpdateJobData* job = CreateUpdateJobData(*m_System, 0.02f);
    // Both references resolve, so the job data holds two planes before the step starts.
    ASSERT_EQ(2u, job->collisionPlanes.size());
    module.Update(*job, particles, 0, SplatFloat4(0.02f));
    // The events are kept in the particle arrays, so they can still be read once the job data is
    // gone.
    DestroyUpdateJobData(job);

    ExpectCollisionVectorNear(Vector3f(0.0f, 1.0f, 0.0f), CollidingVelocityOf(particles, 0));
    ExpectCollisionVectorNear(Vector3f(-1.0f, 0.0f, 0.0f), CollidingVelocityOf(particles, 1));
    ASSERT_EQ(2u, particles.collisionEvents.size());
    const int32_t wallId = int32_t(PlaneTransformOf(*wall).GetInstanceID());
    const int32_t groundId = int32_t(PlaneTransformOf(*ground).GetInstanceID());
    // Sorted by receiver.
    EXPECT_LT(particles.collisionEvents[0].receiverId, particles.collisionEvents[1].receiverId);
    // Which of the two instance IDs is smaller is not fixed here, so each event picks its expected
    // point by its receiver instead of by its position.
    for (const ParticleCollisionEvent& event : particles.collisionEvents)
    {
        if (event.receiverId == groundId)
            ExpectCollisionVectorNear(Vector3f(0.0f, 0.5f, 0.0f), event.point);
        else
        {
            EXPECT_EQ(wallId, event.receiverId);
            // The wall at x = 5 faces -x, so the centre touches at 5 - 0.5 = 4.5. The simulation's
            // y = 0 becomes 3 in the world.
            ExpectCollisionVectorNear(Vector3f(4.5f, 3.0f, 0.0f), event.point);
        }
    }
    DestroyObjectImmediate(ground);
    DestroyObjectImmediate(wall);
}

// Both particles touch the ground and both sub-emitters share one child, so the child's particle
// count shows exactly which hits fired.
TEST_F(CollisionModuleBindingTest, OnlyLiveParticlesFireTheCollisionSubEmitters)
{
    GameObject* ground = CreateGameObject("Ground", "Transform", nullptr);
    GameObject* childOwner = CreateGameObject("Sparks", "Transform", nullptr);
    ParticleSystem* child = static_cast<ParticleSystem*>(AddComponentUnchecked(*childOwner, &ParticleSystem::s_TypeRecord));
    // With the shape off, the sparks are not spread out and their start position can be compared
    // with the parent's.
    child->GetModules().shape.enabled = false;
    EmissionModule& childEmission = child->GetModules().emission;
    childEmission.m_BurstCount = 1;
    childEmission.bursts[0].countCurve.Reset(kMinMaxCurveScalar, 4.0f);
    SubModule& sub = m_System->GetModules().sub;
    sub.enabled = true;
    sub.subEmitters.push_back({ child, kSubEmitterCollision, 0 });
    sub.subEmitters.push_back({ child, kSubEmitterDeath, 0 });  // other kinds stay quiet
    CollisionModule& module = m_System->GetModules().collision;
    module.enabled = true;
    module.planes[0] = &PlaneTransformOf(*ground);
    m_System->GetMainSettings().moveWithTransform = kSimulationSpaceWorld;

    ParticleArrays& particles = m_System->GetParticles();
    MakeTestParticles(particles, 2);
    PlaceCollidingParticle(particles, 0, Vector3f(1.0f, 0.4f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f));
    PlaceCollidingParticle(particles, 1, Vector3f(2.0f, 0.4f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f));
    particles.agePercent[1] = 100.00001f;
    ParticleSystemUpdateJobData* job = CreateUpdateJobData(*m_System, 0.02f);
    module.Update(*job, particles, 0, SplatFloat4(0.02f));
    DestroyUpdateJobData(job);

    // One live hit times one collision sub-emitter times a burst of 4. The dead particle or the
    // death entry firing as well would raise the count.
    ASSERT_EQ(4u, child->GetParticleCount());
    // Sparks start where the parent was put back, its 0.1 overshoot reflected above the contact.
    ExpectCollisionVectorNear(Vector3f(1.0f, 0.6f, 0.0f), CollidingPositionOf(child->GetParticles(), 0), 0.01f);
    DestroyObjectImmediate(childOwner);
    DestroyObjectImmediate(ground);
}

// The order shows in the start height: at 0.6 the particle is outside its radius of 0.5, so a
// collision that ran before the movement would find no contact and leave it falling.
TEST_F(CollisionModuleBindingTest, ASimulationStepRunsTheCollisionAfterTheParticlesMoved)
{
    GameObject* ground = CreateGameObject("Ground", "Transform", nullptr);
    CollisionModule& module = m_System->GetModules().collision;
    module.enabled = true;
    module.planes[0] = &PlaneTransformOf(*ground);
    m_System->GetMainSettings().moveWithTransform = kSimulationSpaceWorld;
    ParticleArrays& particles = m_System->GetParticles();
    MakeTestParticles(particles, 1);
    PlaceCollidingParticle(particles, 0, Vector3f(0.0f, 0.6f, 0.0f), Vector3f(0.0f, -10.0f, 0.0f));
    ParticleSystemUpdateJobData* job = CreateUpdateJobData(*m_System, 0.02f);
    // Moved to 0.4 by the step, then put back out of the ground and sent upwards.
    SimulateStep(m_System->GetModules(), 0.0f, Vector3f::zero, particles, 0, nullptr, 0.02f, job);
    DestroyUpdateJobData(job);
    ExpectCollisionVectorNear(Vector3f(0.0f, 10.0f, 0.0f), CollidingVelocityOf(particles, 0));
    // The step moves it by -10 x 0.02 = -0.2 to 0.4, which is 0.1 below the touching height 0.5.
    // That overshoot is reflected to the other side, giving 0.6 again.
    EXPECT_NEAR(0.6f, particles.position[1][0], 1e-5f);
    DestroyObjectImmediate(ground);
}

TEST_F(CollisionModuleBindingTest, EachUpdateStartsItsEventsAndTriggerChangesAfresh)
{
    // What one update recorded is read after it; the next must not pile onto it.
    ParticleArrays& particles = m_System->GetParticles();
    // Collection is switched on before the event is added, because the arrays hold events for a
    // system that collects them.
    particles.SetCollectsCollisionEvents(true);
    // Leftovers in the three lists, as an earlier update could have recorded them. None of them
    // comes from this update, so anything found afterwards was carried over.
    particles.collisionEvents.push_back({ Vector3f::zero, Vector3f::zero, Vector3f::zero, 1, 1 });
    particles.triggerEnter.push_back(0);
    particles.triggerExit.push_back(0);
    ParticleSystemUpdateJobData* job = CreateUpdateJobData(*m_System, 0.02f);
    UpdateSystem(*job, 0, 0);
    DestroyUpdateJobData(job);
    EXPECT_TRUE(particles.collisionEvents.empty());
    EXPECT_TRUE(particles.triggerEnter.empty());
    EXPECT_TRUE(particles.triggerExit.empty());
}
