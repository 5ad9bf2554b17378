/*
 * Runs the shape module's emission, bounds and speed walking, and compares the results with
 * geometry worked out by hand. ShapeFixture holds a module with the settings, state and particle
 * arrays it needs; its Emit clears the particles and passes them to the module, and small readers
 * return one particle's position, velocity or angle. Tests set fields on `shape` first, advance
 * UpdateSpeedAccumulators where a walk needs time to pass, and then emit. Two tests also call
 * FinishShapeEmission directly on a group of four, and the last one checks the four-lane root
 * helpers alone.
 */
#include "Runtime/ParticleSystem/modules/Emission/ShapeModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/Emission/ShapeEmission.h"

namespace
{
// Degrees in one radian: multiply by it to get degrees, divide by it to get radians.
constexpr float kDegrees = 180.0f / 3.14159265f;

// Every fixture starts from the same seed, so two of them with equal settings draw equal random
// numbers. Tests that compare a pair of fixtures depend on this.
struct ShapeFixture
{
    ShapeFixture() : shape(kMemParticles), settings(kMemParticles), state(kMemParticles), particles(kMemParticles)
    {
        // Must be set before ResetSeed, which takes the settings as its source.
        settings.randomSeed = 7;
        shape.ResetSeed(settings);
    }

    // Emits `count` particles that start at the origin, with the emission's own burst count.
    void Emit(size_t count, const Matrix4x4f& emitter = Matrix4x4f::identity, ShapeEmissionTiming timing = {})
    {
        particles.Resize(0);
        // Rounds up to a whole group of four, so the loop also clears the spare slots of the last
        // group: 5 particles give (5 + 3) / 4 * 4 = 8. The count goes back to 5 before the module
        // sees the arrays.
        particles.Resize((count + 3) / 4 * 4);
        for (size_t index = 0; index < particles.Count(); ++index)
        {
            for (int axis = 0; axis < 3; ++axis)
                particles.position[axis][index] = particles.velocity[axis][index] = 0.0f;
            particles.agePercent[index] = 0.0f;
            particles.color[index] = 0xFFFFFFFFu;
        }
        particles.Resize(count);
        shape.Emit(particles, ShapeEmitArguments{settings, state, timing, emitter, 0, true, count});
    }

    Vector3f Position(size_t index) const
    {
        return Vector3f(particles.position[0][index], particles.position[1][index], particles.position[2][index]);
    }

    Vector3f Velocity(size_t index) const
    {
        return Vector3f(particles.velocity[0][index], particles.velocity[1][index], particles.velocity[2][index]);
    }

    // The angle of a particle's position about z, in degrees 0-360.
    float AngleDegrees(size_t index) const
    {
        const float degrees = std::atan2(particles.position[1][index], particles.position[0][index]) * kDegrees;
        // atan2 gives -180 to 180, so negative angles move up by a full turn and -90 becomes 270.
        // The 0.01 margin leaves a tiny negative rounding error near 0, where adding 360 would
        // make it fail a comparison with 0.
        return degrees < -0.01f ? degrees + 360.0f : degrees;
    }

    ShapeModule shape;
    ParticleSystemMainSettings settings;
    ParticleSystemState state;
    ParticleArrays particles;
};

// Compares axis by axis so that a failure names the component; a tolerance of 0 asks for equal
// values.
void ExpectVector(const Vector3f& expected, const Vector3f& actual, float tolerance, const char* what)
{
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(expected[axis], actual[axis], tolerance) << what << " axis " << axis;
}
}

TEST(ShapeModule, NewModuleIsAnEnabledFullConeAndReseedingRepeatsTheShape)
{
    ShapeFixture a;
    EXPECT_TRUE(a.shape.enabled);
    EXPECT_EQ(kShapeCone, a.shape.type);
    EXPECT_EQ(1.0f, a.shape.radius.value);
    EXPECT_EQ(25.0f, a.shape.angle);
    EXPECT_EQ(360.0f, a.shape.arc.value);
    EXPECT_EQ(kShapeParameterModeRandom, a.shape.arc.mode);
    EXPECT_EQ(1.0f, a.shape.radiusThickness);

    ShapeFixture b;
    a.shape.type = b.shape.type = kShapeSphere;
    a.Emit(9);
    b.Emit(5);  // a different history before the restart
    // Has to discard the draws already spent on 5 particles, so that the next 9 match the first 9
    // of `a` exactly.
    b.shape.ResetSeed(b.settings);
    b.Emit(9);
    for (size_t index = 0; index < 9; ++index)
        ExpectVector(a.Position(index), b.Position(index), 0.0f, "same seed");
}

TEST(ShapeModule, SpeedCurvesWalkRadiusAndArcPerSecond)
{
    ShapeFixture f;
    f.settings.lengthInSec = 5.0f;
    f.shape.arc.mode = kShapeParameterModeLoop;
    f.shape.arc.speed.Reset(kMinMaxCurveScalar, 0.5f);
    f.shape.radius.speed.Reset(kMinMaxCurveTwoScalars, 3.0f);
    f.shape.radius.speed.minScalar = 1.0f;
    // Ten steps of 0.1 s add up to one second, so each position ends equal to its speed: 0.5 for
    // the arc and 3 for the radius. The 3 also shows that the accumulator itself isn't wrapped
    // into 0 to 1.
    for (int step = 0; step < 10; ++step)
        f.shape.UpdateSpeedAccumulators(f.settings, f.state, 0.1f);
    EXPECT_NEAR(0.5f, f.shape.m_ArcPosition, 1e-5f);
    // One step behind the current position: 0.5 - 0.5 * 0.1 = 0.45. Keeping both ends of the step
    // lets particles born within it be placed between them.
    EXPECT_NEAR(0.45f, f.shape.m_PreviousArcPosition, 1e-5f);
    EXPECT_NEAR(3.0f, f.shape.m_RadiusPosition, 1e-5f);  // the upper constant of a random pair
}

TEST(ShapeModule, EmissionBoundsFollowTheShapeAndTravel)
{
    // The travel pair goes in and comes back, possibly changed, so each case lists it twice: a
    // smallest travel of -3 returns as 3.
    struct Case { int32_t type; float randomDirection; float travel[2]; Vector3f min, max; float travelOut[2]; };
    // In the sphere row the radius of 1 plus a travel of 1 reaches 2 on each side. In the forward
    // box row only the far z side grows, from 0.5 by a travel of 2 to 2.5.
    const Case cases[] = {
        {kShapeRectangle, 0.0f, {0.0f, 0.0f}, {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {0.0f, 0.0f}},
        // Box directions go along +z only.
        {kShapeBox, 0.0f, {1.0f, 2.0f}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 2.5f}, {1.0f, 2.0f}},
        // Randomised directions reach every way, and a negative smallest travel counts as its size.
        {kShapeBox, 0.5f, {-3.0f, 2.0f}, {-3.0f, -3.0f, -3.0f}, {3.0f, 3.0f, 3.0f}, {3.0f, 2.0f}},
        {kShapeSphere, 0.0f, {0.0f, 1.0f}, {-2.0f, -2.0f, -2.0f}, {2.0f, 2.0f, 2.0f}, {0.0f, 1.0f}},
        {kShapeHemisphere, 0.0f, {0.0f, 0.0f}, {-1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f}},
        {kShapeEdge, 0.0f, {0.0f, 1.0f}, {-1.0f, -0.1f, -0.1f}, {1.0f, 1.1f, 0.1f}, {0.0f, 1.0f}},
    };
    for (const Case& test : cases)
    {
        ShapeFixture f;
        f.shape.type = test.type;
        f.shape.randomDirectionAmount = test.randomDirection;
        // A local copy, because the call writes into the array and the case is const.
        float travel[2] = {test.travel[0], test.travel[1]};
        MinMaxAABB box;
        f.shape.CalculateEmissionBounds(box, Vector3f::one, travel);
        ExpectVector(test.min, box.m_Min, 1e-5f, "min");
        ExpectVector(test.max, box.m_Max, 1e-5f, "max");
        EXPECT_EQ(test.travelOut[0], travel[0]) << test.type;
        EXPECT_EQ(test.travelOut[1], travel[1]) << test.type;
    }

    // The shape transform and the hierarchy's shape scale both apply.
    ShapeFixture f;
    f.shape.type = kShapeRectangle;
    f.shape.m_Position = Vector3f(1.0f, 0.0f, 0.0f);
    f.shape.m_Rotation = Vector3f(90.0f, 0.0f, 0.0f);
    float travel[2] = {0.0f, 0.0f};
    MinMaxAABB box;
    // The rectangle spans -0.5 to 0.5 in x and y. The turn about x moves the y span onto z, the
    // offset makes x run from 0.5 to 1.5, and the scale of 2 gives x from 1 to 3 and z from -1 to
    // 1. Taking in the origin then lowers the smallest x from 1 to 0.
    f.shape.CalculateEmissionBounds(box, Vector3f(2.0f, 2.0f, 2.0f), travel);
    // The start travel of 0 keeps the emitter's origin inside.
    ExpectVector(Vector3f(0.0f, 0.0f, -1.0f), box.m_Min, 1e-5f, "turned min");
    ExpectVector(Vector3f(3.0f, 0.0f, 1.0f), box.m_Max, 1e-5f, "turned max");
}

TEST(ShapeModule, SphereAndHemisphereFillTheirBallByThickness)
{
    for (float thickness : {0.0f, 1.0f})
    {
        for (int32_t type : {kShapeSphere, kShapeHemisphere})
        {
            ShapeFixture f;
            f.shape.type = type;
            f.shape.radius.value = 2.0f;
            f.shape.radiusThickness = thickness;
            f.Emit(400);
            // Both start above the largest possible distance, about 2, so the first particle
            // replaces them.
            float smallest = 10.0f, lowestZ = 10.0f;
            for (size_t index = 0; index < 400; ++index)
            {
                const Vector3f p = f.Position(index);
                const float distance = Magnitude(p);
                smallest = std::min(smallest, distance);
                lowestZ = std::min(lowestZ, p.z);
                EXPECT_LE(distance, 2.0f * 1.001f);
                // Close to the centre the outward direction is ill-defined and the division
                // unstable, so those particles are skipped.
                if (distance > 0.01f)
                    ExpectVector(p / distance, f.Velocity(index), 1e-3f, "outwards");
            }
            // On the sphere only, or down to a tenth of the radius.
            EXPECT_NEAR(thickness == 0.0f ? 2.0f : 0.2f, smallest, thickness == 0.0f ? 0.004f : 0.15f);
            // A tenth of the radius is a hard floor as well as a target. The wide tolerance of
            // 0.15 above only allows for how near to it 400 random draws happen to come.
            EXPECT_GE(smallest, 0.2f * 0.99f);
            // A hemisphere keeps to z of 0 and above, while a sphere may reach down to minus its
            // radius.
            EXPECT_GE(lowestZ, type == kShapeHemisphere ? 0.0f : -2.0f * 1.001f);
        }
    }
}

TEST(ShapeModule, BoxShapesKeepForwardVelocityAndShellsStayOnFacesAndEdges)
{
    // Velocity (0, 0, 1) wherever the particle starts, turned by the shape and then the emitter.
    ShapeFixture f;
    f.shape.type = kShapeBox;
    f.shape.m_Rotation = Vector3f(90.0f, 0.0f, 0.0f);  // +z becomes -y
    // The matrix maps x to -y and y to x, so the shape's (0, -1, 0) comes out as (1, 0, 0). The
    // order matters: with the emitter applied first, +z would pass through its turn unchanged and
    // the result would be -y.
    Matrix4x4f emitter = Matrix4x4f::identity;
    emitter.Get(0, 0) = 0.0f;  // a quarter turn about z: -y becomes +x
    emitter.Get(1, 0) = 1.0f;
    emitter.Get(0, 1) = -1.0f;
    emitter.Get(1, 1) = 0.0f;
    f.Emit(8, emitter);
    for (size_t index = 0; index < 8; ++index)
        ExpectVector(Vector3f(1.0f, 0.0f, 0.0f), f.Velocity(index), 1e-5f, "box velocity");

    for (int32_t type : {kShapeBoxShell, kShapeBoxEdge})
    {
        ShapeFixture g;
        g.shape.type = type;
        g.Emit(200);
        for (size_t index = 0; index < 200; ++index)
        {
            const Vector3f p = g.Position(index);
            int onFace = 0;
            for (int axis = 0; axis < 3; ++axis)
            {
                EXPECT_LE(std::fabs(p[axis]), 0.5f + 1e-6f);
                // Counts the axes that sit at the half size of 0.5. A point on a face has at least
                // one, a point on an edge at least two and a corner three, which is why the check
                // below is a minimum.
                onFace += std::fabs(std::fabs(p[axis]) - 0.5f) < 1e-6f;
            }
            EXPECT_GE(onFace, type == kShapeBoxShell ? 1 : 2) << index;
        }
    }
}

TEST(ShapeModule, FinishingStepDirectionsAndOffsets)
{
    // Spherical amount 1: away from the centre; the centre itself goes along +z.
    ShapeFixture f;
    f.shape.type = kShapeBox;
    f.shape.sphericalDirectionAmount = 1.0f;
    f.Emit(40);
    for (size_t index = 0; index < 40; ++index)
    {
        const Vector3f p = f.Position(index);
        ExpectVector(p / Magnitude(p), f.Velocity(index), 1e-4f, "outwards");
    }

    // Random position 2: exactly 2 from where the shape put it.
    ShapeFixture plain, moved;
    plain.shape.type = moved.shape.type = kShapeEdge;
    // Burst spread places particles by their index rather than by a random draw. Both fixtures
    // therefore agree on the starting points, even though `moved` may use further random numbers
    // for its offsets.
    plain.shape.radius.mode = moved.shape.radius.mode = kShapeParameterModeBurstSpread;
    moved.shape.randomPositionAmount = 2.0f;
    plain.Emit(12);
    moved.Emit(12);
    for (size_t index = 0; index < 12; ++index)
        EXPECT_NEAR(2.0f, Magnitude(moved.Position(index) - plain.Position(index)), 1e-4f) << index;

    // A zero local direction, and the centre for the spherical blend, become +z.
    ShapeFixture z;
    z.particles.Resize(4);
    for (int axis = 0; axis < 3; ++axis)
        for (size_t index = 0; index < 4; ++index)
            z.particles.position[axis][index] = z.particles.velocity[axis][index] = 0.0f;
    // Value-initialised, so each lane's direction is zero and has no length to be normalised by.
    ShapeLanes lanes{};
    // The initialiser goes by position: the second of the three amounts is the spherical blend,
    // set to 1 here, and the first of the two flags is align to direction, which the next test
    // turns on.
    const ShapeFinishContext context{z.particles, z.shape.m_Random, z.shape.BuildShapeMatrix(Vector3f::one),
        {Vector3f::xAxis, Vector3f::yAxis, Vector3f::zAxis}, 0.0f, 1.0f, 0.0f, false, false};
    FinishShapeEmission(context, 0, lanes, 0.0f);
    for (size_t index = 0; index < 4; ++index)
        ExpectVector(Vector3f::zAxis, z.Velocity(index), 1e-6f, "zero direction");
}

TEST(ShapeModule, AlignToDirectionTurnsAboutXAndY)
{
    struct Case { Vector3f direction; float aboutX, aboutY; };
    const Case cases[] = {
        {Vector3f(1.0f, 0.0f, 0.0f), 0.0f, 1.5707964f},
        {Vector3f(0.0f, 0.0f, 1.0f), 0.0f, 3.1415927f},
        {Vector3f(0.0f, 1.0f, 0.0f), -1.5707964f, -1.5707964f},  // straight up: the turn about y from y itself
    };
    for (const Case& test : cases)
    {
        ShapeFixture f;
        f.particles.Resize(4);
        f.particles.EnableRotation3D();
        // Starting from 0.5 instead of 0 shows that the turn is added to the rotation a particle
        // already has; overwriting it would miss the expected sums.
        for (size_t index = 0; index < 4; ++index)
            f.particles.rotation[0][index] = f.particles.rotation[1][index] = 0.5f;
        ShapeLanes lanes{};
        // All four lanes get the same direction, so checking particle 0 is enough.
        for (int axis = 0; axis < 3; ++axis)
            lanes.direction[axis] = SplatFloat4(test.direction[axis]);
        const ShapeFinishContext context{f.particles, f.shape.m_Random, f.shape.BuildShapeMatrix(Vector3f::one),
            {Vector3f::xAxis, Vector3f::yAxis, Vector3f::zAxis}, 0.0f, 0.0f, 0.0f, true, false};
        FinishShapeEmission(context, 0, lanes, 0.0f);
        EXPECT_NEAR(0.5f + test.aboutX, f.particles.rotation[0][0], 1e-4f) << test.direction.x;
        EXPECT_NEAR(0.5f + test.aboutY, f.particles.rotation[1][0], 1e-4f) << test.direction.x;
    }
}

TEST(ShapeModule, OldShellTypesAndSurfacesWithoutDataLeaveParticlesAsSet)
{
    // The casts give the list a single element type, which a braced list in a range-based for
    // needs.
    for (int32_t type : {1, 3, 7, 9, 11, int32_t(kShapeMesh), int32_t(kShapeSprite)})
    {
        ShapeFixture f;
        f.shape.type = type;
        f.Emit(4);
        for (size_t index = 0; index < 4; ++index)
        {
            // The zeros are those the fixture wrote before emitting. A velocity of exactly zero
            // also shows that the finishing step left these particles alone, since it turns a zero
            // direction into +z.
            ExpectVector(Vector3f::zero, f.Position(index), 0.0f, "position");
            ExpectVector(Vector3f::zero, f.Velocity(index), 0.0f, "velocity");
        }
    }
}

TEST(ShapeModule, BurstSpreadSpacesParticlesOverArcAndEdge)
{
    struct Case { int32_t type; float value; size_t count; std::vector<float> expected; };
    // On a full circle the two ends coincide, so the spacing divides by the count: 360 / 4 = 90. A
    // partial arc includes both ends and divides by one less: 180 / 2 = 90. A single particle has
    // no gap to divide and stays at 0. The edge of half length 2 puts 5 particles over 4 units, 1
    // apart.
    const Case cases[] = {
        {kShapeCircle, 360.0f, 4, {0.0f, 90.0f, 180.0f, 270.0f}},
        {kShapeCircle, 180.0f, 3, {0.0f, 90.0f, 180.0f}},
        {kShapeCircle, 180.0f, 1, {0.0f}},
        {kShapeEdge, 2.0f, 5, {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f}},  // x positions
    };
    for (const Case& test : cases)
    {
        ShapeFixture f;
        f.shape.type = test.type;
        // Keeps circle particles on the rim, away from the centre, where an angle would mean
        // nothing.
        f.shape.radiusThickness = 0.0f;
        // A reference, so the mode and value set below reach the module. An edge is walked along
        // its radius parameter, a circle along its arc.
        MultiModeParameter& walked = test.type == kShapeEdge ? f.shape.radius : f.shape.arc;
        walked.mode = kShapeParameterModeBurstSpread;
        walked.value = test.value;
        f.Emit(test.count);
        for (size_t index = 0; index < test.count; ++index)
        {
            const float actual = test.type == kShapeEdge ? f.particles.position[0][index] : f.AngleDegrees(index);
            EXPECT_NEAR(test.expected[index], actual, 0.01f) << test.type << " " << test.value << " #" << index;
        }
    }
}

TEST(ShapeModule, WalkModesPickSteppedLoopingAndPingPongAngles)
{
    // Random with spread 0.25: only right angles, 360 folding onto 0.
    ShapeFixture random;
    random.shape.type = kShapeCircle;
    // The spread is a fraction of the arc, so the steps are 0.25 * 360 = 90 degrees apart.
    random.shape.arc.spread = 0.25f;
    random.Emit(200);
    for (size_t index = 0; index < 200; ++index)
    {
        const float angle = random.AngleDegrees(index);
        // Rounds to the closest multiple of 90, so any of the allowed angles passes, and so does
        // one just short of 360.
        const float nearest = std::round(angle / 90.0f) * 90.0f;
        EXPECT_NEAR(nearest, angle, 0.02f) << index;
    }

    // Loop at one turn per second: after 0.25 s a particle born at the step's end sits at 90
    // degrees, one born half a step earlier further back.
    ShapeFixture loop;
    loop.shape.type = kShapeCone;
    loop.shape.radiusThickness = 0.0f;
    loop.shape.arc.mode = kShapeParameterModeLoop;
    loop.settings.lengthInSec = 5.0f;
    // Five steps of 0.05 s at one turn per second reach a quarter turn, 90 degrees. The last step
    // alone covers 0.05 * 360 = 18 degrees.
    for (int step = 0; step < 5; ++step)
        loop.shape.UpdateSpeedAccumulators(loop.settings, loop.state, 0.05f);
    loop.Emit(2, Matrix4x4f::identity, ShapeEmissionTiming{0.5f, 0.0f});
    EXPECT_NEAR(90.0f, loop.AngleDegrees(0), 0.01f);
    // The 0.5 in the timing puts particle 1 half a step behind particle 0, so it sits at 90 - 9 =
    // 81 degrees.
    EXPECT_NEAR(90.0f - 0.5f * 18.0f, loop.AngleDegrees(1), 0.01f);

    // Ping-pong over 180 degrees at 0.75 turns per second: up to 180 within 2/3 s, then back.
    struct Case { float seconds, degrees; };
    // The speed counts full turns, not passes over the arc: 1/3 s gives 0.25 turn or 90 degrees,
    // and 0.6 s gives 0.45 turn or 162. At 0.8 s the walk has covered 0.6 turn, 216 degrees, which
    // is 36 past the end and folds back to 144.
    const Case cases[] = {{1.0f / 3.0f, 90.0f}, {0.6f, 162.0f}, {0.8f, 144.0f}};
    for (const Case& test : cases)
    {
        ShapeFixture f;
        f.shape.type = kShapeCircle;
        f.shape.radiusThickness = 0.0f;
        f.shape.arc.value = 180.0f;
        f.shape.arc.mode = kShapeParameterModePingPong;
        f.shape.arc.speed.Reset(kMinMaxCurveScalar, 0.75f);
        // One large step is enough, because with the default timing particle 0 is placed at the
        // end of the step.
        f.shape.UpdateSpeedAccumulators(f.settings, f.state, test.seconds);
        f.Emit(1);
        EXPECT_NEAR(test.degrees, f.AngleDegrees(0), 0.02f) << test.seconds;
    }

    // An empty range walks to 0, never to a non-number.
    for (int32_t mode : {kShapeParameterModeLoop, kShapeParameterModePingPong})
    {
        ShapeFixture f;
        f.shape.type = kShapeCircle;
        // Dividing by a range of 0, or taking a remainder by it, would give NaN, which could
        // spread into positions and velocities.
        f.shape.arc.value = 0.0f;
        f.shape.arc.mode = mode;
        f.shape.UpdateSpeedAccumulators(f.settings, f.state, 0.3f);
        f.Emit(4);
        for (size_t index = 0; index < 4; ++index)
        {
            EXPECT_TRUE(IsFinite(f.Position(index))) << mode;
            EXPECT_TRUE(IsFinite(f.Velocity(index))) << mode;
            // Angle 0 is the half-line along +x. The distance from the centre still varies with
            // the default thickness, so only the sign of x and a y of 0 are fixed.
            EXPECT_GE(f.particles.position[0][index], 0.0f);
            EXPECT_NEAR(0.0f, f.particles.position[1][index], 1e-6f);
        }
    }
}

TEST(ShapeModule, ConeRimAndOpeningAngle)
{
    // Thickness 0: on the rim, every direction at the full angle from z.
    ShapeFixture rim;
    rim.shape.radiusThickness = 0.0f;
    rim.Emit(100);
    // For a velocity of length 1, z is the cosine of its angle from the axis; the default 25
    // degrees gives about 0.906.
    const float cosAngle = std::cos(25.0f / kDegrees);
    for (size_t index = 0; index < 100; ++index)
    {
        const Vector3f p = rim.Position(index);
        EXPECT_NEAR(1.0f, Magnitude(p), 1e-4f);
        // A plain cone starts its particles on the base disc, so z is exactly 0 and the distance
        // from the origin equals the radius of 1.
        EXPECT_EQ(0.0f, p.z);
        EXPECT_NEAR(cosAngle, rim.Velocity(index).z, 1e-4f);
    }

    // Angle 0: straight along z, even with random direction.
    ShapeFixture straight;
    straight.shape.angle = 0.0f;
    straight.shape.randomDirectionAmount = 1.0f;
    straight.Emit(40);
    for (size_t index = 0; index < 40; ++index)
        ExpectVector(Vector3f::zAxis, straight.Velocity(index), 1e-5f, "straight");
}

TEST(ShapeModule, ConeVolumeAndDonutGeometry)
{
    // Length 0: the cone volume starts where the cone does.
    ShapeFixture cone, volume;
    volume.shape.type = kShapeConeVolume;
    volume.shape.length = 0.0f;
    cone.Emit(16);
    volume.Emit(16);
    for (size_t index = 0; index < 16; ++index)
    {
        // The volume draws once more per group, so compare distances from the axis only.
        EXPECT_LE(Magnitude(volume.Position(index)), 1.0f + 1e-4f);
        // With a length of 0 there is no height to spread particles over, so z must be exactly 0.
        EXPECT_EQ(0.0f, volume.Position(index).z);
    }

    // Thickness 0: on the tube at its radius from the ring.
    ShapeFixture donut;
    donut.shape.type = kShapeDonut;
    donut.shape.radiusThickness = 0.0f;
    donut.shape.radius.value = 2.0f;
    donut.shape.donutRadius = 0.5f;
    donut.Emit(100);
    for (size_t index = 0; index < 100; ++index)
    {
        const Vector3f p = donut.Position(index);
        // Measures the distance to the ring of radius 2 in the xy plane. The points (2.5, 0, 0)
        // and (2, 0, 0.5) both lie 0.5 from it, on the tube's surface.
        const float fromAxis = std::sqrt(p.x * p.x + p.y * p.y);
        EXPECT_NEAR(0.5f, std::sqrt((fromAxis - 2.0f) * (fromAxis - 2.0f) + p.z * p.z), 1e-4f) << index;
    }
}

TEST(ShapeModule, FastRootsMatchTheExactOnes)
{
    // One input per lane, on both sides of 1. The tolerance below is relative: for 27, whose cube
    // root is 3, it allows 0.018.
    const Float4 x = {0.001f, 0.5f, 1.0f, 27.0f};
    const Float4 cube = ShapeCbrt4(x);
    const Float4 square = ShapeSqrt4(Float4{0.0f, 0.25f, 2.0f, 1e6f});
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_NEAR(std::cbrt(x[lane]), cube[lane], 6e-3f * std::cbrt(x[lane])) << lane;  // the short power polynomial
    // An input of 1 must come out exact, although the other lanes are allowed an error of 0.6
    // percent.
    EXPECT_EQ(1.0f, cube[2]);
    // A root formed as x times 1 / sqrt(x) would give NaN for 0, so this lane asks for an exact 0.
    EXPECT_EQ(0.0f, square[0]);
    EXPECT_NEAR(0.5f, square[1], 1e-6f);
    EXPECT_NEAR(std::sqrt(2.0f), square[2], 1e-6f);
    // The tolerance is absolute, so at 1000 it amounts to one part in a million.
    EXPECT_NEAR(1000.0f, square[3], 1e-3f);
}
