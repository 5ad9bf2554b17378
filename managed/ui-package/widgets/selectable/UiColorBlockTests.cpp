#include "managed/ui-package/widgets/selectable/UiColorBlock.h"

#include <gtest/gtest.h>

#include "Runtime/Scripting/Serialization/ManagedSerializationTestClasses.h"
#include "Runtime/SerializedData/Streams/ConvertingBinaryRead.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"
#include "managed/ui-package/widgets/selectable/UiAnimationTriggers.h"

namespace
{
using VorelEngine::Color;
using VorelEngine::UI::UiAnimationTriggers;
using VorelEngine::UI::UiColorBlock;

TEST(UiColorBlockTest, DefaultBlockIsTheEightBitLooksAndComparesColoursTolerantly)
{
    UiColorBlock built;
    built.m_IdleTint = Color { 1.0f, 1.0f, 1.0f, 1.0f };
    built.m_HoverTint = Color { 245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1.0f };
    built.m_PressTint = Color { 200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 1.0f };
    built.m_DisabledTint = Color { 200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 128.0f / 255.0f };
    built.m_TintScale = 1.0f;
    built.m_FadeSeconds = 0.1f;
    const UiColorBlock defaults = UiColorBlock::get_DefaultBlock();
    EXPECT_TRUE(UiColorBlock::op_Equality(defaults, built));
    EXPECT_FLOAT_EQ(defaults.m_HoverTint.r, 0.9607843f);
    EXPECT_FLOAT_EQ(defaults.m_DisabledTint.a, 0.5019608f);

    UiColorBlock nearColour = built;
    nearColour.m_PressTint.g += 1e-6f;
    EXPECT_TRUE(UiColorBlock::op_Equality(defaults, nearColour));
    UiColorBlock nearFade = built;
    nearFade.m_FadeSeconds += 1e-6f;
    EXPECT_TRUE(UiColorBlock::op_Inequality(defaults, nearFade));
    UiColorBlock otherScale = built;
    otherScale.m_TintScale = 2.0f;
    EXPECT_FALSE(otherScale.Equals(built));
}

TEST(UiColorBlockTest, BoxedEqualityAcceptsOnlyAnotherBlock)
{
    ScopedFixtureMonoManager scripting;
    const UiColorBlock defaults = UiColorBlock::get_DefaultBlock();
    OrvaneObject* boxed = OrvaneBoxValue(defaults);
    EXPECT_TRUE(OrvaneCallVirtual<bool>(boxed, OrvaneObject::kSlotEquals, OrvaneBoxValue(defaults)));
    EXPECT_FALSE(OrvaneCallVirtual<bool>(boxed, OrvaneObject::kSlotEquals, OrvaneBoxValue(defaults.m_IdleTint)));
    EXPECT_FALSE(OrvaneCallVirtual<bool>(boxed, OrvaneObject::kSlotEquals, static_cast<OrvaneObject*>(nullptr)));
}

// Triggers written under the older names load into the current fields.
TEST(UiColorBlockTest, TriggersStoredUnderTheOlderNamesLoad)
{
    ScopedFixtureMonoManager scripting;
    auto* stored = OrvaneNew<UiAnimationTriggers>();
    stored->ctor();
    EXPECT_EQ(OrvaneStringToUTF8(stored->m_PressTrigger), "Pressed");
    stored->m_IdleTrigger = OrvaneNewString("Rest");
    stored->m_HoverTrigger = OrvaneNewString("Glow");
    ManagedFieldsValue written = MakeManagedFieldsValue(stored);
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(written);
    TypeTree tree;
    BuildTypeTree(written, tree);
    const char* const renames[][2] = { { "m_IdleTrigger", "normalTrigger" }, { "m_HoverTrigger", "m_SelectedTrigger" } };
    for (const auto& rename : renames)
    {
        TypeTreeIterator node = FindTypeTreeNode(tree, rename[0]);
        ASSERT_FALSE(node.IsNull()) << rename[0];
        tree.SetName(node, rename[1]);
    }
    auto* loaded = OrvaneNew<UiAnimationTriggers>();
    loaded->ctor();
    ManagedFieldsValue target = MakeManagedFieldsValue(loaded);
    ASSERT_TRUE(ReadConvertingBytes(target, bytes, tree));
    EXPECT_EQ(OrvaneStringToUTF8(loaded->m_IdleTrigger), "Rest");
    EXPECT_EQ(OrvaneStringToUTF8(loaded->m_HoverTrigger), "Glow");
    EXPECT_EQ(OrvaneStringToUTF8(loaded->m_DisabledTrigger), "Disabled");
}
}
