/*
 * Pins down the memory layout of managed objects and the results of the calls that create, box,
 * unbox, convert and cast them. The fixture brings up the shared runtime before each test. The
 * layout tests fill objects through the typed API and then read raw bytes at fixed offsets, so a
 * moved header field fails here even when the API still agrees with itself. The failure tests
 * separate calls that return null from calls that throw a managed exception.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Platform/ManagedRuntime/OrvaneTestClasses.h"

namespace
{
class OrvaneObjectTests : public testing::Test
{
protected:
    void SetUp() override { StartTestRuntime(); }

    template<class T>
    static T At(const void* object, size_t offset)
    {
        // Copying the bytes lets a test read a type at any offset without alignment or aliasing
        // trouble.
        T value;
        std::memcpy(&value, static_cast<const unsigned char*>(object) + offset, sizeof(T));
        return value;
    }
};

TEST_F(OrvaneObjectTests, String_KeepsLengthAt16AndUTF16CharactersFrom20)
{
    OrvaneString* text = orvane_string_new_wrapper("abc");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(At<OrvaneClass*>(text, 0), OrvaneClassOf<OrvaneString>());
    EXPECT_EQ(At<int32_t>(text, 16), 3);
    EXPECT_EQ(At<char16_t>(text, 20), u'a');
    // Characters take two bytes each: index 2 sits at 20 + 2 * 2 = 24, and the terminator follows
    // at 26.
    EXPECT_EQ(At<char16_t>(text, 24), u'c');
    EXPECT_EQ(At<char16_t>(text, 26), u'\0');
}

TEST_F(OrvaneObjectTests, Strings_ConvertUTF8BothWays)
{
    struct Case
    {
        const char* utf8;
        std::u16string utf16;
        const char* back;
    };
    // The third case needs two UTF-16 units for one code point. The last literal is split because
    // "\xFFb" would read the b as another hex digit.
    const Case cases[] = {
        { "", u"", "" },
        { "h\xC3\xA9", u"h\u00E9", "h\xC3\xA9" },
        { "\xF0\x9F\x98\x80", u"\U0001F600", "\xF0\x9F\x98\x80" },
        { "a\xFF" "b", u"a\uFFFDb", "a\xEF\xBF\xBD" "b" },           // malformed byte
    };
    for (const Case& c : cases)
    {
        OrvaneString* text = orvane_string_new_wrapper(c.utf8);
        ASSERT_NE(text, nullptr) << c.utf8;
        EXPECT_EQ(std::u16string(orvane_string_chars(text), orvane_string_length(text)), c.utf16) << c.utf8;
        EXPECT_EQ(OrvaneStringToUTF8(text), c.back);
    }
    // A high surrogate with no partner keeps its own three bytes: 0xD800 gives ED A0 80.
    const char16_t lone[] = { u'x', 0xD800 };
    EXPECT_EQ(OrvaneStringToUTF8(OrvaneNewString(lone, 2)), "x\xED\xA0\x80");
    EXPECT_EQ(orvane_string_length(orvane_string_new_from_utf8_len("abcdef", 3)), 3);
}

TEST_F(OrvaneObjectTests, ValueArray_KeepsLengthAt24AndPacksElementsFrom32)
{
    OrvaneClass* vector3 = OrvaneClassOf<VorelEngine::Vector3>();
    OrvaneArray* array = orvane_array_new(vector3, 5);
    ASSERT_NE(array, nullptr);
    static_cast<OrvaneArrayOf<VorelEngine::Vector3>*>(array)->Elements()[4] = VorelEngine::Vector3 { 1.0f, 2.0f, 3.0f };
    EXPECT_EQ(At<void*>(array, 16), nullptr);
    EXPECT_EQ(At<int64_t>(array, 24), 5);
    // Element 4 starts at 32 + 4 * 12 = 80, and its z lies 8 bytes further on, at 88.
    EXPECT_EQ(At<float>(array, 80), 1.0f);
    EXPECT_EQ(At<float>(array, 88), 3.0f);
    EXPECT_EQ(orvane_array_length(array), 5u);
    EXPECT_EQ(orvane_array_element_size(array->klass), 12);
    EXPECT_EQ(orvane_array_class_get(vector3, 1), array->klass);
}

TEST_F(OrvaneObjectTests, List_KeepsCountAt24)
{
    auto* list = System::Collections::Generic::List<int32_t>::New(8);
    for (int32_t i = 0; i < 3; ++i)
        list->Add(i * 10);
    EXPECT_EQ(At<void*>(list, 16), list->_items);
    EXPECT_EQ(At<int32_t>(list, 24), 3);
    // A second counter, next to the element count, has also moved once per Add.
    EXPECT_EQ(At<int32_t>(list, 28), 3);
    EXPECT_EQ(list->get_Capacity(), 8);
    EXPECT_EQ(list->get_Item(2), 20);
}

TEST_F(OrvaneObjectTests, Box_PutsPayloadAt16AndUnboxChecksTheClass)
{
    const int32_t value = 1234;
    OrvaneObject* box = orvane_value_box(OrvaneClassOf<int32_t>(), &value);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(At<int32_t>(box, 16), 1234);
    EXPECT_EQ(orvane_object_unbox(box), reinterpret_cast<unsigned char*>(box) + 16);
    EXPECT_EQ(OrvaneUnboxValue<int32_t>(box), 1234);
    EXPECT_THROW(OrvaneUnboxValue<float>(box), OrvaneExceptionWrapper);
    const Game::Mode busy = Game::Mode::Busy;
    // The enum's underlying type is int64_t, so unboxing to that type is accepted and Busy comes
    // back as 1.
    EXPECT_EQ(OrvaneUnboxValue<int64_t>(OrvaneBoxValue(busy)), 1);
}

TEST_F(OrvaneObjectTests, BadSizesAndClasses_GiveNullOrManagedExceptions)
{
    EXPECT_EQ(orvane_array_new(OrvaneClassOf<int32_t>(), -1), nullptr);
    EXPECT_EQ(orvane_array_new(OrvaneClassOf<int32_t>(), INT64_MAX), nullptr);
    EXPECT_EQ(orvane_object_new(OrvaneClassOf<Game::Shape>()), nullptr);         // abstract
    EXPECT_EQ(orvane_object_new(OrvaneClassOf<Game::ISized>()), nullptr);        // interface
    // A reference class has no value to box, so the result is null whatever the data pointer
    // holds.
    EXPECT_EQ(orvane_value_box(OrvaneClassOf<Game::Tracked>(), &kTestImage), nullptr);
    // Turns a managed exception into its class name; "nothing" makes the comparison fail when the
    // body doesn't throw.
    auto raised = [](auto&& body) -> std::string {
        try
        {
            body();
        }
        catch (const OrvaneExceptionWrapper& wrapper)
        {
            return OrvaneClassFullName(wrapper.Exception()->klass);
        }
        return "nothing";
    };
    EXPECT_EQ(raised([] { OrvaneNewArrayOf<int32_t>(-1); }), "System.OverflowException");
    // This length isn't negative, so it gets past the overflow case and fails on its size instead.
    EXPECT_EQ(raised([] { OrvaneNewArrayOf<int32_t>(INT64_MAX / 2); }), "System.OutOfMemoryException");
    EXPECT_EQ(raised([] { (*OrvaneNewArrayOf<int32_t>(2))[2] = 0; }), "System.IndexOutOfRangeException");
}

TEST_F(OrvaneObjectTests, FailedCast_NamesBothTypes)
{
    try
    {
        OrvaneCast<Game::Square>(OrvaneNew<Game::Tracked>());
        // Reached only if the bad cast returns.
        FAIL();
    }
    catch (const OrvaneExceptionWrapper& wrapper)
    {
        EXPECT_EQ(OrvaneDescribeException(wrapper.Exception()),
            "System.InvalidCastException: Unable to cast object of type 'Game.Tracked' to type 'Game.Square'.");
    }
}
}
