/*
 * Checks two script attributes: a ParameterDefaultAttribute must compare and hash by the value it
 * wraps, and a TypeRuleAttribute must give its rule back as text, whether it was built from an
 * enum value or from a string. Both tests start the managed test runtime before they create
 * managed objects.
 */
#include "managed/engine-api/core/attributes/ScriptAttributes.h"

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

namespace
{
using VorelEngine::ParameterDefaultAttribute;

ParameterDefaultAttribute* Default(OrvaneObject* value)
{
    auto* attribute = OrvaneNew<ParameterDefaultAttribute>();
    attribute->ctor(value);
    return attribute;
}

TEST(ScriptAttributesTest, ParameterDefaultsCompareAndHashByTheirValues)
{
    StartManagedTestRuntime();
    OrvaneObject* yes = OrvaneNewString("true");
    // Separate string or boxed objects with the same contents must match, a null value matches
    // another null value, and an attribute does not equal the bare value it wraps.
    const struct
    {
        ParameterDefaultAttribute* a;
        OrvaneObject* b;
        bool equal;
    } cases[] = {
        { Default(yes), Default(OrvaneNewString("true")), true },
        { Default(yes), Default(OrvaneNewString("false")), false },
        { Default(nullptr), Default(nullptr), true },
        { Default(nullptr), Default(yes), false },
        { Default(yes), Default(nullptr), false },
        { Default(yes), yes, false },
        { Default(yes), nullptr, false },
        { Default(OrvaneBoxValue(int32_t(3))), Default(OrvaneBoxValue(int32_t(3))), true },
    };
    for (const auto& test : cases)
        EXPECT_EQ(test.a->Equals(test.b), test.equal);

    // Equal attributes need equal hashes, here from two distinct string objects that both hold
    // "true".
    EXPECT_EQ(Default(yes)->GetHashCode(), Default(OrvaneNewString("true"))->GetHashCode());
    // Hashing must also work when the wrapped value is null.
    ParameterDefaultAttribute* empty = Default(nullptr);
    EXPECT_EQ(empty->GetHashCode(), empty->GetHashCode());
}

TEST(ScriptAttributesTest, TypeRuleStoresTheRulesNameOrTheGivenText)
{
    StartManagedTestRuntime();
    auto* byValue = OrvaneNew<VorelEngine::TypeRuleAttribute>();
    byValue->ctorRule(VorelEngine::TypeRule::EngineObjectType);
    EXPECT_EQ(OrvaneStringToUTF8(byValue->get_Rule()), "EngineObjectType");
    auto* byText = OrvaneNew<VorelEngine::TypeRuleAttribute>();
    byText->ctorText(OrvaneNewString("AnyType"));
    EXPECT_EQ(OrvaneStringToUTF8(byText->get_Rule()), "AnyType");
}
}
