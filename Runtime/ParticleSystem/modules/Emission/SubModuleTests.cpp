/*
 * Checks how a list of sub-emitters is collected, stored and turned into child particles. The list
 * tests fill a free-standing module, then compare the collected order and per-kind counts, or
 * write the list out and read it back, older layouts included. The emission tests link a parent
 * and a child system, put a parent particle into the arrays by hand or by emission, and then read
 * the child's arrays. Their update job data is created after the parent's particles and settings
 * are in place, and is destroyed once the emission is done. Game objects made on the way are
 * registered with the fixture, which destroys them at teardown.
 */
#include "Runtime/ParticleSystem/modules/Emission/SubModule.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/ParticleSystem/ParticleSubEmitterEmission.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/Update/ParticleEmission.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdateJobData.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/TypeTrees/TypeTree.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Base fixture: owns the game objects a test makes and holds a module that belongs to no system,
// with buffers for what it collects.
class SubModuleTest : public ::testing::Test
{
protected:
    // Destroying a game object takes its ParticleSystem component with it, so the systems need no
    // clean-up of their own. Objects go in the order they were registered.
    void TearDown() override
    {
        for (GameObject* owner : m_Owners)
            DestroyObjectImmediate(owner);
    }

    // Puts a new system on its own game object and returns a borrowed pointer, valid until
    // TearDown. The owner is registered before the component is added, so it is cleaned up
    // whatever the test does next.
    ParticleSystem* AddSystem()
    {
        GameObject* owner = CreateGameObject("Child", "Transform", nullptr);
        m_Owners.push_back(owner);
        return static_cast<ParticleSystem*>(AddComponentUnchecked(*owner, &ParticleSystem::s_TypeRecord));
    }
    // Collects into outputs sized for the list.
    int32_t Collect()
    {
        // At least one slot, because the maximum is 0 for an empty list or a single unresolved
        // entry and the buffers should still have storage to point at.
        m_Systems.assign(size_t(std::max(m_Sub.MaxSubEmitterCount(), 1)), nullptr);
        // Filled with -1, which none of the tests use as a properties word, so a slot that was not
        // written can be told from one that received 0.
        m_Properties.assign(m_Systems.size(), -1);
        return m_Sub.CollectSubEmitters(m_Systems.data(), m_Properties.data(), m_Counts);
    }

    SubModule m_Sub { kMemParticles };
    std::vector<GameObject*> m_Owners;
    std::vector<ParticleSystem*> m_Systems;
    std::vector<int32_t> m_Properties;
    // Starts at -1 so that a collection which leaves the counts untouched shows up: the five would
    // then add up to -5, not 0.
    int32_t m_Counts[kSubEmitterTypeCount] = { -1, -1, -1, -1, -1 };
};

// Orders systems by instance id as a signed number, so negative ids come before positive ones. The
// expected order has to use the same signed comparison as the collection.
bool ByInstanceID(const ParticleSystem* a, const ParticleSystem* b)
{
    return int32_t(a->GetInstanceID()) < int32_t(b->GetInstanceID());
}
}

// The entries go in as death, birth, death, collision, so neither the grouping nor the order of
// kinds can come from the insertion order.
TEST_F(SubModuleTest, CollectionGroupsByKindThenInstanceIdWithCounts)
{
    ParticleSystem* death1 = AddSystem();
    ParticleSystem* birth = AddSystem();
    ParticleSystem* death2 = AddSystem();
    ParticleSystem* collision = AddSystem();
    m_Sub.subEmitters.push_back({ death1, kSubEmitterDeath, 1 });
    m_Sub.subEmitters.push_back({ birth, kSubEmitterBirth, 2 });
    m_Sub.subEmitters.push_back({ death2, kSubEmitterDeath, 3 });
    m_Sub.subEmitters.push_back({ collision, kSubEmitterCollision, 4 });

    EXPECT_EQ(0, Collect());  // disabled
    // The counts have to be written even while the module is disabled, since they started at -1.
    EXPECT_EQ(0, m_Counts[0] + m_Counts[1] + m_Counts[2] + m_Counts[3] + m_Counts[4]);

    m_Sub.enabled = true;
    ASSERT_EQ(4, Collect());
    ParticleSystem* deaths[] = { death1, death2 };
    // Ids need not rise in the order of creation, so the expected order of the two death emitters
    // is worked out rather than assumed.
    std::sort(deaths, deaths + 2, ByInstanceID);
    EXPECT_EQ(birth, m_Systems[0]);
    EXPECT_EQ(collision, m_Systems[1]);
    EXPECT_EQ(deaths[0], m_Systems[2]);
    EXPECT_EQ(deaths[1], m_Systems[3]);
    // The properties words have to move together with their systems: birth was added second with 2
    // and collision last with 4.
    EXPECT_EQ(2, m_Properties[0]);
    EXPECT_EQ(4, m_Properties[1]);
    const int32_t counts[] = { 1, 1, 2, 0, 0 };
    for (int kind = 0; kind < kSubEmitterTypeCount; ++kind)
        EXPECT_EQ(counts[kind], m_Counts[kind]) << kind;
}

// Eight entries go in and three come out: the shared emitter once for birth and once for death,
// and the manual one whose parent is inactive.
TEST_F(SubModuleTest, RepeatsInactiveEmittersAndUnknownKindsAreLeftOut)
{
    ParticleSystem* shared = AddSystem();
    ParticleSystem* inactive = AddSystem();
    ParticleSystem* underInactiveParent = AddSystem();
    inactive->GetGameObject().SetActive(false);
    GameObject* parent = CreateGameObject("Parent", "Transform", nullptr);
    // Registered after its child, so TearDown destroys the child first. The other way round,
    // destroying the parent would take the child along and leave a stale pointer in the list.
    m_Owners.push_back(parent);
    underInactiveParent->GetGameObject().QueryTransform()->SetParent(parent->QueryTransform(), false);
    // This makes the child inactive in the hierarchy but leaves its own active flag set, which is
    // the difference the manual entry tests.
    parent->SetActive(false);

    m_Sub.enabled = true;
    m_Sub.subEmitters.push_back({ shared, kSubEmitterBirth, 0 });
    m_Sub.subEmitters.push_back({ shared, kSubEmitterBirth, 0 });
    // The same emitter under another kind is not a repeat: a repeat needs both the kind and the
    // emitter to match.
    m_Sub.subEmitters.push_back({ shared, kSubEmitterDeath, 0 });
    m_Sub.subEmitters.push_back({ inactive, kSubEmitterTrigger, 0 });
    m_Sub.subEmitters.push_back({ underInactiveParent, kSubEmitterManual, 0 });
    // 7 and -1 lie on either side of the valid range 0 to 4, so both the upper and the lower bound
    // are exercised. The counts array has only five slots to index.
    m_Sub.subEmitters.push_back({ shared, 7, 0 });
    m_Sub.subEmitters.push_back({ shared, -1, 0 });
    m_Sub.subEmitters.push_back({ nullptr, kSubEmitterBirth, 0 });
    ASSERT_EQ(3, Collect());
    EXPECT_EQ(shared, m_Systems[0]);
    EXPECT_EQ(shared, m_Systems[1]);
    EXPECT_EQ(underInactiveParent, m_Systems[2]);  // its own flag is what counts
    const int32_t counts[] = { 1, 0, 1, 0, 1 };
    for (int kind = 0; kind < kSubEmitterTypeCount; ++kind)
        EXPECT_EQ(counts[kind], m_Counts[kind]) << kind;
    // Entries of unknown kinds stay in the list.
    EXPECT_EQ(8, m_Sub.GetSubEmitterCount());
}

// The maximum is an upper bound for sizing, not an exact count. One null entry gives 0, but a
// resolved entry followed by a null one gives 2, although only one could be collected.
TEST_F(SubModuleTest, TheMaximumCountIgnoresASingleUnresolvedEntry)
{
    m_Sub.subEmitters.push_back({ nullptr, kSubEmitterBirth, 0 });
    EXPECT_EQ(0, m_Sub.MaxSubEmitterCount());
    m_Sub.subEmitters[0].emitter = AddSystem();
    EXPECT_EQ(1, m_Sub.MaxSubEmitterCount());
    m_Sub.subEmitters.push_back({ nullptr, kSubEmitterBirth, 0 });
    EXPECT_EQ(2, m_Sub.MaxSubEmitterCount());
}

namespace
{
// Gives the module a default constructor, which the serialization helpers can use without knowing
// the memory label. It reports the module's own type name and forwards the transfer, so the stored
// form is the module's.
struct SubNode
{
    SubModule module { kMemParticles };
    static const char* GetTypeString() { return "SubModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { module.Transfer(transfer); }
};

// The version-1 module with its six fixed fields and an element list that is dropped.
struct OldSubNode
{
    int32_t version = 1;
    int32_t elementVersion = 2;
    dynamic_array<SubEmitterData> subEmitters { kMemTempAlloc };
    PPtr<ParticleSystem> fields[6];
    // When false the six fields are left out of both the bytes and the type tree, so the reader
    // finds none of their names.
    bool storesFields = true;
    static const char* GetTypeString() { return "SubModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(subEmitters, "subEmitters");
        // The order matches the field indices: 0 and 1 are birth, 2 and 3 collision, 4 and 5
        // death. The reader looks these names up, so they must stay as spelled here.
        const char* const names[] = { "subEmitterBirth", "subEmitterBirth1", "subEmitterCollision", "subEmitterCollision1", "subEmitterDeath", "subEmitterDeath1" };
        for (int field = 0; storesFields && field < 6; ++field)
            transfer.Transfer(fields[field], names[field]);
    }
};

// A version-2 module whose elements are of version 1.
struct OldSubEmitterData
{
    PPtr<ParticleSystem> emitter;
    int32_t type = 0;
    // 13 is 1 + 4 + 8: colour, rotation and lifetime.
    int32_t properties = 13;
    static const char* GetTypeString() { return "SubEmitterData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The element carries its own version, separate from the module's. This is what makes the
        // reader convert the properties word.
        transfer.SetVersion(1);
        transfer.Transfer(emitter, "emitter");
        transfer.Transfer(type, "type");
        transfer.Transfer(properties, "properties");
    }
};

// Keeps the module at version 2, so that only the elements need converting and the fixed-field
// path is not taken.
struct OldElementsNode
{
    dynamic_array<OldSubEmitterData> subEmitters { kMemTempAlloc };
    static const char* GetTypeString() { return "SubModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(subEmitters, "subEmitters");
    }
};

// Writes `stored` in its own layout, describes that layout with a type tree and reads the bytes
// into `read` by matching the two. A failed assertion here returns only from this helper; the
// calling test carries on with whatever was read.
template<class Stored>
void ReadOld(Stored& stored, SubNode& read)
{
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
    TypeTree tree;
    BuildTypeTree(stored, tree);
    ASSERT_TRUE(ReadConvertingBytes(read, bytes, tree));
}
}

// Covers the round trip of the current form first, then three older inputs: fixed fields, neither
// fields nor list entries, and version-1 elements.
TEST_F(SubModuleTest, EverySerializerKeepsTheListAndOldFormsConvert)
{
    ParticleSystem* birth = AddSystem();
    ParticleSystem* death = AddSystem();
    SubNode node;
    node.module.enabled = true;
    node.module.subEmitters.push_back({ birth, kSubEmitterBirth, 13 });
    node.module.subEmitters.push_back({ death, 9, 2 });  // an unknown kind is written back as stored
    CheckThroughEverySerializer(node, [](const SubNode& expected, const SubNode& actual) {
        EXPECT_EQ(expected.module.enabled, actual.module.enabled);
        // A fatal check, because the loop below indexes two entries.
        ASSERT_EQ(2, actual.module.GetSubEmitterCount());
        for (int index = 0; index < 2; ++index)
        {
            EXPECT_EQ(expected.module.subEmitters[index].emitter, actual.module.subEmitters[index].emitter);
            EXPECT_EQ(expected.module.subEmitters[index].type, actual.module.subEmitters[index].type);
            EXPECT_EQ(expected.module.subEmitters[index].properties, actual.module.subEmitters[index].properties);
        }
    });

    OldSubNode old;
    // This list entry must not survive the read: version 1 takes its emitters from the fixed
    // fields. If it were kept, there would be a trigger entry among the results.
    old.subEmitters.push_back({ death, kSubEmitterTrigger, 0 });
    old.fields[0] = birth;
    // Only the first and last fields are set. The four null ones between them add no entries, so
    // the death emitter from field 5 ends up at index 1.
    old.fields[5] = death;
    SubNode read;
    ReadOld(old, read);
    ASSERT_EQ(2, read.module.GetSubEmitterCount());
    EXPECT_EQ(birth, static_cast<ParticleSystem*>(read.module.subEmitters[0].emitter));
    EXPECT_EQ(kSubEmitterBirth, read.module.subEmitters[0].type);
    EXPECT_EQ(death, static_cast<ParticleSystem*>(read.module.subEmitters[1].emitter));
    EXPECT_EQ(kSubEmitterDeath, read.module.subEmitters[1].type);
    EXPECT_EQ(0, read.module.subEmitters[1].properties);

    OldSubNode empty;
    empty.storesFields = false;
    SubNode emptyRead;
    ReadOld(empty, emptyRead);
    // With no fields stored the result is one entry with a null emitter, not an empty list.
    // MaxSubEmitterCount reports 0 for such a list.
    ASSERT_EQ(1, emptyRead.module.GetSubEmitterCount());
    EXPECT_EQ(InstanceID(0), emptyRead.module.subEmitters[0].emitter.GetInstanceID());

    OldElementsNode oldElements;
    oldElements.subEmitters.push_back(OldSubEmitterData { birth, kSubEmitterBirth, 13 });
    SubNode elementsRead;
    ReadOld(oldElements, elementsRead);
    ASSERT_EQ(1, elementsRead.module.GetSubEmitterCount());
    // 13 without the 8 of the lifetime bit leaves 5, colour and rotation.
    EXPECT_EQ(5, elementsRead.module.subEmitters[0].properties);  // the lifetime bit was not stored then
}

namespace
{
// A parent with one particle of `lifetime` seconds and one birth sub-emitter.
class BirthEmissionTest : public SubModuleTest
{
protected:
    // Uses the module inside the parent system, not the fixture's free-standing one, because the
    // emission reads the parent's other modules and state as well.
    void SetUp() override
    {
        m_Parent = AddSystem();
        m_Child = AddSystem();
        // Children start where their parent particle is: the child's own shape places nothing.
        m_Child->GetModules().shape.enabled = false;
        SubModule& sub = m_Parent->GetModules().sub;
        sub.enabled = true;
        sub.subEmitters.push_back({ m_Child, kSubEmitterBirth, 0 });
    }
    // Steps the parent particle through its life, emitting births each step; the children made.
    size_t LiveThrough(float lifetime, float step)
    {
        ParticleArrays& particles = m_Parent->GetParticles();
        // Births are handled four particles at a time, so there is room for whole groups although
        // only one particle is live.
        particles.Reserve(32);
        particles.Resize(1);
        // One birth sub-emitter needs one accumulator. It carries the fraction of a child left
        // over from one step to the next; at 10 per second a step of 0.25 s makes 2.5 children.
        particles.SetEmitAccumulatorCount(1);
        particles.seed[0] = 77;
        particles.agePercent[0] = 0.0f;
        particles.invStartLifetime[0] = 1.0f / lifetime;
        ParticleSystemUpdateJobData* job = CreateUpdateJobData(*m_Parent, step);
        // The small margin keeps rounding in the repeated addition from dropping the last step: 2
        // s in steps of 0.1 s should give 20 steps.
        for (float age = step; age <= lifetime + 0.0001f; age += step)
        {
            // Clamped because the margin in the loop condition can let the age run slightly past
            // the lifetime.
            particles.agePercent[0] = std::min(age / lifetime * 100.0f, 100.0f);
            m_Parent->GetModules().sub.UpdateBirthEmission(*job, particles, 0, 1, SplatFloat4(step));
        }
        DestroyUpdateJobData(job);
        return m_Child->GetParticleCount();
    }

    // Both systems are borrowed from the game objects in m_Owners.
    ParticleSystem* m_Parent = nullptr;
    ParticleSystem* m_Child = nullptr;
};
}

// The delay equals the lifetime of 2 s, so the particle reaches the sub-emitter's start only as it
// dies and no emitting time is left.
TEST_F(BirthEmissionTest, ADelayReachingTheParentsLifetimeNeverEmits)
{
    m_Child->GetMainSettings().startDelay.Reset(kMinMaxCurveScalar, 2.0f);
    EXPECT_EQ(0u, LiveThrough(2.0f, 0.1f));
}

// Without looping, 2 s at 10 per second make about 20 children. With looping, the 5.5 s left of
// the 6 s life make about 55. One either way is allowed for the fraction carried between steps.
TEST_F(BirthEmissionTest, ANonLoopingSubEmitterStopsItsDurationAfterTheDelay)
{
    struct Case { bool looping; size_t low, high; };
    // Rate 10 per second from the delay of 0.5 s: 2 s of it, or the rest of a 6 s life.
    for (const Case& test : { Case { false, 19, 21 }, Case { true, 54, 56 } })
    {
        // The two cases share one child system, so the children of the first must go before the
        // second is counted.
        m_Child->GetParticles().Resize(0);
        ParticleSystemMainSettings& settings = m_Child->GetMainSettings();
        settings.looping = test.looping;
        settings.lengthInSec = 2.0f;
        settings.startDelay.Reset(kMinMaxCurveScalar, 0.5f);
        const size_t children = LiveThrough(6.0f, 0.25f);
        EXPECT_GE(children, test.low) << test.looping;
        EXPECT_LE(children, test.high) << test.looping;
    }
}

// Calls the parent's own emission instead of placing a particle by hand. With job data, the new
// particles emit births for 0.25 s and 0.75 s, 10 children together; with a null job they emit
// none.
TEST_F(BirthEmissionTest, NewParticlesEmitBirthsOverThePartOfTheStepTheyLived)
{
    ParticleSystem& parent = *m_Parent;
    parent.GetModules().shape.enabled = false;
    // Far longer than the 1 s step, so neither parent's lifetime cuts its births short.
    parent.GetModules().initial.startLifetime.Reset(kMinMaxCurveScalar, 10.0f);
    parent.GetState().emission.spacing = 0.5f;  // two rate particles a step: born 0.25 and 0.75 ago
    parent.GetState().emission.carry = 0.5f;
    ParticleArrays& particles = parent.GetParticles();
    ParticleSystemUpdateJobData* job = CreateUpdateJobData(parent, 1.0f);
    struct Case { const ParticleSystemUpdateJobData* job; size_t children; };
    // The child emits 10 a second: 2.5 and 7.5 children over the two particles' lived parts.
    for (const Case& test : { Case { nullptr, 0 }, Case { job, 10 } })
    {
        particles.Resize(0);
        m_Child->GetParticles().Resize(0);
        const size_t born = EmitParticles({ parent.GetModules(), parent.GetMainSettings(), parent.GetState(), test.job }, particles, 2, 2, 1.0f, 1.0f, 0.0f);
        EXPECT_EQ(2u, born);
        EXPECT_NEAR(double(test.children), double(m_Child->GetParticleCount()), 1.0) << (test.job != nullptr);
    }
    DestroyUpdateJobData(job);
}

// The particle is half way through a life of 1 s, so the step of 0.5 s covers all its time so far
// and gives 10 x 0.5 = 5 children.
TEST_F(BirthEmissionTest, ChildrenStartAtTheParentsWorldPlaceAndInheritWhatTheWordSays)
{
    m_Parent->GetModules().sub.subEmitters[0].properties = kSubEmitterInheritColor | kSubEmitterInheritSize;
    ParticleArrays& particles = m_Parent->GetParticles();
    particles.Reserve(32);
    particles.Resize(1);
    particles.SetEmitAccumulatorCount(1);
    particles.position[0][0] = 1.0f;
    particles.position[1][0] = 0.0f;   // Resize leaves the arrays as they were
    particles.position[2][0] = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
        particles.velocity[axis][0] = particles.animatedVelocity[axis][0] = 0.0f;  // at rest
    particles.startSize[0][0] = 3.0f;
    particles.color[0] = 0xFF0000FFu;  // opaque red
    particles.seed[0] = 5;
    particles.agePercent[0] = 50.0f;
    particles.invStartLifetime[0] = 1.0f;
    // The particle sits at (1, 0, 0) in the parent's space, so this translation puts it at (1, 2,
    // 0) in the world.
    m_Parent->GetState().m_EmitterMatrix.SetTranslate(Vector3f(0.0f, 2.0f, 0.0f));  // local space: moved
    ParticleSystemUpdateJobData* job = CreateUpdateJobData(*m_Parent, 0.5f);
    m_Parent->GetModules().sub.UpdateBirthEmission(*job, particles, 0, 1, SplatFloat4(0.5f));
    DestroyUpdateJobData(job);

    ParticleArrays& children = m_Child->GetParticles();
    ASSERT_EQ(5u, children.Count());  // 10 per second over the half second
    for (size_t index = 0; index < children.Count(); ++index)
    {
        // At the parent's world place (1, 2, 0), then moved along z by the start speed.
        EXPECT_FLOAT_EQ(1.0f, children.position[0][index]);
        EXPECT_FLOAT_EQ(2.0f, children.position[1][index]);
        // Only a lower bound, since the distance along z depends on how long ago within the step
        // each child was born.
        EXPECT_GE(children.position[2][index], 0.0f);
        EXPECT_EQ(3.0f, children.startSize[0][index]);
        EXPECT_EQ(0xFF0000FFu, children.color[index]);
    }
    // The overrides are back at their defaults after the emission.
    EXPECT_EQ(1.0f, m_Child->GetModules().initial.overrides.sizeMultiplier.x);
}

// The arrays hold the start colour and start size, so the modules' effect at the particle's
// current age has to be worked out for the children. The size is 3 x 2 = 6.
TEST_F(BirthEmissionTest, InheritedColourAndSizeAreThoseAfterTheParentsModules)
{
    ParticleSystemModules& modules = m_Parent->GetModules();
    modules.sub.subEmitters[0].properties = kSubEmitterInheritColor | kSubEmitterInheritSize;
    modules.color.enabled = true;
    modules.color.gradient.Reset(kMinMaxGradientSingleColor);
    modules.color.gradient.maxColor = ColorRGBAf(100.0f / 255.0f, 1.0f, 1.0f, 1.0f);
    modules.size.enabled = true;
    modules.size.x.Reset(kMinMaxCurveScalar, 2.0f);
    ParticleArrays& particles = m_Parent->GetParticles();
    particles.Reserve(32);
    particles.Resize(1);
    particles.SetEmitAccumulatorCount(1);
    for (int axis = 0; axis < 3; ++axis)
    {
        particles.position[axis][0] = 0.0f;
        particles.velocity[axis][0] = 0.0f;
        particles.animatedVelocity[axis][0] = 0.0f;
    }
    particles.startSize[0][0] = 3.0f;
    // Red is the lowest byte: 0xC8 is 200. The gradient leaves the other channels at full, so only
    // red changes.
    particles.color[0] = 0xFFFFFFC8u;  // red 200
    particles.seed[0] = 5;
    particles.agePercent[0] = 50.0f;
    particles.invStartLifetime[0] = 1.0f;
    ParticleSystemUpdateJobData* job = CreateUpdateJobData(*m_Parent, 0.5f);
    modules.sub.UpdateBirthEmission(*job, particles, 0, 1, SplatFloat4(0.5f));
    DestroyUpdateJobData(job);

    ParticleArrays& children = m_Child->GetParticles();
    ASSERT_GT(children.Count(), 0u);
    // 200 x 100 / 255 is 78.4, and 78 is 0x4E.
    EXPECT_EQ(0xFFFFFF4Eu, children.color[0]);  // 200 x 100 rounded down: 78
    EXPECT_EQ(6.0f, children.startSize[0][0]);
}

namespace
{
// A parent with one particle at rest at the origin, and a child on its death list that bursts
// three particles per event from no shape of its own.
class ParentEventTest : public SubModuleTest
{
protected:
    // The child gets a burst of three and no shape, so each death event gives a known number of
    // children at the parent's place.
    void SetUp() override
    {
        m_Parent = AddSystem();
        m_Child = AddSystem();
        ParticleSystemModules& child = m_Child->GetModules();
        child.shape.enabled = false;
        child.emission.m_BurstCount = 1;
        child.emission.bursts[0].countCurve.Reset(kMinMaxCurveScalar, 3.0f);
        SubModule& sub = m_Parent->GetModules().sub;
        sub.enabled = true;
        sub.subEmitters.push_back({ m_Child, kSubEmitterDeath, 0 });

        ParticleArrays& particles = m_Parent->GetParticles();
        particles.Reserve(32);
        particles.Resize(1);
        for (int axis = 0; axis < 3; ++axis)
        {
            particles.position[axis][0] = 0.0f;
            particles.velocity[axis][0] = 0.0f;
            particles.animatedVelocity[axis][0] = 0.0f;
        }
        // Rotation, size and colour all differ from the neutral values, so anything taken over
        // without its flag shows in the children.
        particles.rotation[2][0] = 1.0f;
        particles.startSize[0][0] = 3.0f;
        particles.color[0] = 0xFF0000FFu;  // opaque red
        particles.seed[0] = 77;
        // Just past the end of life. Floats near 100 are about 0.0000076 apart, so this value is
        // still distinct from 100.
        particles.agePercent[0] = 100.00001f;
        particles.invStartLifetime[0] = 0.5f;
    }
    // The parent particle dies with `pending` seconds of the parent's update still to run.
    void Die(float pending = 0.0f, float fixedTimestep = 0.02f)
    {
        m_Parent->GetState().accumulatedTime = pending;
        ParticleSystemUpdateJobData* job = CreateUpdateJobData(*m_Parent, 0.02f);
        // Replaces the job's own step length, so a test can choose how many steps the pending time
        // is split into.
        job->fixedTimestep = fixedTimestep;
        // Raises the event for particle 0 directly, without running a parent update. The particle
        // stays in the arrays, so a test can call Die more than once.
        TriggerDeathSubEmitters(*job, m_Parent->GetParticles(), 0);
        DestroyUpdateJobData(job);
    }
    // Sets only the base velocity; the animated part stays at zero from SetUp, so the value given
    // is the particle's whole motion.
    void SetParentVelocity(const Vector3f& velocity)
    {
        for (int axis = 0; axis < 3; ++axis)
            m_Parent->GetParticles().velocity[axis][0] = velocity[axis];
    }
    Vector3f ChildVelocity(size_t index)
    {
        const ParticleArrays& children = m_Child->GetParticles();
        return Vector3f(children.velocity[0][index], children.velocity[1][index], children.velocity[2][index]);
    }

    ParticleSystem* m_Parent = nullptr;
    ParticleSystem* m_Child = nullptr;
};
}

TEST_F(ParentEventTest, WithoutInheritFlagsChildrenGetNeutralValuesAndTheParentsSeed)
{
    ParticleArrays& children = m_Child->GetParticles();
    // These arrays are optional and must be enabled before the event, so that the emission has
    // somewhere to write the axis and the ribbon id.
    children.EnableRotationAxis();
    children.EnableRibbonId();
    Die();
    ASSERT_EQ(3u, children.Count());
    for (size_t index = 0; index < 3; ++index)
    {
        EXPECT_EQ(0xFFFFFFFFu, children.color[index]);
        EXPECT_EQ(1.0f, children.startSize[0][index]);
        EXPECT_EQ(0.0f, children.rotation[2][index]);
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), Vector3f(children.rotationAxis[0][index], children.rotationAxis[1][index], children.rotationAxis[2][index]));
        EXPECT_FLOAT_EQ(0.2f, children.invStartLifetime[index]);  // the child's own 5 s, times 1
        EXPECT_EQ(77u, children.subEmitterRibbonId[index]);
    }
    // The child's later emissions are its own again.
    const InitialModule& initial = m_Child->GetModules().initial;
    // The seed and the overrides are set on the child only for the event and must be cleared after
    // it, or its own emissions would keep using them.
    EXPECT_EQ(0u, initial.inheritedSeed);
    EXPECT_EQ(1.0f, initial.overrides.sizeMultiplier.x);
}

// The size module has separate axes but the parent does not use size per axis, so only the x curve
// counts: 3 x 2 = 6 on all three axes. Using y and z would give 9 and 12.
TEST_F(ParentEventTest, AnInheritedSizeIsUniformWhenTheParentHasNoSizePerAxis)
{
    m_Parent->GetModules().sub.subEmitters[0].properties = kSubEmitterInheritSize;
    SizeModule& size = m_Parent->GetModules().size;
    size.enabled = true;
    size.separateAxes = true;
    size.x.Reset(kMinMaxCurveScalar, 2.0f);
    size.y.Reset(kMinMaxCurveScalar, 3.0f);
    size.z.Reset(kMinMaxCurveScalar, 4.0f);
    // The child needs both this setting and the per-axis arrays, so that three separate sizes are
    // stored and a difference between them could be seen.
    m_Child->GetModules().initial.size3D = true;
    m_Child->GetParticles().EnableSize3D();
    Die();
    const ParticleArrays& children = m_Child->GetParticles();
    ASSERT_EQ(3u, children.Count());
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_FLOAT_EQ(6.0f, children.startSize[axis][0]) << axis;
}

// The children take only the direction of the parent's motion. The parent speeds 2, 3 and 4 do not
// appear in the result, which keeps the child's own start speed.
TEST_F(ParentEventTest, ChildrenLeaveAlongTheParentsMotion)
{
    struct Case { Vector3f parentVelocity, childDirection; };
    const Case cases[] = {
        { Vector3f(2.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f) },
        { Vector3f(0.0f, -3.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f) },
        { Vector3f(0.0f, 0.0f, 4.0f), Vector3f(0.0f, 0.0f, 1.0f) },  // along z: up is the reference
        { Vector3f::zero, Vector3f(0.0f, 0.0f, 1.0f) },              // at rest: the child's own frame
    };
    const float startSpeed = m_Child->GetModules().initial.startSpeed.scalar;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.parentVelocity.x << " " << test.parentVelocity.y << " " << test.parentVelocity.z);
        m_Child->GetParticles().Resize(0);
        SetParentVelocity(test.parentVelocity);
        Die();
        ASSERT_EQ(3u, m_Child->GetParticleCount());
        const Vector3f velocity = ChildVelocity(0);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(test.childDirection[axis] * startSpeed, velocity[axis], 1e-4f) << axis;
    }
}

TEST_F(ParentEventTest, TheParentsPendingTimeIsRunInFixedStepsOverTheNewChildrenOnly)
{
    // No time is pending here, so these three children stay at z = 0. Setting their age to 30
    // marks them: stepping them again in the second event would change both values.
    Die();
    ParticleArrays& children = m_Child->GetParticles();
    ASSERT_EQ(3u, children.Count());
    for (size_t index = 0; index < 3; ++index)
        children.agePercent[index] = 30.0f;

    // 0.5 s still to run in steps of 0.125 s: four steps, at the child's start speed along z.
    Die(0.5f, 0.125f);
    ASSERT_EQ(6u, children.Count());
    const float startSpeed = m_Child->GetModules().initial.startSpeed.scalar;
    for (size_t index = 0; index < 6; ++index)
    {
        // New children are appended behind the existing ones, so those of the second event start
        // at index 3.
        const bool isNew = index >= 3;
        SCOPED_TRACE(index);
        // 0.5 s of a 5 s life is 10 percent.
        EXPECT_NEAR(isNew ? 10.0f : 30.0f, children.agePercent[index], 1e-3f);  // 0.5 s of a 5 s life
        EXPECT_NEAR(isNew ? 0.5f * startSpeed : 0.0f, children.position[2][index], 1e-4f);
    }
}

// A child must outlive the pending time: with a life of 0.5 s, 0.5 s and 0.75 s pending give
// nothing, while 0.4 s gives the whole burst. Equal times count as dying.
TEST_F(ParentEventTest, AChildThatWouldDieBeforeTheParentsUpdateEndsOrIsFullReceivesNothing)
{
    struct Case { float lifetime, pending; int32_t maxParticles; size_t children; };
    const Case cases[] = {
        { 0.5f, 0.5f, 1000, 0 }, { 0.5f, 0.75f, 1000, 0 }, { 0.5f, 0.4f, 1000, 3 },
        { 5.0f, 0.5f, 3, 3 },  // full after the first event: the second one adds nothing and steps nothing
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.pending << " " << test.maxParticles);
        ParticleArrays& children = m_Child->GetParticles();
        children.Resize(0);
        m_Child->GetModules().initial.startLifetime.Reset(kMinMaxCurveScalar, test.lifetime);
        m_Child->GetModules().initial.maxNumParticles = test.maxParticles;
        Die(test.pending, 1.0f);
        // Picks out the last case, in which the first event has already filled the child to its
        // limit of three.
        if (test.maxParticles == 3)
        {
            ASSERT_EQ(3u, children.Count());
            children.agePercent[0] = 30.0f;
            // Were the existing children stepped, 0.5 s of a 5 s life would raise the age from 30
            // to 40.
            Die(test.pending, 0.125f);
            EXPECT_EQ(30.0f, children.agePercent[0]);
        }
        EXPECT_EQ(test.children, m_Child->GetParticleCount());
    }
}
