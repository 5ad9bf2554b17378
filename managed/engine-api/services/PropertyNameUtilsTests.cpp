/*
 * Tests equality of two small value types, PropertyName and Scene, against typed and boxed values.
 * Names are made by the engine's lookup, so their test sets up the manager fixture, while the
 * scene test only compares handles and starts just the managed runtime.
 */
#include "managed/engine-api/services/PropertyNameUtils.h"

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/scenes/Scene.h"

namespace
{
using VorelEngine::PropertyName;

TEST(PropertyNameTest, EqualTextsGiveEqualNamesAndIdsStandForThemselves)
{
    ScopedFixtureMonoManager manager;
    // The same text is passed through two separate OrvaneNewString calls, so the names must match
    // by content.
    const PropertyName first = PropertyName::FromString(OrvaneNewString("_MainTex"));
    const PropertyName second = PropertyName::FromString(OrvaneNewString("_MainTex"));
    const PropertyName other = PropertyName::FromString(OrvaneNewString("_Color"));
    EXPECT_TRUE(first == second);
    EXPECT_EQ(first.GetHashCode(), second.GetHashCode());
    EXPECT_TRUE(first != other);
    EXPECT_EQ(PropertyName::FromString(nullptr).id, 0);
    // The id alone is enough to rebuild an equal name, without the text.
    EXPECT_TRUE(PropertyName::FromId(first.id) == first);

    EXPECT_TRUE(first.EqualsObject(OrvaneBoxValue(second)));
    EXPECT_FALSE(first.EqualsObject(OrvaneBoxValue(other)));
    // The boxed number is the very id of the name, so only the class of the box can make the
    // difference.
    EXPECT_FALSE(first.EqualsObject(OrvaneBoxValue(first.id))) << "a boxed integer is no property name";
    EXPECT_FALSE(first.EqualsObject(nullptr));
    EXPECT_EQ(OrvaneStringToUTF8(PropertyName::FromId(-5).ToString()), "PropertyName(-5)");
}

TEST(SceneTest, BoxedScenesEqualOnlyScenesWithTheSameHandle)
{
    StartManagedTestRuntime();
    const VorelEngine::SceneManagement::Scene scene { 12 };
    // The hash code is the handle itself.
    EXPECT_EQ(scene.GetHashCode(), 12);
    EXPECT_TRUE(scene.Equals(OrvaneBoxValue(VorelEngine::SceneManagement::Scene { 12 })));
    EXPECT_FALSE(scene.Equals(OrvaneBoxValue(VorelEngine::SceneManagement::Scene { 13 })));
    // Same number as the handle but in an integer box; as with PropertyName, the class decides
    // before the value does.
    EXPECT_FALSE(scene.Equals(OrvaneBoxValue(int32_t(12))));
    EXPECT_FALSE(scene.Equals(nullptr));
}
}
