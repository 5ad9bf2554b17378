/*
 * Tests the particle system component from creation to scene loading: defaults, emitter matrices,
 * shared storage on destruction, and how stored data is read, clamped and converted from older
 * versions. The fixtures build game objects and give the tests the component; one of them adds a
 * scaled parent. Most serialization tests write a system to bytes, change the live object so that
 * leftover values cannot pass, then read the bytes back and compare. Older versions come either
 * from editing the type tree of a current write or from small structs that write the old layout.
 * The last fixture goes through a real file and the persistent manager instead.
 */
#include "Runtime/ParticleSystem/ParticleSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/SerializedData/TypeTrees/RenamedFieldTable.h"
#include "Runtime/SerializedData/TypeTrees/TypeTree.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"

namespace
{
// Gives a test one game object with a Transform and a ParticleSystem on it. The tests reach
// settings, state and modules through m_System and rarely need the game object itself.
class ParticleSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Owner = CreateGameObject("Emitter", "Transform", nullptr);
        // The cast holds because the type record passed in is the one of ParticleSystem.
        m_System = static_cast<ParticleSystem*>(AddComponentUnchecked(*m_Owner, &ParticleSystem::s_TypeRecord));
    }
    void TearDown() override
    {
        // A test that destroys the owner itself must set m_Owner to null, or it would be destroyed
        // a second time here.
        if (m_Owner != nullptr)
            DestroyObjectImmediate(m_Owner);
    }

    GameObject* m_Owner = nullptr;
    // Belongs to m_Owner and dangles once that is destroyed.
    ParticleSystem* m_System = nullptr;
};
}

TEST_F(ParticleSystemTest, ANewSystemHasTheDefaultSettingsModulesAndStorage)
{
    // An assertion rather than an expectation, as everything below dereferences the pointer.
    ASSERT_NE(nullptr, m_System);
    const ParticleSystemMainSettings& settings = m_System->GetMainSettings();
    EXPECT_EQ(5.0f, settings.lengthInSec);
    EXPECT_EQ(1.0f, settings.simulationSpeed);
    EXPECT_TRUE(settings.looping && settings.playOnAwake && settings.autoRandomSeed && settings.useRigidbodyForVelocity);
    EXPECT_FALSE(settings.prewarm || settings.useUnscaledTime);
    EXPECT_EQ(kStopActionNone, settings.stopAction);
    EXPECT_EQ(kSimulationSpaceLocal, settings.moveWithTransform);
    EXPECT_EQ(kScalingModeLocal, settings.scalingMode);
    EXPECT_EQ(kMinMaxCurveScalar, settings.startDelay.GetMode());
    EXPECT_EQ(0.0f, settings.startDelay.scalar);

    const ParticleSystemState& state = m_System->GetState();
    // Playing and updating are separate: the system below already counts as playing, yet the
    // restart and first-update flags are still set because no update has run.
    EXPECT_TRUE(state.m_NeedRestart && state.m_FirstUpdate && state.m_IsProcedural);
    EXPECT_EQ(Vector3f::one, state.m_ShapeScale);
    // The one reference is the system's own. A geometry job that shares the block adds another,
    // which the destruction test relies on.
    EXPECT_EQ(1, m_System->GetParticles().refCount.load());
    EXPECT_EQ(0u, m_System->GetParticleCount());
    EXPECT_TRUE(m_System->GetModules().initial.enabled);
    // Awake on an active game object: it plays on awake and is listed.
    EXPECT_EQ(kPlaying, state.m_PlayState);
    EXPECT_NE(-1, m_System->m_ManagerIndex);
}

// Checks what is set up once for the class rather than for an instance. The conversion of version
// 1 files needs the renamed field: OldStoredSystem writes "speed", and ReadConverted hands this
// same table to the reader.
TEST_F(ParticleSystemTest, ClassSetUpRenamesSpeedAndRegistersTheTransformInterests)
{
    EXPECT_TRUE(GetRenamedFieldTable().IsFormerName("ParticleSystem", "simulationSpeed", "speed"));
    // Zero counts as registered too, so the check is for at least 0 and not for above it.
    EXPECT_GE(ParticleSystem::s_TRSInterest, 0);
    EXPECT_GE(ParticleSystem::s_HierarchyInterest, 0);
}

// Plays the part of a geometry job that still holds the particle and module blocks while the
// system dies. The blocks must outlive the system and be released through the job's own pointers.
TEST_F(ParticleSystemTest, DestructionLeavesTheSharedBlocksToTheLastGeometryJob)
{
    ParticleArrays* jobParticles = nullptr;
    ParticleSystemModules* jobModules = nullptr;
    // Gives the block storage for four particles, so that its capacity can be checked once the
    // system is gone.
    m_System->GetParticles().Resize(4);
    // Takes the job's references: the particle block now has two, the system's and this one.
    m_System->AcquireSharedBlocks(jobParticles, jobModules);
    // Fetched now because the release at the end needs the label, and by then the system no longer
    // exists.
    const MemLabelId label = m_System->GetMemoryLabel();

    DestroyObjectImmediate(m_Owner);
    // Keeps TearDown from destroying the owner again.
    m_Owner = nullptr;

    // The destructor runs on the deletion thread.
    ASSERT_NE(nullptr, jobParticles);
    // Bounds the wait: if the system never gives up its reference, the test fails on the count
    // below after 20 seconds instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The count falls from 2 to 1 when the destructor on the other thread drops the system's
    // reference. Until then the block is still shared.
    while (jobParticles->refCount.load() != 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(1, jobParticles->refCount.load());
    // Deactivation on the way cleared the particles; the storage itself is still the job's.
    EXPECT_EQ(0u, jobParticles->Count());
    // Clearing set the count to 0 but kept the room for the four particles, so the storage was not
    // freed under the job.
    EXPECT_LE(4u, jobParticles->Capacity());
    // Reading the default maximum through the job's pointer shows that the module block is still
    // intact as well.
    EXPECT_EQ(1000, jobModules->initial.maxNumParticles);
    // Drops the last references. The call also clears the pointers handed to it, so the job cannot
    // go on using a released block.
    ReleaseSharedParticleBlocks(jobParticles, jobModules, label);
    EXPECT_EQ(nullptr, jobModules);
}

namespace
{
ParticleSystem* AddSystem(GameObject& owner)
{
    return static_cast<ParticleSystem*>(AddComponentUnchecked(owner, &ParticleSystem::s_TypeRecord));
}

// Dereferences the result of the query unchecked, so the owner must have a Transform. The game
// objects in these tests are all created with one.
Transform& TransformOf(GameObject& owner)
{
    return *static_cast<Transform*>(owner.QueryComponentByType(&Transform::s_TypeRecord));
}

// Places the emitter under a parent scaled by 2, at local x 1 with a local scale of 3. Seen from
// the world the scale is 2 * 3 = 6 and x is 2 * 1 = 2, so the local scale, the full scale and the
// position are different numbers and cannot be mistaken for one another.
class ParticleEmitterTransformTest : public ParticleSystemTest
{
protected:
    void SetUp() override
    {
        ParticleSystemTest::SetUp();
        m_Parent = CreateGameObject("Parent", "Transform", nullptr);
        TransformOf(*m_Parent).SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
        TransformOf(*m_Owner).SetParent(&TransformOf(*m_Parent), false);
        TransformOf(*m_Owner).SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
        TransformOf(*m_Owner).SetLocalScale(Vector3f(3.0f, 3.0f, 3.0f));
    }
    void TearDown() override
    {
        // Replaces the base TearDown: the emitter is a child and goes with its parent. A test that
        // moves the emitter elsewhere must therefore put it back under m_Parent before it ends.
        DestroyObjectImmediate(m_Parent);
        m_Owner = nullptr;
    }

    GameObject* m_Parent = nullptr;
};
}

// The full scale of 6 either goes into the matrix (hierarchy), is cut down to the emitter's own 3
// (local), or is kept out of the matrix and given to the shape alone (shape). The position is the
// same in all three modes, since the parent's scale still moves the emitter to x = 2.
TEST_F(ParticleEmitterTransformTest, ScalingModesShareTheHierarchyScaleOutDifferently)
{
    struct Case { int32_t mode; float matrixScale, positionX; Vector3f shapeScale, emitterScale; };
    const Case cases[] = {
        {kScalingModeHierarchy, 6.0f, 2.0f, Vector3f::one, Vector3f(6.0f, 6.0f, 6.0f)},
        {kScalingModeLocal, 3.0f, 2.0f, Vector3f::one, Vector3f(3.0f, 3.0f, 3.0f)},
        {kScalingModeShape, 1.0f, 2.0f, Vector3f(6.0f, 6.0f, 6.0f), Vector3f::one},
    };
    for (const Case& test : cases)
    {
        // The simulation space stays at its local default throughout; only the scaling mode
        // changes between the cases.
        m_System->GetMainSettings().scalingMode = test.mode;
        m_System->UpdateEmitterTransform();
        const ParticleSystemState& state = m_System->GetState();
        // Nothing is rotated here, so the first element is purely the x scale.
        EXPECT_FLOAT_EQ(test.matrixScale, state.m_EmitterMatrix.m_Data[0]) << test.mode;
        // The matrix is stored by columns, so element 12 is the x of the translation, the same
        // value as Get(0, 3).
        EXPECT_FLOAT_EQ(test.positionX, state.m_EmitterMatrix.m_Data[12]) << test.mode;
        EXPECT_EQ(test.shapeScale, state.m_ShapeScale) << test.mode;
        EXPECT_EQ(test.emitterScale, state.m_EmitterScale) << test.mode;
        // In local space the world-to-simulation matrix undoes the emitter matrix, so its scale is
        // the reciprocal: 1/6, 1/3 and 1.
        EXPECT_FLOAT_EQ(1.0f / test.matrixScale, state.m_WorldToSimulation.m_Data[0]) << test.mode;
    }
}

TEST_F(ParticleEmitterTransformTest, ACustomSpaceWithoutTransformIsTheOwnSpace)
{
    m_System->GetMainSettings().moveWithTransform = kSimulationSpaceCustom;
    m_System->UpdateEmitterTransform();
    const ParticleSystemState& state = m_System->GetState();
    // A tolerance of 0 asks for equal elements, not merely close ones.
    EXPECT_TRUE(state.m_EmitterToSimulation.ApproxEqual(state.m_EmitterMatrix, 0.0f));

    m_System->GetMainSettings().moveWithCustomTransform = &TransformOf(*m_Parent);
    m_System->UpdateEmitterTransform();
    EXPECT_FLOAT_EQ(2.0f, state.m_EmitterMatrix.m_Data[0]);          // the custom space
    // The emitter is at world x 2 and the custom space is scaled by 2, so inside that space it is
    // at 2 / 2 = 1.
    EXPECT_FLOAT_EQ(1.0f, state.m_EmitterToSimulation.m_Data[12]);   // the emitter inside it
}

// Builds two branches below the emitter: a child with a system, and a gap without one that has a
// system further down. The copy reaches the child but stops at the gap, so the system below the
// gap keeps its default of true.
TEST_F(ParticleEmitterTransformTest, ReparentingCopiesPlayOnAwakeDownToTheFirstChildWithoutASystem)
{
    GameObject* child = CreateGameObject("Child", "Transform", nullptr);
    GameObject* gap = CreateGameObject("Gap", "Transform", nullptr);
    GameObject* belowGap = CreateGameObject("BelowGap", "Transform", nullptr);
    ParticleSystem* childSystem = AddSystem(*child);
    ParticleSystem* belowGapSystem = AddSystem(*belowGap);
    TransformOf(*belowGap).SetParent(&TransformOf(*gap), false);
    TransformOf(*gap).SetParent(&TransformOf(*m_Owner), false);

    // The reaction under test hangs on transform changes, so the interest has to be on before the
    // emitter is moved.
    m_System->SetTransformInterest(true);
    // Set before the move, because the move is what copies the value down. The new systems start
    // with true, so a false on the child can only have been copied.
    m_System->GetMainSettings().playOnAwake = false;
    TransformOf(*child).SetParent(&TransformOf(*m_Owner), false);
    TransformOf(*m_Owner).SetParent(nullptr, false);  // the system itself moves
    EXPECT_FALSE(childSystem->GetMainSettings().playOnAwake);
    EXPECT_TRUE(belowGapSystem->GetMainSettings().playOnAwake);
    // Back under the parent, so that TearDown destroys the emitter and the objects attached to it
    // here.
    TransformOf(*m_Owner).SetParent(&TransformOf(*m_Parent), false);
}

// Calls FinishRead directly, without any bytes, so the values a read would have left are set by
// hand first. Noise or a stop action rules out procedural mode, and only version 1 data turns an
// old inherit velocity into the module.
TEST_F(ParticleSystemTest, FinishingAReadDecidesProceduralModeAndConvertsOldInheritVelocity)
{
    struct Case
    {
        const char* name;
        int32_t storedVersion;
        bool noise;
        int32_t stopAction;
        float oldInheritVelocity;
        bool procedural, inheritEnabled;
    };
    // The fourth and the last case differ only in the version: with the same 0.3, version 1
    // switches the module on while version 5 leaves it off.
    const Case cases[] = {
        { "defaults", 5, false, kStopActionNone, 0.0f, true, false },
        { "noise", 5, true, kStopActionNone, 0.0f, false, false },
        { "stop action", 5, false, kStopActionDestroy, 0.0f, false, false },
        { "version 1 with old inherit velocity", 1, false, kStopActionNone, 0.3f, true, true },
        { "version 1 without it", 1, false, kStopActionNone, 0.0f, true, false },
        { "current version keeps the module", 5, false, kStopActionNone, 0.3f, true, false },
    };
    for (const Case& test : cases)
    {
        ParticleSystemModules& modules = m_System->GetModules();
        ParticleSystemState& state = m_System->GetState();
        modules.noise.enabled = test.noise;
        modules.inheritVelocity.enabled = false;
        modules.initial.oldInheritVelocity = test.oldInheritVelocity;
        m_System->GetMainSettings().stopAction = test.stopAction;
        // Starts from the opposite of the expected result, so that the check passes only if
        // FinishRead really decides the mode.
        state.m_IsProcedural = !test.procedural;
        state.m_CullingBlocked = false;
        // The space and scaling mode passed in equal the current settings, so there is no change
        // to flag for the renderer.
        m_System->FinishRead(test.storedVersion, kSimulationSpaceLocal, kScalingModeLocal);
        EXPECT_EQ(test.procedural, state.m_IsProcedural) << test.name;
        EXPECT_TRUE(state.m_CullingBlocked) << test.name;
        EXPECT_FALSE(state.m_RendererSpaceChanged) << test.name;
        EXPECT_EQ(test.inheritEnabled, modules.inheritVelocity.enabled) << test.name;
        // The curve is compared only where a conversion took place; in the other cases it is not
        // part of the test.
        if (test.inheritEnabled)
        {
            EXPECT_EQ(kMinMaxCurveScalar, modules.inheritVelocity.m_Curve.GetMode()) << test.name;
            EXPECT_FLOAT_EQ(test.oldInheritVelocity, modules.inheritVelocity.m_Curve.scalar) << test.name;
        }
    }
}

// The last two arguments are the space and scaling mode to compare with the current settings,
// which are still local and local. The first call differs in the space only and the second in the
// scaling mode only, so each is shown to set the flag by itself.
TEST_F(ParticleSystemTest, FinishingAReadFlagsTheRendererWhenSpaceOrScalingChanged)
{
    ParticleSystemState& state = m_System->GetState();
    m_System->FinishRead(5, kSimulationSpaceWorld, kScalingModeLocal);
    EXPECT_TRUE(state.m_RendererSpaceChanged);
    // Cleared by hand, as FinishRead only sets the flag; otherwise the second call would prove
    // nothing.
    state.m_RendererSpaceChanged = false;
    m_System->FinishRead(5, kSimulationSpaceLocal, kScalingModeShape);
    EXPECT_TRUE(state.m_RendererSpaceChanged);
    // A set flag stays set, whatever the next read finds.
    m_System->FinishRead(5, kSimulationSpaceLocal, kScalingModeLocal);
    EXPECT_TRUE(state.m_RendererSpaceChanged);
}

namespace
{
// The initial module's section as version 1 stored it: the start inherit velocity lived here.
struct OldInitialSection
{
    // Not zero, so that by default the conversion switches the inherit velocity module on. The
    // version 1 test also stores 0 for the opposite case.
    float inheritVelocity = 0.5f;
    static const char* GetTypeString() { return "InitialModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        bool enabled = true;
        transfer.Transfer(enabled, "enabled");
        // The bool takes a single byte, so padding is needed before the float that follows.
        transfer.Align();
        transfer.Transfer(inheritVelocity, "inheritVelocity");
    }
};

// A system as version 1 stored it: "speed", a float start delay, a bool space, no scaling mode.
struct OldStoredSystem
{
    // Differs from the default speed of 1, so finding 2 after a read shows that the value came
    // from the file.
    float speed = 2.0f;
    float startDelay = 2.5f;
    bool moveWithTransform = true;
    // In this version a seed of 0 stands for automatic seeding.
    int32_t randomSeed = 0;
    OldInitialSection initial;
    static const char* GetTypeString() { return "ParticleSystem"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        // The names, order and alignment below are the old format itself: the bytes and the type
        // tree both come from this function. Changing one of them would test a format other than
        // the stored one.
        transfer.Transfer(speed, "speed");
        transfer.Transfer(startDelay, "startDelay");
        transfer.Transfer(moveWithTransform, "moveWithTransform");
        transfer.Align();
        transfer.Transfer(randomSeed, "randomSeed");
        transfer.Transfer(initial, "InitialModule");
    }
};

// Reads bytes laid out as `tree` says into the system, with the former field names known.
bool ReadConverted(ParticleSystem& system, const dynamic_array<uint8_t>& bytes, const TypeTree& tree, TransferFlags flags = 0)
{
    // The blocks and the source built on them must outlive the reader, which the order of these
    // declarations ensures.
    testing_serialization::ReadBlocks blocks(bytes);
    MemoryCacherReadBlocks source(blocks.pointers.data(), static_cast<int64_t>(bytes.size()), testing_serialization::kReadBlockSize);
    ConvertingBinaryRead read(source, 0, bytes.size(), tree, flags, kMemTempAlloc);
    // Fields are matched by name against the tree, so without this table the old "speed" would not
    // be found for simulationSpeed.
    read.SetRenamedFieldTable(&GetRenamedFieldTable());
    system.VirtualRedirectTransfer(read);
    // Taken before End finishes the read. The caller gets false if the reader ran past the data.
    const bool inRange = !read.IsOutOfRange();
    read.End();
    return inRange;
}

// The system's own written form, for editing into an older one.
void WriteCurrent(ParticleSystem& system, dynamic_array<uint8_t>& bytes, TypeTree& tree)
{
    // The bytes and the tree come from the same system in the same state and so describe each
    // other. Writing also clamps the length held in memory, so the system passed in can change.
    bytes = WriteBinaryBytes(system);
    BuildTypeTree(system, tree);
}

// Settings and module values that differ from the defaults, and a way to wipe them again.
void SetDistinctValues(ParticleSystem& system)
{
    // Each value must differ from what Reset gives, or a reader that skipped the field would go
    // unnoticed. A value added here needs its check in ExpectDistinctValues, and its module needs
    // a Reset in ResetValues.
    ParticleSystemMainSettings& settings = system.GetMainSettings();
    settings.lengthInSec = 2.0f;
    settings.simulationSpeed = 3.0f;
    settings.stopAction = kStopActionCallback;
    settings.looping = false;
    settings.playOnAwake = false;
    // Has to be off for the 42 below to reach the bytes, as an automatic seed is stored as 0.
    settings.autoRandomSeed = false;
    settings.randomSeed = 42;
    settings.startDelay.Reset(kMinMaxCurveTwoScalars, 1.5f);
    settings.moveWithTransform = kSimulationSpaceWorld;
    settings.scalingMode = kScalingModeShape;
    ParticleSystemModules& modules = system.GetModules();
    modules.initial.startLifetime.Reset(kMinMaxCurveScalar, 7.0f);
    modules.emission.rateOverTime.Reset(kMinMaxCurveScalar, 33.0f);
    modules.noise.enabled = true;
    modules.trigger.enabled = true;
    modules.lights.ratio = 0.25f;
    modules.trail.enabled = true;
    modules.trail.ribbonCount = 3;
    modules.customData.enabled = true;
}

// Puts back the settings and the modules that SetDistinctValues changes. The run-time state is
// left as it is.
void ResetValues(ParticleSystem& system)
{
    system.GetMainSettings().Reset();
    ParticleSystemModules& modules = system.GetModules();
    modules.initial.Reset();
    modules.emission.Reset();
    modules.noise.Reset();
    modules.trigger.Reset();
    modules.lights.Reset();
    modules.trail.Reset();
    modules.customData.Reset();
}

// Edits a written tree into the form versions up to 3 stored: the space a bool, a seed of 0
// meaning automatic seeding.
void MakeVersionThree(TypeTree& tree)
{
    // Only the tree is edited and the bytes stay as written. A caller can therefore read the same
    // bytes as the current version or as an older one.
    tree.GetNode(tree.Root()).m_Version = 3;
    const TypeTreeIterator space = FindTypeTreeNode(tree, "moveWithTransform");
    tree.SetType(space, "bool");
    // The bytes still hold a four-byte int here. The reader takes its first byte as the bool, and
    // the align flag left on the node skips the other three, so the fields after it are still
    // found in place.
    tree.GetNode(space).m_ByteSize = 1;
}

void ExpectDistinctValues(ParticleSystem& system, const char* reader)
{
    // Names the reader in each failure, since the same checks run for three of them.
    SCOPED_TRACE(reader);
    const ParticleSystemMainSettings& settings = system.GetMainSettings();
    EXPECT_EQ(2.0f, settings.lengthInSec);
    EXPECT_EQ(3.0f, settings.simulationSpeed);
    EXPECT_EQ(kStopActionCallback, settings.stopAction);
    EXPECT_FALSE(settings.looping || settings.playOnAwake || settings.autoRandomSeed);
    EXPECT_EQ(42u, settings.randomSeed);
    EXPECT_EQ(kMinMaxCurveTwoScalars, settings.startDelay.GetMode());
    EXPECT_EQ(1.5f, settings.startDelay.scalar);
    EXPECT_EQ(kSimulationSpaceWorld, settings.moveWithTransform);
    EXPECT_EQ(kScalingModeShape, settings.scalingMode);
    const ParticleSystemModules& modules = system.GetModules();
    EXPECT_EQ(7.0f, modules.initial.startLifetime.scalar);
    EXPECT_EQ(33.0f, modules.emission.rateOverTime.scalar);
    EXPECT_TRUE(modules.noise.enabled && modules.trigger.enabled && modules.trail.enabled && modules.customData.enabled);
    EXPECT_EQ(0.25f, modules.lights.ratio);
    EXPECT_EQ(3, modules.trail.ribbonCount);
    // What the read leaves in the run-time state: world space and noise rule procedural mode out,
    // and culling waits for the system to awake.
    EXPECT_FALSE(system.GetState().m_IsProcedural);
    EXPECT_TRUE(system.GetState().m_CullingBlocked);
}
}

// Pins the stored layout. The plain binary reader gets no tree and goes by position alone, so
// moving, adding or removing a field, or changing its alignment, would make it misread existing
// data.
TEST_F(ParticleSystemTest, TheNodeHoldsTheFieldsInStoredOrderWithTheModuleSectionsLast)
{
    TypeTree tree;
    BuildTypeTree(*m_System, tree);
    EXPECT_EQ(5, tree.Root().GetNode().m_Version);
    struct Field { const char* name; const char* type; bool alignAfter; };
    // A null type marks a module section: its type must equal its name, and its alignment is not
    // checked.
    const Field fields[] = {
        { "m_GameObject", "PPtr<GameObject>", false }, { "lengthInSec", "float", false }, { "simulationSpeed", "float", false },
        { "stopAction", "int", false }, { "looping", "bool", false }, { "prewarm", "bool", false }, { "playOnAwake", "bool", false },
        { "useUnscaledTime", "bool", false }, { "autoRandomSeed", "bool", false }, { "useRigidbodyForVelocity", "bool", true },
        { "startDelay", "MinMaxCurve", true }, { "moveWithTransform", "int", true }, { "moveWithCustomTransform", "PPtr<Transform>", false },
        { "scalingMode", "int", false }, { "randomSeed", "int", false },
        { "InitialModule", nullptr, false }, { "ShapeModule", nullptr, false }, { "EmissionModule", nullptr, false },
        { "SizeModule", nullptr, false }, { "RotationModule", nullptr, false }, { "ColorModule", nullptr, false }, { "UVModule", nullptr, false },
        { "VelocityModule", nullptr, false }, { "InheritVelocityModule", nullptr, false }, { "ForceModule", nullptr, false },
        { "ExternalForcesModule", nullptr, false }, { "ClampVelocityModule", nullptr, false }, { "NoiseModule", nullptr, false },
        { "SizeBySpeedModule", nullptr, false }, { "RotationBySpeedModule", nullptr, false }, { "ColorBySpeedModule", nullptr, false },
        { "CollisionModule", nullptr, false }, { "TriggerModule", nullptr, false }, { "SubModule", nullptr, false },
        { "LightsModule", nullptr, false }, { "TrailModule", nullptr, false }, { "CustomDataModule", nullptr, false },
    };
    TypeTreeIterator child = tree.Root().Children();
    for (const Field& field : fields)
    {
        // Stops at the first missing field, before the null node is read.
        ASSERT_FALSE(child.IsNull()) << field.name;
        EXPECT_STREQ(field.name, child.Name());
        // A module section is typed with its class name.
        EXPECT_STREQ(field.type != nullptr ? field.type : field.name, child.Type());
        if (field.type != nullptr)
        {
            EXPECT_EQ(field.alignAfter, (child.GetNode().m_MetaFlag & kTransferMetaFlagAlignBytes) != 0) << field.name;
        }
        child = child.Next();
    }
    // Catches fields added after the last module section, which the loop itself would not see.
    EXPECT_TRUE(child.IsNull());
}

// Writes once and reads the same data three ways: by position, by the tree, and by the tree with
// swapped bytes. The values are wiped before each read, so what is found afterwards was brought
// back by that reader.
TEST_F(ParticleSystemTest, EveryReaderBringsBackTheSettingsAndModules)
{
    SetDistinctValues(*m_System);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    TypeTree tree;
    WriteCurrent(*m_System, bytes, tree);

    ResetValues(*m_System);
    ASSERT_TRUE(ReadBinaryBytes(*m_System, bytes));
    ExpectDistinctValues(*m_System, "binary");

    ResetValues(*m_System);
    ASSERT_TRUE(ReadConverted(*m_System, bytes, tree));
    ExpectDistinctValues(*m_System, "converting");

    // Swaps in place, with the tree giving the width of each value. The bytes no longer suit the
    // two readers above, so this part has to come last.
    SwapBytesAlongTree(bytes, tree);
    ResetValues(*m_System);
    // The flag tells the reader to swap each value back while reading.
    ASSERT_TRUE(ReadConverted(*m_System, bytes, tree, kTransferSwapEndianness));
    ExpectDistinctValues(*m_System, "byte-swapped");
}

TEST_F(ParticleSystemTest, StoredValuesOutOfRangeAreClampedOnEveryTransfer)
{
    struct Case { float length, speed, lengthRead, speedRead; };
    // One case lies below both ranges and one above: a length of 0 becomes 0.05 and a speed of -1
    // becomes 0, while 200000 and 250 come down to 100000 and 100.
    const Case cases[] = { { 0.0f, -1.0f, 0.05f, 0.0f }, { 200000.0f, 250.0f, 100000.0f, 100.0f } };
    for (const Case& test : cases)
    {
        ParticleSystemMainSettings& settings = m_System->GetMainSettings();
        settings.lengthInSec = test.length;
        settings.simulationSpeed = test.speed;
        const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*m_System);
        // The writer holds its own memory in range too.
        EXPECT_EQ(test.lengthRead, settings.lengthInSec);

        // The value found is what was stored, right after the component part.
        TypeTree tree;
        BuildTypeTree(*m_System, tree);
        // The length is the first field after the game object reference, so the size of that
        // reference is its offset.
        const int32_t lengthAt = FindTypeTreeNode(tree, "m_GameObject").GetNode().m_ByteSize;
        // A length no case stores, so the comparison cannot pass without the copy.
        float storedLength = -1.0f;
        // Copied byte by byte, since the offset need not suit the alignment of a float.
        memcpy(&storedLength, bytes.data() + lengthAt, 4);
        EXPECT_EQ(test.length, storedLength);

        // Within both ranges but not a value any case expects, so the results below must come from
        // the read.
        settings.lengthInSec = 1.0f;
        settings.simulationSpeed = 1.0f;
        ASSERT_TRUE(ReadBinaryBytes(*m_System, bytes));
        EXPECT_EQ(test.lengthRead, settings.lengthInSec) << test.length;
        EXPECT_EQ(test.speedRead, settings.simulationSpeed) << test.speed;
    }
}

// Two conversions apply up to different versions. In version 3 a seed of 0 switches automatic
// seeding on, and in both versions the space is still a bool, where true means local and false
// means world.
TEST_F(ParticleSystemTest, OlderFilesConvertTheSeedAndTheSimulationSpace)
{
    struct Case
    {
        int16_t version;
        int32_t storedSpace;  // the int written, read back as the old bool "moveWithTransform"
        uint32_t storedSeed;
        bool autoSeed;
        uint32_t seedRead;
        int32_t spaceRead;
    };
    // The space seems to flip because an int is read as a bool. World has a non-zero first byte,
    // which reads as true and so becomes local; local reads as false and becomes world.
    const Case cases[] = {
        { 3, kSimulationSpaceWorld, 0, true, 0, kSimulationSpaceLocal },
        { 3, kSimulationSpaceWorld, 42, false, 42, kSimulationSpaceLocal },
        { 4, kSimulationSpaceWorld, 42, false, 42, kSimulationSpaceLocal },
        { 4, kSimulationSpaceLocal, 42, false, 42, kSimulationSpaceWorld },  // the bool false: world
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << test.version << " seed " << test.storedSeed);
        ParticleSystemMainSettings& settings = m_System->GetMainSettings();
        // Off for the write, so that the seed itself is stored. In the first case the stored flag
        // is thus false, and the true expected there can only come from the seed of 0.
        settings.autoRandomSeed = false;
        settings.randomSeed = test.storedSeed;
        settings.moveWithTransform = test.storedSpace;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        TypeTree tree;
        WriteCurrent(*m_System, bytes, tree);
        // The older file: the space as the bool it was (the int's first byte), and its version.
        MakeVersionThree(tree);
        // Replaces the 3 just set, as the version 4 cases need the same bool node under their own
        // version.
        tree.GetNode(tree.Root()).m_Version = test.version;

        // Fills memory with other values before the read: neither the seed 99 nor the custom space
        // is a result any case expects.
        settings.autoRandomSeed = true;
        settings.randomSeed = 99;
        settings.moveWithTransform = kSimulationSpaceCustom;
        m_System->GetState().m_RendererSpaceChanged = false;
        ASSERT_TRUE(ReadConverted(*m_System, bytes, tree));
        EXPECT_EQ(test.autoSeed, settings.autoRandomSeed);
        EXPECT_EQ(test.seedRead, settings.randomSeed);
        EXPECT_EQ(test.spaceRead, settings.moveWithTransform);
        // Memory held the custom space before the read, so both local and world count as a change.
        EXPECT_TRUE(m_System->GetState().m_RendererSpaceChanged);
        // With the other settings at their defaults, the space alone decides: local allows
        // procedural mode and world does not.
        EXPECT_EQ(test.spaceRead == kSimulationSpaceLocal, m_System->GetState().m_IsProcedural);
    }
}


// Writes one automatic seed and reads it in two ways. The current version leaves the 1234 in
// memory alone, while a version 3 read takes the stored 0 as the seed.
TEST_F(ParticleSystemTest, AnAutomaticSeedIsStoredAsZeroAndKeptInMemory)
{
    ParticleSystemMainSettings& settings = m_System->GetMainSettings();
    settings.autoRandomSeed = true;
    settings.randomSeed = 1234;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    TypeTree tree;
    WriteCurrent(*m_System, bytes, tree);
    // The write put 0 into the bytes without touching the seed in memory.
    EXPECT_EQ(1234u, settings.randomSeed);

    // Reading it back keeps the seed in memory.
    ASSERT_TRUE(ReadBinaryBytes(*m_System, bytes));
    EXPECT_TRUE(settings.autoRandomSeed);
    EXPECT_EQ(1234u, settings.randomSeed);

    // Read as an older file, which takes the stored seed whatever the flag: it is 0.
    MakeVersionThree(tree);
    ASSERT_TRUE(ReadConverted(*m_System, bytes, tree));
    EXPECT_TRUE(settings.autoRandomSeed);
    EXPECT_EQ(0u, settings.randomSeed);
}

// Writes OldStoredSystem instead of an edited current system, because version 1 differs in field
// names and types as well as in values. Each expected setting differs from the stored form or from
// what memory held before.
TEST_F(ParticleSystemTest, AVersionOneFileConvertsItsDelayScalingSpeedAndInheritVelocity)
{
    struct Case { float inheritVelocity; bool inheritEnabled; };
    for (const Case& test : { Case { 0.5f, true }, Case { 0.0f, false } })
    {
        SCOPED_TRACE(test.inheritVelocity);
        OldStoredSystem old;
        old.initial.inheritVelocity = test.inheritVelocity;
        const dynamic_array<uint8_t> bytes = WriteBinaryBytes(old);
        TypeTree tree;
        BuildTypeTree(old, tree);
        ParticleSystemModules& modules = m_System->GetModules();
        modules.inheritVelocity.enabled = false;
        // Marks the curve: 9 must give way to the stored 0.5, but must survive when the old value
        // is 0 and nothing is converted.
        modules.inheritVelocity.m_Curve.Reset(kMinMaxCurveScalar, 9.0f);
        // The file has no scaling mode, so finding shape scaling afterwards shows that the
        // conversion set it.
        m_System->GetMainSettings().scalingMode = kScalingModeLocal;
        ASSERT_TRUE(ReadConverted(*m_System, bytes, tree));

        const ParticleSystemMainSettings& settings = m_System->GetMainSettings();
        EXPECT_EQ(2.0f, settings.simulationSpeed);  // found under its old name
        EXPECT_EQ(kMinMaxCurveScalar, settings.startDelay.GetMode());
        // The old plain float ends up as the scalar of a constant curve.
        EXPECT_EQ(2.5f, settings.startDelay.scalar);
        EXPECT_EQ(kScalingModeShape, settings.scalingMode);
        EXPECT_EQ(kSimulationSpaceLocal, settings.moveWithTransform);
        // Follows from the stored seed of 0.
        EXPECT_TRUE(settings.autoRandomSeed);
        EXPECT_EQ(test.inheritEnabled, modules.inheritVelocity.enabled);
        EXPECT_EQ(test.inheritEnabled ? 0.5f : 9.0f, modules.inheritVelocity.m_Curve.scalar);
    }
}

namespace
{
// An emitter as a scene stores it: a game object with its transform and a looping particle system
// that plays on awake with a prewarm, written with the file's own ids after `damage` has changed
// its stored values, then loaded as the player loads a scene (read, checked and awoken).
class StoredEmitterTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Holds ids rather than pointers: an object that is already gone, or was never loaded,
        // gives null and is skipped.
        for (InstanceID id : m_Owners)
        {
            if (Object* owner = Object::IDToPointer(id))
                DestroyObjectImmediate(owner);
        }
        // The streams are closed here, while m_Folder still exists; the members are destroyed only
        // after TearDown.
        for (const std::string& path : m_Paths)
            GetPersistentManager().UnloadStream(path.c_str(), true);
    }

    // The loaded system, or null.
    ParticleSystem* WriteAndLoad(const std::function<void(ParticleSystem&)>& damage)
    {
        PersistentManager& persistent = GetPersistentManager();
        // The number of earlier paths makes the name unique, from emitter0 on. Instance ids are
        // derived from the path and the local id, so a reused path would lead back to ids of an
        // earlier load.
        m_Paths.push_back(m_Folder.Child("emitter" + std::to_string(m_Paths.size()) + ".assets"));
        const std::string& path = m_Paths.back();
        // Creates each object under the instance id that belongs to its place in the file, so that
        // the references among the three are written as the local ids 1, 2 and 3.
        auto produce = [&](const TypeRecord* type, int64_t localID) {
            return Object::Produce(type, type, persistent.GetInstanceIDFromPathAndLocalID(path.c_str(), localID), kMemBaseObject, kCreateObjectDefault);
        };
        GameObject* owner = static_cast<GameObject*>(produce(&GameObject::s_TypeRecord, 1));
        Transform* transform = static_cast<Transform*>(produce(&Transform::s_TypeRecord, 2));
        ParticleSystem* system = static_cast<ParticleSystem*>(produce(&ParticleSystem::s_TypeRecord, 3));
        owner->AddComponentInternal(transform);
        owner->AddComponentInternal(system);
        owner->SetActive(true);
        ParticleSystemMainSettings& settings = system->GetMainSettings();
        settings.looping = settings.prewarm = settings.playOnAwake = true;
        settings.autoRandomSeed = false;
        system->GetModules().initial.maxNumParticles = 100;
        // Runs after the settings above so that they cannot overwrite the damage, and before the
        // writer so that the damage gets into the file.
        damage(*system);
        SerializedFileWriter writer;
        writer.AddObject(1, *owner);
        writer.AddObject(2, *transform);
        writer.AddObject(3, *system);
        const bool written = writer.WriteToFile(path.c_str());
        // The written objects are destroyed before the load, also when writing failed, so what is
        // returned later can only come from the file.
        DestroyObjectImmediate(owner);
        if (!written)
            return nullptr;
        // As a scene's objects: under ids of their own, no longer the file's.
        const int64_t localIDs[] = { 1, 2, 3 };
        // Filled in the order of localIDs: the game object first, the system last.
        InstanceID ids[3] = {};
        persistent.LoadFileCompletelyThreaded(path.c_str(), localIDs, ids, 3, PersistentManager::kLoadReserveRange, nullptr, kPersistentLockNone);
        // The load only reads the objects. They have to be integrated before they can be looked up
        // by id below.
        persistent.IntegrateAllThreadedObjects();
        // Noted before the result is checked, so TearDown cleans up even if the test stops early.
        m_Owners.push_back(ids[0]);
        // Gives null both when no object has the id and when it is of another type.
        return dynamic_cast<ParticleSystem*>(Object::IDToPointer(ids[2]));
    }

    TemporaryFolder m_Folder;
    std::vector<std::string> m_Paths;
    std::vector<InstanceID> m_Owners;
};
}

// A stored value past what it can mean leaves the loaded system defined: it plays, prewarms
// within its maximum (100) and carries a fraction of a particle at most.
TEST_F(StoredEmitterTest, ADamagedValueLoadsPlaysAndPrewarmsWithinTheMaximum)
{
    struct Case
    {
        const char* name;
        std::function<void(ParticleSystem&)> damage;
        size_t particles;   // after the prewarm
        const char* error;  // the start of the one error logged, or null
    };
    // The colour case leaves the emission alone and ends at 50, below the maximum. The others ask
    // for far more than 100 and must stop there: 1.0e30 is past the uint64 limit of about 1.8e19,
    // and a burst of 3.0e9 is past the int32 limit of about 2.1e9 even before the second adds 5.
    const Case cases[] = {
        { "start colour mode past RandomColor", [](ParticleSystem& system) { system.GetModules().initial.startColor.minMaxState = 9; }, 50,
            "MinMaxGradient: stored minMaxState 9 " },
        { "infinite rate",
            [](ParticleSystem& system) { system.GetModules().emission.rateOverTime.scalar = std::numeric_limits<float>::infinity(); }, 100,
            nullptr },
        { "rate past the uint64 range", [](ParticleSystem& system) { system.GetModules().emission.rateOverTime.scalar = 1.0e30f; }, 100, nullptr },
        { "bursts past the int32 range together",
            [](ParticleSystem& system) {
                EmissionModule& emission = system.GetModules().emission;
                // With no rate, the particles counted come from the two bursts alone.
                emission.rateOverTime.scalar = 0.0f;
                emission.m_BurstCount = 2;
                emission.bursts[0].countCurve.scalar = 3.0e9f;
                emission.bursts[1].countCurve.scalar = 5.0f;
            },
            100, nullptr },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Created before the load, because the error is logged on the way in, and anew for each
        // case, so that errors do not add up.
        LogRecorder log;
        ParticleSystem* system = WriteAndLoad(test.damage);
        ASSERT_NE(nullptr, system);
        EXPECT_TRUE(system->IsPlaying());
        EXPECT_LE(system->GetModules().initial.startColor.minMaxState, kMinMaxGradientRandomColor);
        // No update has been run by the test, so these particles come from the prewarm during
        // loading.
        EXPECT_EQ(test.particles, system->GetParticleCount());
        // An infinite or huge rate must not be left in the carry. A NaN fails both comparisons
        // below and so fails the test too.
        const float carry = system->GetState().emission.carry;
        EXPECT_TRUE(carry >= 0.0f && carry < 1.001f) << carry;
        const std::vector<RecordedLogEntry> errors = log.OfType(kLogTypeError);
        // Must stop the test on a mismatch, since the first entry is read next.
        ASSERT_EQ(test.error != nullptr ? 1u : 0u, errors.size());
        if (test.error != nullptr)
        {
            // Searching backwards from position 0 can only match at the very start, so this checks
            // the beginning of the message and leaves the rest open.
            EXPECT_EQ(0u, errors[0].message.rfind(test.error, 0)) << errors[0].message;
        }
    }
}
