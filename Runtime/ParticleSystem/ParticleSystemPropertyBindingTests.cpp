/*
 * Checks that particle system properties can be read and written by name as floats. The plain
 * tests compare the registered tables and name keys with fixed expectations. The fixture tests
 * send values through ParticleSystemPropertyBinding into a live ParticleSystem, then look at the
 * module fields, the main settings or the value read back. Several of them raise the system's
 * m_UpdateJobPending flag by hand, because whether a write clears it shows whether a module was
 * synced.
 */
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "Runtime/Animation/Bindings/GenericBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"

namespace
{
// Every module binding's table: how many rows it registers and how many of them are bools.
// A module that gains animatable properties adds its row here.
struct ExpectedTable
{
    // Printed when an expectation fails; it takes no part in finding the binding.
    const char* module;
    // A plain function pointer, so the table is constant data and a binding is built when the loop
    // calls it.
    std::unique_ptr<IParticleSystemModulePropertyBindings> (*make)();
    size_t rows;
    // The other rows of the table must be floats, as the test accepts no third value type.
    size_t bools;
};

// Gives the binding classes one common function signature, which lets their different constructors
// sit in the same column.
template<class T>
std::unique_ptr<IParticleSystemModulePropertyBindings> Make() { return std::make_unique<T>(); }

// The rows column adds up to 323, the size the complete list must have. Rows are numbered from 0,
// so the 46 rows of EmissionModule end at index 45, the index the key test expects for
// m_BurstCount.
const ExpectedTable kExpectedTables[] = {
    { "ClampVelocityModule", Make<ClampVelocityModulePropertyBindings>, 12, 1 },
    { "CollisionModule", Make<CollisionModulePropertyBindings>, 12, 1 },  // collidesWithDynamic bound as a float
    { "ColorBySpeedModule", Make<ColorBySpeedModulePropertyBindings>, 11, 1 },
    { "ColorModule", Make<ColorModulePropertyBindings>, 9, 1 },
    { "CustomDataModule", Make<CustomDataModulePropertyBindings>, 33, 1 },
    { "EmissionModule", Make<EmissionModulePropertyBindings>, 46, 1 },
    { "ExternalForcesModule", Make<ExternalForcesModulePropertyBindings>, 2, 1 },
    { "ForceModule", Make<ForceModulePropertyBindings>, 8, 2 },
    { "InheritVelocityModule", Make<InheritVelocityModulePropertyBindings>, 3, 1 },
    { "InitialModule", Make<InitialModulePropertyBindings>, 30, 1 },  // with the three main settings
    { "LightsModule", Make<LightsModulePropertyBindings>, 10, 5 },
    { "NoiseModule", Make<NoiseModulePropertyBindings>, 25, 2 },
    { "RotationBySpeedModule", Make<RotationBySpeedModulePropertyBindings>, 9, 1 },
    { "RotationModule", Make<RotationModulePropertyBindings>, 7, 1 },
    { "ShapeModule", Make<ShapeModulePropertyBindings>, 33, 4 },
    { "SizeBySpeedModule", Make<SizeBySpeedModulePropertyBindings>, 9, 1 },
    { "SizeModule", Make<SizeModulePropertyBindings>, 7, 1 },
    { "TrailModule", Make<TrailModulePropertyBindings>, 27, 5 },
    { "TriggerModule", Make<TriggerModulePropertyBindings>, 2, 1 },
    { "UVModule", Make<UVModulePropertyBindings>, 5, 1 },
    { "VelocityModule", Make<VelocityModulePropertyBindings>, 23, 1 },
};

// Gives a test a fresh emitter and its own binding. GoogleTest constructs the fixture anew for
// every test, so values written by one test don't reach the next.
class ParticleSystemPropertyBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The object needs its Transform before the system is added.
        m_Owner = CreateGameObject("Emitter", "Transform", nullptr);
        m_System = static_cast<ParticleSystem*>(AddComponentUnchecked(*m_Owner, &ParticleSystem::s_TypeRecord));
    }
    // Destroys the system along with its owner, so m_System must not be used after this.
    void TearDown() override { DestroyObjectImmediate(m_Owner); }

    // Reads by name through the binding rather than from the field, so a bool comes back as 0 or
    // 1.
    float Get(const char* name) { return m_Binding.GetFloat(*m_System, name); }
    void Set(const char* name, float value) { m_Binding.SetFloat(*m_System, name, value); }

    ParticleSystemPropertyBinding m_Binding;
    GameObject* m_Owner = nullptr;
    ParticleSystem* m_System = nullptr;
};
}

// Builds the module tables one at a time, then compares their sum with the merged list. A property
// added to a module without updating kExpectedTables fails the first part, and a module left out
// of either side fails the total.
TEST(ParticleSystemPropertyBinding, EveryRegisteredTableHasItsCountsBoolsAndRowIndices)
{
    size_t total = 0;
    for (const ExpectedTable& expected : kExpectedTables)
    {
        dynamic_array<BoundPropertyEntry> list(kMemTempAlloc);
        // The entries in list point back to this binding, so it has to live until the checks below
        // are done.
        std::unique_ptr<IParticleSystemModulePropertyBindings> binding = expected.make();
        binding->RegisterProperties(list);
        // An assertion rather than an expectation: with a wrong row count the checks by row would
        // tell little, and the test ends here.
        ASSERT_EQ(expected.rows, list.size()) << expected.module;
        size_t bools = 0;
        for (size_t row = 0; row < list.size(); ++row)
        {
            // The index is the position inside the module's own table, so it starts again at 0 for
            // the next module.
            EXPECT_EQ(int32_t(row), list[row].index) << expected.module;
            EXPECT_EQ(binding.get(), list[row].binding) << expected.module;
            ASSERT_TRUE(list[row].valueType == &PlainTypes::Bool || list[row].valueType == &PlainTypes::Float) << expected.module;
            bools += list[row].valueType == &PlainTypes::Bool;
        }
        EXPECT_EQ(expected.bools, bools) << expected.module;
        total += expected.rows;
    }

    // The whole list holds exactly the tables above, sorted by signed key, no two keys equal.
    ParticleSystemPropertyBinding binding;
    const dynamic_array<BoundPropertyEntry>& entries = binding.GetEntries();
    EXPECT_EQ(total, entries.size());
    std::set<int32_t> keys;
    for (size_t index = 0; index < entries.size(); ++index)
    {
        EXPECT_TRUE(keys.insert(entries[index].key).second) << "key " << entries[index].key << " twice";
        if (index > 0)
        {
            EXPECT_LT(entries[index - 1].key, entries[index].key);
        }
    }
}

// Pins literal key values, since a changed hash would no longer match keys computed earlier.
// Signedness matters too: the merged list is sorted by signed key, which puts the negative
// ClampVelocityModule.enabled before looping.
TEST(ParticleSystemPropertyBinding, KeysAreTheSignedCrcOfTheName)
{
    EXPECT_EQ(int32_t(1573479557u), ParticlePropertyKey("ColorModule.enabled"));
    EXPECT_EQ(-1112714899, ParticlePropertyKey("ClampVelocityModule.enabled"));
    EXPECT_EQ(925582877, ParticlePropertyKey("looping"));

    ParticleSystemPropertyBinding binding;
    const BoundPropertyEntry* looping = binding.FindEntry(925582877);
    ASSERT_NE(nullptr, looping);
    EXPECT_EQ(&PlainTypes::Bool, looping->valueType);
    EXPECT_EQ(0, looping->index);
    const BoundPropertyEntry* burstCount = binding.FindEntry(ParticlePropertyKey("EmissionModule.m_BurstCount"));
    ASSERT_NE(nullptr, burstCount);
    EXPECT_EQ(45, burstCount->index);
}

// The misspelling is one letter, scaler for scalar. Even when GenerateBinding returns false it has
// filled in the attribute with the key of the name.
TEST_F(ParticleSystemPropertyBindingTest, AnUnknownNameFailsTheLookupAndTouchesNothing)
{
    const char* misspelled = "EmissionModule.rateOverTime.scaler";
    EXPECT_EQ(nullptr, m_Binding.FindEntry(ParticlePropertyKey(misspelled)));
    GenericBinding generic;
    EXPECT_FALSE(m_Binding.GenerateBinding(misspelled, false, generic));
    EXPECT_EQ(uint32_t(ParticlePropertyKey(misspelled)), generic.attribute);

    // Raised by hand as a probe: a module write would clear it.
    m_System->m_UpdateJobPending = true;
    Set(misspelled, 99.0f);
    EXPECT_TRUE(m_System->m_UpdateJobPending);  // no module was called
    m_System->m_UpdateJobPending = false;
    EXPECT_EQ(10.0f, m_System->GetModules().emission.rateOverTime.scalar);
    EXPECT_EQ(0.0f, Get(misspelled));
}

// Goes the longer way round: name to GenericBinding, GenericBinding to BoundValue, and then reads
// and writes without the name.
TEST_F(ParticleSystemPropertyBindingTest, BoundValuesReadAndWriteThroughTheKey)
{
    GenericBinding generic;
    ASSERT_TRUE(m_Binding.GenerateBinding("InitialModule.startSpeed.scalar", false, generic));
    BoundValue bound;
    EXPECT_EQ(&PlainTypes::Float, m_Binding.BindValue(*m_System, generic, bound));
    m_Binding.SetFloatValue(bound, 7.5f);
    EXPECT_EQ(7.5f, m_System->GetModules().initial.startSpeed.scalar);
    EXPECT_EQ(7.5f, m_Binding.GetFloatValue(bound));

    // The same attribute is bound again, now marked as an object reference; a float property must
    // refuse that.
    generic.isPPtrCurve = 1;
    BoundValue reference;
    EXPECT_EQ(nullptr, m_Binding.BindValue(*m_System, generic, reference));
    EXPECT_EQ(nullptr, reference.targetPtr);  // the object-reference form leaves the index
}

TEST_F(ParticleSystemPropertyBindingTest, BoolPropertiesAreSetBeyondOneThousandth)
{
    struct Case { float value; bool enabled; };
    // The size of the value counts, not its sign, and 0.001 itself is still off: -0.002 gives true
    // and -0.001 gives false. NaN gives false, as comparisons with it fail. From the second case
    // on the expected state flips each time, so a write that did nothing would show.
    const Case cases[] = { { 0.0005f, false }, { -0.002f, true }, { NAN, false }, { 0.0011f, true }, { -0.001f, false } };
    for (const Case& test : cases)
    {
        Set("EmissionModule.enabled", test.value);
        EXPECT_EQ(test.enabled, m_System->GetModules().emission.enabled) << test.value;
        EXPECT_EQ(test.enabled ? 1.0f : 0.0f, Get("EmissionModule.enabled")) << test.value;
        Set("looping", test.value);
        EXPECT_EQ(test.enabled, m_System->GetMainSettings().looping) << test.value;
    }
}

// The first three names are main settings and leave the flag up; the others belong to modules and
// clear it.
TEST_F(ParticleSystemPropertyBindingTest, ModuleWritesSyncTheJobButTheMainSettingsDoNot)
{
    struct Case { const char* name; bool syncs; };
    const Case cases[] = {
        { "looping", false }, { "simulationSpeed", false }, { "startDelay", false },
        { "InitialModule.startLifetime.scalar", true }, { "InitialModule.startColor.maxColor.g", true },
        { "EmissionModule.enabled", true }, { "EmissionModule.m_BurstCount", true },
    };
    for (const Case& test : cases)
    {
        // Raised again for every case, because a syncing write has just cleared it.
        m_System->m_UpdateJobPending = true;
        Set(test.name, 1.0f);
        EXPECT_EQ(test.syncs, !m_System->m_UpdateJobPending) << test.name;
        m_System->m_UpdateJobPending = false;
    }
}

TEST_F(ParticleSystemPropertyBindingTest, WritesKeepEachFieldInItsRange)
{
    struct Case { const char* name; float value, stored; };
    // Counts lose their fraction and are then limited: 2.9 becomes 2, 9.7 becomes 8 and -3.5
    // becomes 0. Float fields are limited without rounding, so a repeatInterval of 0 becomes
    // 0.0001.
    const Case cases[] = {
        { "simulationSpeed", 250.0f, 100.0f },
        { "simulationSpeed", -1.0f, 0.0f },
        { "startDelay", -1.0f, -1.0f },  // no clamp until the next transfer
        { "InitialModule.startLifetime.minScalar", -3.0f, 0.0001f },
        { "InitialModule.startRotation.scalar", 2000.0f, 1745.3292f },
        { "InitialModule.startSpeed.minScalar", -2e6f, -100000.0f },
        { "InitialModule.startSize.scalar", -1.0f, 0.0f },
        { "InitialModule.gravityModifier.scalar", 3e5f, 100000.0f },
        { "InitialModule.randomizeRotationDirection", 1.5f, 1.0f },
        { "InitialModule.startColor.minColor.a", 4.0f, 4.0f },  // colours are not clamped
        { "EmissionModule.rateOverTime.minScalar", -5.0f, 0.0f },
        { "EmissionModule.m_Bursts.Array.data[3].countCurve.scalar", -2.0f, 0.0f },
        { "EmissionModule.m_Bursts.Array.data[2].cycleCount", 2.9f, 2.0f },
        { "EmissionModule.m_Bursts.Array.data[2].cycleCount", -3.5f, 0.0f },
        { "EmissionModule.m_Bursts.Array.data[5].time", -1.0f, 0.0f },
        { "EmissionModule.m_Bursts.Array.data[7].repeatInterval", 0.0f, 0.0001f },
        { "EmissionModule.m_BurstCount", 9.7f, 8.0f },
        { "EmissionModule.m_BurstCount", -0.5f, 0.0f },
    };
    for (const Case& test : cases)
    {
        Set(test.name, test.value);
        EXPECT_FLOAT_EQ(test.stored, Get(test.name)) << test.name << " " << test.value;
    }
    // A lower bound lifts the other scalar too.
    EXPECT_FLOAT_EQ(0.0001f, m_System->GetModules().initial.startLifetime.minScalar);
    // This scalar was not written above and already lies over the bound of 0.0001, so the clamp
    // leaves it at 5.
    EXPECT_FLOAT_EQ(5.0f, m_System->GetModules().initial.startLifetime.scalar);
}

// Writing the scalar alone is not enough for a curve in optimized form, since its polynomial has
// the scalar multiplied in. The curve starts with scalar 1 and must evaluate to 3 at time 1 after
// the write.
TEST_F(ParticleSystemPropertyBindingTest, AScalarWriteRebuildsTheCurveForm)
{
    MinMaxCurve& size = m_System->GetModules().initial.startSize;
    size.Reset(kMinMaxCurveSingleCurve, 1.0f);
    ASSERT_TRUE(size.IsOptimized());
    Set("InitialModule.startSize.scalar", 3.0f);
    EXPECT_TRUE(size.IsOptimized());
    EXPECT_FLOAT_EQ(3.0f, size.FindMaxRecord()->polynomial.Evaluate4(SplatFloat4(1.0f))[0]);
}

// Uses no fixture and builds no binding itself, so it relies on the engine's class registration.
TEST(ParticleSystemPropertyBinding, TheClassSetUpMakesTheProgramsBinding)
{
    EXPECT_NE(nullptr, GetParticleSystemPropertyBinding());
}
