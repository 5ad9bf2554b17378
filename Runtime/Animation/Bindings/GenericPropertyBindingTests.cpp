/*
 * Checks how a property binding turns attribute paths into entries and calls their accessors. The
 * fixture registers template accessors that work on a shared static array, so a test can see which
 * entry ran and which object it was given. A path goes through GenerateBinding and then BindValue,
 * and the resulting BoundValue feeds the float getter and setter. The last test uses a binding of
 * its own to fill the table and check that one more registration is refused.
 */
#include <gtest/gtest.h>

#include "Runtime/Animation/Bindings/GenericBinding.h"
#include "Runtime/Animation/Bindings/GenericPropertyBinding.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
// Every entry reads and writes one slot of this array, chosen by its template argument.
float s_Values[GenericPropertyBinding::kMaxProperties + 1];
// The object most recently handed to an accessor. A test clears it first, so that a match
// afterwards proves the call reached an accessor.
Object* s_LastTarget = nullptr;

template<int Slot>
float GetSlot(Object& target, const BoundValue&)
{
    s_LastTarget = &target;
    return s_Values[Slot];
}

template<int Slot>
void SetSlot(Object& target, const BoundValue&, float value)
{
    s_LastTarget = &target;
    s_Values[Slot] = value;
}

class GenericPropertyBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Target = CreateGameObject("Bound", nullptr);
        // The last argument is the flag that a generated binding carries in customType: 0 here, 1
        // for "m_SortingOrder".
        ASSERT_TRUE(m_Binding.RegisterProperty("m_ReceiveShadows", &PlainTypes::Bool, GetSlot<0>, SetSlot<0>, 0));
        ASSERT_TRUE(m_Binding.RegisterProperty("m_Intensity", &PlainTypes::Float, GetSlot<1>, SetSlot<1>, 0));
        ASSERT_TRUE(m_Binding.RegisterProperty("m_SortingOrder", &PlainTypes::Int, GetSlot<2>, SetSlot<2>, 1));
        // Resolves like "m_Intensity": the first registration wins.
        ASSERT_TRUE(m_Binding.RegisterProperty("m_Intensity", &PlainTypes::Int, GetSlot<3>, SetSlot<3>, 1));
    }
    void TearDown() override { DestroyObjectImmediate(m_Target); }

    GenericPropertyBinding m_Binding;
    GameObject* m_Target = nullptr;
};

TEST_F(GenericPropertyBindingTest, PathsResolveToTheirEntry)
{
    struct Case
    {
        const char* path;
        bool isPPtrCurve;
        bool resolves;
        uint8_t flag;
        uintptr_t index;
        const TypeRecord* type;
    };
    const Case cases[] = {
        { "m_ReceiveShadows", false, true, 0, 0, &PlainTypes::Bool },
        { "m_Intensity", false, true, 0, 1, &PlainTypes::Float },
        { "m_SortingOrder", false, true, 1, 2, &PlainTypes::Int },
        { "m_Intensity", true, false, 0, 0, nullptr },
        { "m_Range", false, false, 0, 0, nullptr },
        { "", false, false, 0, 0, nullptr },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.path);
        GenericBinding binding;
        // An arbitrary marker: a refused path must leave customType as it was, so 77 has to
        // survive.
        binding.customType = 77;
        EXPECT_EQ(test.resolves, m_Binding.GenerateBinding(test.path, test.isPPtrCurve, binding));
        if (!test.resolves)
        {
            EXPECT_EQ(77, binding.customType);
            continue;
        }
        EXPECT_EQ(test.flag, binding.customType);
        BoundValue bound;
        EXPECT_EQ(test.type, m_Binding.BindValue(*m_Target, binding, bound));
        // The pointer holds the entry's index, not an address. "m_SortingOrder" is registered
        // third, so its targetPtr is 2.
        EXPECT_EQ(test.index, reinterpret_cast<uintptr_t>(bound.targetPtr));

        // The binding that just resolved must fail once it is marked as an object-reference curve,
        // and must leave targetPtr null.
        binding.isPPtrCurve = 1;
        BoundValue refused;
        EXPECT_EQ(nullptr, m_Binding.BindValue(*m_Target, binding, refused));
        EXPECT_EQ(nullptr, refused.targetPtr);
    }
}

TEST_F(GenericPropertyBindingTest, BoundValuesGoThroughTheEntrysGetterAndSetter)
{
    GenericBinding binding;
    ASSERT_TRUE(m_Binding.GenerateBinding("m_SortingOrder", false, binding));
    BoundValue bound;
    ASSERT_NE(nullptr, m_Binding.BindValue(*m_Target, binding, bound));
    // The accessors receive this object, so it is set before any value is read or written.
    bound.targetObject = m_Target;

    s_Values[2] = 4.0f;
    s_LastTarget = nullptr;
    EXPECT_EQ(4.0f, m_Binding.GetFloatValue(bound));
    EXPECT_EQ(m_Target, s_LastTarget);
    m_Binding.SetFloatValue(bound, 9.0f);
    EXPECT_EQ(9.0f, s_Values[2]);
    // The entries hold floats only, so an object-reference read gives 0.
    EXPECT_EQ(0, m_Binding.GetPPtrValue(bound));

    // A value bound to no entry, or to no object, reads 0 and writes nothing.
    BoundValue unbound;
    // The fixture registers four entries, so index 12 lies past the last one.
    unbound.targetPtr = reinterpret_cast<void*>(uintptr_t(12));
    unbound.targetObject = m_Target;
    EXPECT_EQ(0.0f, m_Binding.GetFloatValue(unbound));
    // Here the entry is valid but the object is gone, so slot 2 must keep the 9 written earlier.
    bound.targetObject = nullptr;
    m_Binding.SetFloatValue(bound, 1.0f);
    EXPECT_EQ(9.0f, s_Values[2]);
}

TEST(GenericPropertyBinding, ASeventeenthPropertyIsRefusedWithAnError)
{
    GenericPropertyBinding binding;
    for (uint32_t index = 0; index < GenericPropertyBinding::kMaxProperties; ++index)
        ASSERT_TRUE(binding.RegisterProperty(FormatString("m_Value%u", index).c_str(), &PlainTypes::Float, GetSlot<0>, SetSlot<0>));

    ConsoleCapture console;
    // Accessor slot 16 is the spare element at the end of s_Values, so even this refused entry
    // names a valid element.
    EXPECT_FALSE(binding.RegisterProperty("m_Extra", &PlainTypes::Float, GetSlot<16>, SetSlot<16>));
    EXPECT_TRUE(console.Contains("Cannot register animated property 'm_Extra'"));
    EXPECT_EQ(uint32_t(GenericPropertyBinding::kMaxProperties), binding.GetPropertyCount());

    GenericBinding generated;
    // The refused name must not resolve, while the last accepted one still does.
    EXPECT_FALSE(binding.GenerateBinding("m_Extra", false, generated));
    EXPECT_TRUE(binding.GenerateBinding("m_Value15", false, generated));
}
}
