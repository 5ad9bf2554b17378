/*
 * Checks how wind zones change particle velocities, from the zone description through the wind
 * records to the module's step, and how the multiplier is stored and bound. WindFixture links its
 * own zones into a list; Prepare turns that list into records, and Step feeds the records to
 * Update, after which velocities are compared with values worked out by hand. Zones must be
 * complete before Prepare, since Step reads the records and not the zones. The last two tests
 * leave the wind aside and cover serialization and the property binding.
 */
#include "Runtime/ParticleSystem/modules/Motion/ExternalForcesModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "Modules/Wind/WindZones.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/ModuleTestParticles.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Zones on game objects of their own, linked into a list of their own (not the process-wide one).
class WindFixture
{
public:
    WindFixture() : settings(kMemParticles), state(kMemParticles), particles(kMemParticles)
    {
        RecordingComponent::EnsureRegistered();
        MakeTestParticles(particles, 4);
        module.enabled = true;
        // AddZone hands out references into zones and stores pointers to zones and nodes, so
        // neither vector may reallocate. Reserve more before giving a fixture more than eight
        // zones, or the list could point at freed memory.
        zones.reserve(8);
        nodes.reserve(8);
        // Bounds around every particle at the origin.
        state.boundsMin = Vector3f(-1, -1, -1);
        state.boundsMax = Vector3f(1, 1, 1);
    }
    ~WindFixture()
    {
        // The vectors free the descriptions and nodes, but the game objects behind them have to be
        // destroyed by hand.
        for (GameObject* object : objects)
            DestroyObjectImmediate(object);
    }
    // Appends at the tail of the list, so the records come out in the order of the AddZone calls.
    // The returned reference lets a test change the pulse or the transform before Prepare.
    WindZoneDescription& AddZone(int32_t mode, const Vector3f& position, float radius, float strength)
    {
        GameObject* object = MakeGameObject("Zone");
        objects.push_back(object);
        object->QueryTransform()->SetPosition(position);
        zones.push_back(WindZoneDescription { object->QueryTransform(), mode, radius, strength });
        nodes.emplace_back();
        ActiveWindZoneNode& node = nodes.back();
        node.zone = &zones.back();
        // Inserts before the head, which closes the ring. The old tail must be linked to the node
        // while head.previous still leads to it. For the first zone the old tail is the head
        // itself, so the head has to start out linked to itself.
        node.previous = head.previous;
        node.next = &head;
        head.previous->next = &node;
        head.previous = &node;
        return zones.back();
    }
    void Prepare()
    {
        ExternalForcesModule::PrepareWindRecords(wind, head);
        ExternalForcesModule::FillWindRecords(wind, head);
    }
    // Reuses the records of the last Prepare, so repeated steps see the same wind until it is
    // called again.
    void Step(float dt) { module.Update(settings, state, wind, particles, 0, particles.Count(), SplatFloat4(dt)); }
    Vector3f Velocity(size_t index) const
    {
        return Vector3f(particles.velocity[0][index], particles.velocity[1][index], particles.velocity[2][index]);
    }
    void Place(size_t index, const Vector3f& p)
    {
        for (int axis = 0; axis < 3; ++axis)
            particles.position[axis][index] = p[axis];
    }

    ExternalForcesModule module { kMemParticles };
    ParticleSystemMainSettings settings;
    ParticleSystemState state;
    ParticleArrays particles;
    ParticleWindRecords wind;
    ActiveWindZoneNode head;
    std::vector<WindZoneDescription> zones;
    std::vector<ActiveWindZoneNode> nodes;
    std::vector<GameObject*> objects;
};

// Gives the serialization helpers an object they can default construct; the module itself needs a
// memory label. The type name and the fields are the module's own.
struct ExternalForcesNode
{
    ExternalForcesModule module { kMemParticles };
    static const char* GetTypeString() { return "ExternalForcesModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { module.Transfer(transfer); }
};

void ExpectWindNear(const Vector3f& expected, const Vector3f& actual, const char* what)
{
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(expected[axis], actual[axis], 1e-5f) << what << " axis " << axis;
}
}

TEST(ExternalForcesModule, NoZonesMakeNoRecordsAndPushNothing)
{
    WindFixture f;
    f.Prepare();
    EXPECT_TRUE(f.wind.records.empty());
    f.Step(0.1f);
    EXPECT_EQ(Vector3f::zero, f.Velocity(0));
}

TEST(ExternalForcesModule, DirectionalZonesPushAlongTheirScaledZAxis)
{
    struct Case
    {
        const char* what;
        float scaleZ;
        float multiplier;
        Vector3f expected;
    };
    // The push is dt x multiplier x strength along the scaled axis: 0.1 x 0.5 x 2 = 0.1, and three
    // times that with the scale of 3.
    const Case cases[] = {
        { "unscaled", 1.0f, 0.5f, { 0, 0, 0.1f } },
        { "scaled 3 along z", 3.0f, 0.5f, { 0, 0, 0.3f } },
        { "negative multiplier", 1.0f, -0.5f, { 0, 0, -0.1f } },
    };
    for (const Case& c : cases)
    {
        WindFixture f;
        // A directional zone has no reach: neither its distance of 50 from the bounds nor its
        // radius of 0 may weaken the push.
        f.AddZone(0, Vector3f(50, 0, 0), 0.0f, 2.0f);
        f.objects[0]->QueryTransform()->SetLocalScale(Vector3f(1, 1, c.scaleZ));
        f.module.multiplier = c.multiplier;
        f.Prepare();
        f.Step(0.1f);
        ExpectWindNear(c.expected, f.Velocity(3), c.what);
        f.Step(0.1f);
        ExpectWindNear(c.expected * 2.0f, f.Velocity(3), c.what);  // pushes accumulate
    }
}

TEST(ExternalForcesModule, SphericalZonesPullByDistanceWhenTheyReachTheBounds)
{
    WindFixture f;
    f.AddZone(1, Vector3f(0, 0, 0), 10.0f, 2.0f);
    // The overlap is tested per zone, not per particle. These bounds let the sphere through, so
    // the particle at z = 30, outside them, must be spared by its distance alone.
    f.state.boundsMin = Vector3f(-10, -10, -10);
    f.state.boundsMax = Vector3f(10, 10, 10);
    f.Place(0, Vector3f(5, 0, 0));
    f.Place(1, Vector3f(0, -10, 0));
    f.Place(2, Vector3f(0, 0, 0));
    f.Place(3, Vector3f(0, 0, 30));
    f.Prepare();
    f.Step(0.5f);
    // F = 0.5 x 2 = 1; at half the radius 1 x (1 - 0.25), toward the centre.
    ExpectWindNear(Vector3f(-0.75f, 0, 0), f.Velocity(0), "at 5");
    ExpectWindNear(Vector3f::zero, f.Velocity(1), "at the radius");
    // The centre gives no direction to pull in, so this guards against the NaN of dividing by a
    // zero distance.
    ExpectWindNear(Vector3f::zero, f.Velocity(2), "at the centre");
    // Unclamped, the falloff at 30 would be 1 - (30 / 10)^2 = -8 and would throw the particle
    // outward.
    ExpectWindNear(Vector3f::zero, f.Velocity(3), "beyond");

    // A sphere that misses the bounds pushes nobody, even a particle inside it.
    WindFixture g;
    // The sphere spans x from 10 to 30 while the bounds end at 1. The particle at 15 would feel a
    // pull if the zone were not rejected as a whole.
    g.AddZone(1, Vector3f(20, 0, 0), 10.0f, 2.0f);
    g.Place(0, Vector3f(15, 0, 0));
    g.Prepare();
    g.Step(0.5f);
    EXPECT_EQ(Vector3f::zero, g.Velocity(0));
}

TEST(ExternalForcesModule, ZonesComeIntoTheLocalSpaceOfTheSystem)
{
    WindFixture f;
    f.AddZone(0, Vector3f(0, 0, 0), 0.0f, 1.0f);
    f.AddZone(1, Vector3f(0, 5, 0), 10.0f, 1.0f);
    // The system turned a quarter about x.
    const float half = std::numbers::pi_v<float> * 0.25f;
    // The quaternion takes half the angle, so pi / 4 makes a turn of 90 degrees.
    Matrix4x4f localToWorld;
    localToWorld.SetRotationTranslationScale(Vector3f::zero, Quaternionf(std::sin(half), 0, 0, std::cos(half)), Vector3f::one);
    localToWorld.InvertAffine(&f.state.m_WorldToSimulation);
    f.settings.moveWithTransform = kSimulationSpaceLocal;
    f.Prepare();
    f.Step(1.0f);
    // The directional push and the pull toward the sphere's centre, both in local space.
    const Vector3f direction = MultiplyVector3(f.state.m_WorldToSimulation, Vector3f(0, 0, 1));
    const Vector3f centre = MultiplyPoint3(f.state.m_WorldToSimulation, Vector3f(0, 5, 0));
    // Multiplier, strength and dt are 1. The particle at the origin is 5 from the centre, so
    // centre / 5 is the unit direction and the falloff is 1 - (5 / 10)^2 = 0.75. In numbers, world
    // z becomes local y and world y becomes local -z, giving (0, 1, -0.75).
    const Vector3f expected = direction + centre * (1.0f / 5.0f) * 0.75f;
    ExpectWindNear(expected, f.Velocity(0), "local");
}

TEST(ExternalForcesModule, RecordsCarryThePulseAndZonesWithoutObjectsPushNothing)
{
    WindFixture f;
    WindZoneDescription& steady = f.AddZone(0, Vector3f(1, 2, 3), 4.0f, 2.0f);
    steady.pulseFrequency = 3.0f;  // no magnitude: constant
    WindZoneDescription& pulsing = f.AddZone(1, Vector3f(0, 0, 0), 4.0f, 2.0f);
    pulsing.pulseMagnitude = 0.5f;
    pulsing.pulseFrequency = 1.0f;
    WindZoneDescription& orphan = f.AddZone(0, Vector3f(0, 0, 0), 4.0f, 9.0f);
    orphan.transform = nullptr;
    ExternalForcesModule::PrepareWindRecords(f.wind, f.head);
    ASSERT_EQ(3u, f.wind.records.size());
    // Set between the two calls because PrepareWindRecords writes the wind time itself and
    // FillWindRecords reads it for the pulse.
    f.wind.windTime = 2.0f;
    ExternalForcesModule::FillWindRecords(f.wind, f.head);
    const ParticleWindRecord& first = f.wind.records[0];
    EXPECT_EQ(2.0f, first.strength);
    EXPECT_EQ(0, first.mode);
    EXPECT_EQ(4.0f, first.radius);
    ExpectWindNear(Vector3f(1, 2, 3), Vector3f(first.position[0], first.position[1], first.position[2]), "position");
    ExpectWindNear(Vector3f(0, 0, 1), Vector3f(first.direction[0], first.direction[1], first.direction[2]), "direction");
    // The angle is pi x time x frequency, here pi x 2 x 1. The three cosines are 1, about -0.707
    // and about 0.951, so the strength of 2 rises to about 2.414.
    const float theta = 2.0f * std::numbers::pi_v<float>;
    const float pulse = 2.0f * (1.0f + 0.5f * (std::cos(theta) + std::cos(0.375f * theta) + std::cos(0.05f * theta)) * 0.333f);
    EXPECT_NEAR(pulse, f.wind.records[1].strength, 1e-5f);
    // The orphan keeps its place in the records, so their count still matches the list, but its
    // directional mode is replaced by the inert one.
    EXPECT_EQ(kWindRecordInert, f.wind.records[2].mode);

    // Only the orphan left: nothing moves.
    WindFixture g;
    // With strength 9 a record still marked directional would visibly move the particles.
    g.AddZone(0, Vector3f(0, 0, 0), 4.0f, 9.0f).transform = nullptr;
    g.Prepare();
    g.Step(1.0f);
    EXPECT_EQ(Vector3f::zero, g.Velocity(0));
    ExternalForcesModule::ReleaseWindRecords(g.wind);
    EXPECT_TRUE(g.wind.records.empty());
}

TEST(ExternalForcesModule, TheMultiplierIsStoredAsGiven)
{
    ExternalForcesNode node;
    node.module.enabled = true;
    // Negative and far from the default, so a clamp or a skipped field on either read path would
    // show.
    node.module.multiplier = -250000.0f;
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(node);
    TypeTree tree;
    BuildTypeTree(node, tree);
    ExternalForcesNode binary, converted;
    ASSERT_TRUE(ReadBinaryBytes(binary, bytes));
    ASSERT_TRUE(ReadConvertingBytes(converted, bytes, tree));
    for (ExternalForcesNode* read : { &binary, &converted })
    {
        EXPECT_TRUE(read->module.enabled);
        EXPECT_EQ(-250000.0f, read->module.multiplier);
    }
    node.module.Reset();
    EXPECT_FALSE(node.module.enabled);
    EXPECT_EQ(1.0f, node.module.multiplier);
}

using ExternalForcesModuleBinding = ParticleModuleBindingTest;

TEST_F(ExternalForcesModuleBinding, TheMultiplierIsWrittenUnclamped)
{
    m_Binding.SetFloat(*m_System, "ExternalForcesModule.multiplier", -1.0f);
    EXPECT_EQ(-1.0f, m_Binding.GetFloat(*m_System, "ExternalForcesModule.multiplier"));
    // A negative value still switches the flag on: the conversion to bool goes by magnitude, not
    // by sign.
    m_Binding.SetFloat(*m_System, "ExternalForcesModule.enabled", -0.5f);
    EXPECT_TRUE(m_System->GetModules().externalForces.enabled);
}
