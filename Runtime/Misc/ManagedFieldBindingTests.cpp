/*
 * Checks path binding against native structs registered as managed classes, so that offsetof
 * supplies the expected offsets. The script class combines a base class, an embedded value, a
 * reference, a static field and a name declared twice, giving each search rule a field to act on.
 * One test compares bindings, one lists paths that must fail, and the last writes through bindings
 * and reads the struct members back.
 */
#include "Runtime/Misc/ManagedFieldBinding.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

namespace FieldPathTests
{
// Has no object header of its own, so offsetof gives the offset within the embedded copy. The
// expected offset of inner.weight is therefore a plain sum of two offsetof values.
struct Inner
{
    int32_t count;
    float weight;
};
// Reached only through a pointer in Script, so its value field lies outside the script's memory
// and cannot be bound from there.
struct Holder : OrvaneObject
{
    float value;
};
struct BaseScript : VorelEngine::MonoBehaviour
{
    // Declared again in Script, which makes the two offsets differ and shows which of the two a
    // lookup picks.
    float shared;
    float inherited;
};
struct Script : BaseScript
{
    float speed;
    Inner inner;
    // Placed right behind inner, whose last member is weight, so a write to weight that is too
    // wide would spill into it.
    int32_t count;
    double precise;
    bool flag;
    Holder* reference;
    float shared;
    static float s_Static;
};
float Script::s_Static = 0.0f;
}

ORVANE_CLASS(FieldPathTests::Inner, "FieldPathTests", "Inner", kTestScriptImage, System::ValueType)
{
    ORVANE_FIELD(count, kOrvaneFieldPublic);
    ORVANE_FIELD(weight, kOrvaneFieldPublic);
}
ORVANE_CLASS(FieldPathTests::Holder, "FieldPathTests", "Holder", kTestScriptImage, System::Object)
{
    ORVANE_FIELD(value, kOrvaneFieldPublic);
}
ORVANE_CLASS(FieldPathTests::BaseScript, "FieldPathTests", "BaseScript", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(shared, kOrvaneFieldPublic);
    ORVANE_FIELD(inherited, kOrvaneFieldPublic);
}
// The registration names BaseScript as parent, which is the link the search follows to find the
// inherited field.
ORVANE_CLASS(FieldPathTests::Script, "FieldPathTests", "Script", kTestScriptImage, FieldPathTests::BaseScript)
{
    ORVANE_FIELD(speed, kOrvaneFieldPublic);
    ORVANE_FIELD(inner, kOrvaneFieldPublic);
    ORVANE_FIELD(count, kOrvaneFieldPublic);
    ORVANE_FIELD(precise, kOrvaneFieldPublic);
    ORVANE_FIELD(flag, kOrvaneFieldPublic);
    ORVANE_FIELD(reference, kOrvaneFieldPublic);
    ORVANE_FIELD(shared, kOrvaneFieldPublic);
    ORVANE_STATIC_FIELD(s_Static, kOrvaneFieldPublic);
}

namespace
{
using FieldPathTests::Script;

class ManagedFieldBindingTest : public ::testing::Test
{
protected:
    // The fixture's m_Manager member is constructed before SetUp runs, so the managed classes'
    // environment exists when the script is created.
    void SetUp() override { m_Script = OrvaneNew<Script>(); }
    ScriptingObjectPtr Managed() const { return reinterpret_cast<ScriptingObjectPtr>(m_Script); }

    ScopedFixtureMonoManager m_Manager;
    Script* m_Script = nullptr;
};

TEST_F(ManagedFieldBindingTest, PathsBindAtTheFieldsOffsets)
{
    // Rows with bound false still carry a type and an offset, because a found field of an
    // unsupported type fills the binding before it is refused. The two count fields are such
    // cases, with type 8.
    const struct
    {
        const char* path;
        bool bound;
        int32_t type;
        size_t offset;
    } cases[] = {
        { "speed", true, 12, offsetof(Script, speed) },
        { ".speed.", true, 12, offsetof(Script, speed) },
        { "inner.weight", true, 12, offsetof(Script, inner) + offsetof(FieldPathTests::Inner, weight) },
        { "precise", true, 13, offsetof(Script, precise) },
        { "flag", true, 2, offsetof(Script, flag) },
        { "inherited", true, 12, offsetof(FieldPathTests::BaseScript, inherited) },
        { "shared", true, 12, offsetof(Script, shared) },
        { "count", false, 8, offsetof(Script, count) },
        { "inner.count", false, 8, offsetof(Script, inner) + offsetof(FieldPathTests::Inner, count) },
    };
    for (const auto& test : cases)
    {
        // A fresh binding for each row keeps results of the previous path from passing the checks.
        ManagedFieldBinding binding;
        EXPECT_EQ(BindManagedFieldPath(test.path, Managed(), binding), test.bound) << test.path;
        EXPECT_EQ(binding.type, test.type) << test.path;
        EXPECT_EQ(binding.offset, static_cast<int32_t>(test.offset)) << test.path;
        EXPECT_EQ(binding.reserved, 0) << test.path;
    }
}

TEST_F(ManagedFieldBindingTest, UnknownReferenceAndStaticComponentsAreRejected)
{
    // Each path fails for its own reason: a misspelling at the first or second level, a step
    // through a reference, a static field, no names at all, and a step into a float, which has no
    // embedded fields.
    for (const char* path : { "sped", "inner.wieght", "reference.value", "s_Static", "", "..", "speed.value" })
    {
        ManagedFieldBinding binding;
        EXPECT_FALSE(BindManagedFieldPath(path, Managed(), binding)) << path;
    }
}

TEST_F(ManagedFieldBindingTest, ValuesLandInTheBoundFields)
{
    ManagedFieldBinding speed, weight, precise, flag;
    ASSERT_TRUE(BindManagedFieldPath("speed", Managed(), speed));
    ASSERT_TRUE(BindManagedFieldPath("inner.weight", Managed(), weight));
    ASSERT_TRUE(BindManagedFieldPath("precise", Managed(), precise));
    ASSERT_TRUE(BindManagedFieldPath("flag", Managed(), flag));
    EXPECT_TRUE(speed.IsFloat() && precise.IsFloat() && flag.IsBool());
    EXPECT_FALSE(speed.IsBool() || flag.IsFloat());

    // A marker in a field that no binding targets; it must still be 7 after all the writes.
    m_Script->count = 7;
    speed.SetFloat(m_Script, 1.5f);
    weight.SetFloat(m_Script, -2.0f);
    // The value 2.5 is exact both as float and as double, so the widened result can be compared
    // for equality.
    precise.SetFloat(m_Script, 2.5f);
    flag.SetBool(m_Script, 1);
    EXPECT_EQ(m_Script->speed, 1.5f);
    EXPECT_EQ(m_Script->inner.weight, -2.0f);
    EXPECT_EQ(m_Script->precise, 2.5);
    EXPECT_TRUE(m_Script->flag);
    EXPECT_EQ(m_Script->count, 7);

    speed.Reset();
    EXPECT_EQ(speed.offset, 0);
    // Still 12, since Reset clears the offset but not the type.
    EXPECT_EQ(speed.type, 12);
}
}
