/*
 * Checks the runtime's C-style queries on classes, fields, methods and types against the C++
 * mirrors of the same test classes. The fixture starts the runtime and opens the test assembly,
 * and the tests look classes up in that image by name or reach them through OrvaneClassOf. From a
 * class handle they walk fields, methods and nested types with an iterator that starts null, then
 * compare offsets and sizes with offsetof and sizeof. A change to a mirror struct or to the
 * registration order therefore shows up here. The last tests cover virtual dispatch on live
 * objects and the answers given for null or unknown input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ManagedRuntime/OrvaneTestClasses.h"

namespace
{
class OrvaneClassTests : public testing::Test
{
protected:
    // The runtime has to be started first, because opening the assembly needs the domain that
    // orvane_domain_get returns.
    void SetUp() override
    {
        StartTestRuntime();
        image = orvane_assembly_get_image(orvane_domain_assembly_open(orvane_domain_get(), "Managed/ManagedRuntimeTests.dll"));
    }

    // Copies the name before handing the buffer back to orvane_free, so callers can compare it
    // without owning anything. A null name becomes an empty string, since std::string cannot be
    // built from a null pointer.
    static std::string TypeName(OrvaneType* type)
    {
        char* name = orvane_type_get_name(type);
        std::string copy = name != nullptr ? name : "";
        orvane_free(name);
        return copy;
    }

    OrvaneImage* image = nullptr;
};

TEST_F(OrvaneClassTests, Fields_AreReportedInDeclarationOrderWithHeaderCountingOffsets)
{
    OrvaneClass* foo = orvane_class_from_name(image, "Game", "Foo");
    ASSERT_NE(foo, nullptr);
    struct Expected
    {
        const char* name;
        uint32_t flags;
        int32_t kind;
        int32_t offset;
    };
    // The rows stand in declaration order, as the walk below compares by position. Instance fields
    // take their offset from the C++ struct, so the object header in front of the first field is
    // counted; s_Count is expected at 0 instead.
    const Expected expected[] = {
        { "health", 0x06, 0x08, static_cast<int32_t>(offsetof(Game::Foo, health)) },
        { "secret", 0x01, 0x0e, static_cast<int32_t>(offsetof(Game::Foo, secret)) },
        { "s_Count", 0x16, 0x08, 0 },
        { "speed", 0x26, 0x0c, static_cast<int32_t>(offsetof(Game::Foo, speed)) },
        { "weights", 0x06, 0x1d, static_cast<int32_t>(offsetof(Game::Foo, weights)) },
        { "scores", 0x06, 0x15, static_cast<int32_t>(offsetof(Game::Foo, scores)) },
        { "mode", 0x06, 0x11, static_cast<int32_t>(offsetof(Game::Foo, mode)) },
        { "settings", 0x06, 0x11, static_cast<int32_t>(offsetof(Game::Foo, settings)) },
    };
    void* iterator = nullptr;
    size_t index = 0;
    // The iterator carries the position between calls and a null field ends the walk. The bound is
    // asserted before the row is read, so an extra field stops the test instead of reading past
    // the table.
    while (OrvaneField* field = orvane_class_get_fields(foo, &iterator))
    {
        ASSERT_LT(index, std::size(expected));
        const Expected& e = expected[index++];
        EXPECT_STREQ(orvane_field_get_name(field), e.name);
        EXPECT_EQ(orvane_field_get_flags(field), e.flags) << e.name;
        EXPECT_EQ(orvane_type_get_kind(orvane_field_get_type(field)), e.kind) << e.name;
        EXPECT_EQ(orvane_field_get_offset(field), e.offset) << e.name;
        EXPECT_EQ(orvane_field_get_parent(field), foo);
    }
    // Catches a walk that ends early, which the comparisons inside the loop would not notice.
    EXPECT_EQ(index, std::size(expected));
    // m_CachedPtr is not among the fields walked above, yet the lookup by name finds it: the walk
    // lists the class's own fields, while the name lookup reaches further.
    EXPECT_EQ(orvane_field_get_offset(orvane_class_get_field_from_name(foo, "m_CachedPtr")), 16);
}

TEST_F(OrvaneClassTests, FieldEnumerationCount_CountsEachWalkOnceAndNothingElse)
{
    OrvaneClass* foo = orvane_class_from_name(image, "Game", "Foo");
    // The counter is compared with its earlier value because other tests in the process walk
    // fields too. The complete walk of Foo adds one, however many fields it yields, and the lookup
    // by name adds nothing.
    const uint64_t before = orvane_class_field_enumeration_count();
    void* iterator = nullptr;
    while (orvane_class_get_fields(foo, &iterator) != nullptr)
    {
    }
    orvane_class_get_field_from_name(foo, "health");
    EXPECT_EQ(before + 1, orvane_class_field_enumeration_count());
}

TEST_F(OrvaneClassTests, FieldTypes_NameTheirClassesEnumsAttributesAndNesting)
{
    OrvaneClass* foo = orvane_class_from_name(image, "Game", "Foo");
    OrvaneClass* serializeField = orvane_class_from_name(image, "VorelEngine", "SerializeField");
    EXPECT_TRUE(orvane_field_has_attribute(orvane_class_get_field_from_name(foo, "secret"), serializeField));
    EXPECT_FALSE(orvane_field_has_attribute(orvane_class_get_field_from_name(foo, "health"), serializeField));

    OrvaneType* weights = orvane_field_get_type(orvane_class_get_field_from_name(foo, "weights"));
    // For an array type this answers the class of the elements, while the type's name keeps the
    // brackets.
    EXPECT_EQ(orvane_type_get_class_or_element_class(weights), OrvaneClassOf<float>());
    EXPECT_EQ(TypeName(weights), "System.Single[]");

    // The field's type is a closed List`1, reported as inflated but still carrying the
    // definition's name and image. The open List`1 looked up in the core library is the one
    // reported as generic.
    OrvaneClass* scores = orvane_class_from_type_descriptor(orvane_field_get_type(orvane_class_get_field_from_name(foo, "scores")));
    EXPECT_TRUE(orvane_class_is_inflated(scores));
    EXPECT_STREQ(orvane_class_get_name(scores), "List`1");
    EXPECT_EQ(orvane_class_get_image(scores), orvane_get_corlib());
    EXPECT_EQ(orvane_field_get_offset(orvane_class_get_field_from_name(scores, "_items")), 16);
    EXPECT_TRUE(orvane_class_is_generic(orvane_class_from_name(orvane_get_corlib(), "System.Collections.Generic", "List`1")));

    // The fields mode and settings have the same kind, 0x11, in the table of the first test, so
    // only the class behind the type tells an enum from another value type.
    OrvaneClass* mode = orvane_class_from_type_descriptor(orvane_field_get_type(orvane_class_get_field_from_name(foo, "mode")));
    EXPECT_TRUE(orvane_class_is_enum(mode));
    EXPECT_EQ(orvane_type_get_kind(orvane_class_enum_basetype(mode)), 0x0a);

    OrvaneClass* settings = orvane_class_from_type_descriptor(orvane_field_get_type(orvane_class_get_field_from_name(foo, "settings")));
    EXPECT_EQ(orvane_class_get_declaring_type(settings), foo);
    // Masking leaves the other flag bits out of the comparison, so they may change without
    // breaking this check.
    EXPECT_EQ(orvane_class_get_flags(settings) & 0x2000, 0x2000u);
    EXPECT_TRUE(orvane_class_is_valuetype(settings));
    EXPECT_TRUE(orvane_class_has_references(settings));
    // Settings is a plain struct without a header, so its offsetof starts at 0, while the runtime
    // reports field offsets as in a boxed value. The 16 bytes of the header are added to make the
    // two agree.
    EXPECT_EQ(orvane_field_get_offset(orvane_class_get_field_from_name(settings, "label")), 16 + static_cast<int32_t>(offsetof(Game::Foo::Settings, label)));
    // A slash in the name steps from the outer class to a nested one. An unknown nested name gives
    // null rather than the outer class.
    EXPECT_EQ(orvane_class_from_name(image, "Game", "Foo/Settings"), settings);
    EXPECT_EQ(orvane_class_from_name(image, "Game", "Foo/Missing"), nullptr);
    // The second call answers null, which proves that Settings is the single nested type of Foo.
    void* iterator = nullptr;
    EXPECT_EQ(orvane_class_get_nested_types(foo, &iterator), settings);
    EXPECT_EQ(orvane_class_get_nested_types(foo, &iterator), nullptr);
    EXPECT_EQ(TypeName(orvane_class_get_type(settings)), "Game.Foo/Settings");
}

TEST_F(OrvaneClassTests, ClassQueries_FollowTheHierarchy)
{
    OrvaneClass* foo = orvane_class_from_name(image, "Game", "Foo");
    OrvaneClass* monoBehaviour = orvane_class_from_name(image, "VorelEngine", "MonoBehaviour");
    OrvaneClass* object = orvane_class_from_name(orvane_get_corlib(), "System", "Object");
    OrvaneClass* square = OrvaneClassOf<Game::Square>();
    OrvaneClass* sized = OrvaneClassOf<Game::ISized>();
    EXPECT_EQ(orvane_class_get_parent(foo), monoBehaviour);
    EXPECT_TRUE(orvane_class_has_parent(foo, object));
    EXPECT_TRUE(orvane_class_is_subclass_of(foo, monoBehaviour, true));
    EXPECT_FALSE(orvane_class_has_parent(monoBehaviour, foo));
    // The last argument decides whether implemented interfaces count: Square is a subclass of
    // ISized with true and not with false.
    EXPECT_TRUE(orvane_class_is_subclass_of(square, sized, true));
    EXPECT_FALSE(orvane_class_is_subclass_of(square, sized, false));
    EXPECT_TRUE(orvane_class_is_interface(sized));
    EXPECT_TRUE(orvane_class_is_abstract(OrvaneClassOf<Game::Shape>()));
    EXPECT_EQ(orvane_class_instance_size(foo), static_cast<int32_t>(sizeof(Game::Foo)));
    // The instance size of a value type includes the boxed header and the array element size does
    // not: 16 + 12 = 28 against 12 for Vector3. Arrays of a reference class store pointers, hence
    // 8 for Foo whatever its instance size.
    EXPECT_EQ(orvane_class_instance_size(OrvaneClassOf<VorelEngine::Vector3>()), 28);
    EXPECT_EQ(orvane_class_array_element_size(OrvaneClassOf<VorelEngine::Vector3>()), 12);
    EXPECT_EQ(orvane_class_array_element_size(foo), 8);
    EXPECT_FALSE(orvane_class_has_references(OrvaneClassOf<Game::Shape>()));
    EXPECT_STREQ(orvane_class_get_namespace(foo), "Game");
    EXPECT_STREQ(orvane_class_get_assemblyname(foo), "ManagedRuntimeTests");
    EXPECT_EQ(orvane_class_from_system_type(orvane_type_get_object(orvane_class_get_type(foo))), foo);
    // Two requests for the same type have to give the same object, since type objects are compared
    // by identity.
    EXPECT_EQ(orvane_type_get_object(orvane_class_get_type(foo)), orvane_type_get_object(orvane_class_get_type(foo)));
}

TEST_F(OrvaneClassTests, Methods_ComeInDeclarationOrderWithTheirSignatures)
{
    OrvaneClass* calculator = OrvaneClassOf<Game::Calculator>();
    std::vector<std::string> names;
    void* iterator = nullptr;
    while (OrvaneMethod* method = orvane_class_get_methods(calculator, &iterator))
        names.push_back(orvane_method_get_name(method));
    // The order is part of the expectation: the vector is compared element by element, so a
    // reordered registration fails even with the same set of names.
    EXPECT_EQ(names, (std::vector<std::string> { "Sum", "Fail", "Scale", "AddBias", "ThrowsNative", "Advance" }));

    // Setting the iterator back to null restarts the walk, so the next call yields the first
    // method, Sum.
    iterator = nullptr;
    OrvaneMethod* sum = orvane_class_get_methods(calculator, &iterator);
    EXPECT_FALSE(orvane_method_is_instance(sum));
    EXPECT_EQ(orvane_method_get_param_count(sum), 2);
    EXPECT_EQ(orvane_type_get_kind(orvane_method_get_param(sum, 0)), 0x08);
    EXPECT_EQ(TypeName(orvane_method_get_param(sum, 1)), "VorelEngine.Vector3&");
    // Sum has two parameters, at indices 0 and 1. Index 2 is the first one past the end and must
    // give null.
    EXPECT_EQ(orvane_method_get_param(sum, 2), nullptr);
    EXPECT_EQ(orvane_type_get_kind(orvane_method_get_return_type(sum)), 0x08);
    EXPECT_EQ(orvane_method_get_class(sum), calculator);
    // A parameter count of -1 matches on the name alone; AddBias is found this way although it
    // takes one parameter.
    const OrvaneMethod* addBias = OrvaneFindMethod(calculator, "AddBias", -1);
    EXPECT_TRUE(orvane_method_is_instance(const_cast<OrvaneMethod*>(addBias)));
    EXPECT_EQ(addBias->parameterCount, 1);
}

TEST_F(OrvaneClassTests, VirtualAndInterfaceCalls_ReachTheOverride)
{
    // Area is 3 * 3 = 9, computed by Square. The cast to ISized does not adjust the pointer, so
    // get_Size has to be found through the object's runtime class. For Tracked, which does not
    // offer it, the call throws.
    Game::Square* square = OrvaneNew<Game::Square>();
    square->size = 3.0f;
    EXPECT_EQ(square->Area(), 9.0f);
    EXPECT_EQ(reinterpret_cast<Game::ISized*>(square)->get_Size(), 3.0f);
    EXPECT_THROW(reinterpret_cast<Game::ISized*>(OrvaneNew<Game::Tracked>())->get_Size(), OrvaneExceptionWrapper);

    // Starts from the method declared on the base class or interface and asks which one the given
    // object would run. Square answers with its own methods in both cases, and an object unrelated
    // to Shape gives null.
    OrvaneMethod* shapeArea = const_cast<OrvaneMethod*>(OrvaneFindMethod(OrvaneClassOf<Game::Shape>(), "Area", 0));
    OrvaneMethod* override = orvane_object_get_virtual_method(square, shapeArea);
    EXPECT_EQ(orvane_method_get_class(override), OrvaneClassOf<Game::Square>());
    OrvaneMethod* interfaceSize = const_cast<OrvaneMethod*>(OrvaneFindMethod(OrvaneClassOf<Game::ISized>(), "get_Size", 0));
    EXPECT_EQ(orvane_object_get_virtual_method(square, interfaceSize), OrvaneFindMethod(OrvaneClassOf<Game::Square>(), "get_Size", 0));
    EXPECT_EQ(orvane_object_get_virtual_method(OrvaneNew<Game::Tracked>(), shapeArea), nullptr);
}

// Besides null handles this covers valid input of the wrong sort: a class name that does not
// exist, an object that is not a type object, an assembly that cannot be found, and a class that
// is not an exception. They answer null as well instead of raising.
TEST_F(OrvaneClassTests, NullHandles_AnswerNullZeroOrFalse)
{
    void* iterator = nullptr;
    EXPECT_EQ(orvane_class_from_name(nullptr, "Game", "Foo"), nullptr);
    EXPECT_EQ(orvane_class_from_name(image, "Game", "NoSuchClass"), nullptr);
    EXPECT_EQ(orvane_class_get_name(nullptr), nullptr);
    EXPECT_EQ(orvane_class_get_parent(nullptr), nullptr);
    EXPECT_FALSE(orvane_class_is_subclass_of(nullptr, nullptr, true));
    EXPECT_EQ(orvane_class_instance_size(nullptr), 0);
    EXPECT_EQ(orvane_class_get_fields(nullptr, &iterator), nullptr);
    EXPECT_EQ(orvane_class_get_field_from_name(nullptr, "x"), nullptr);
    EXPECT_EQ(orvane_class_from_system_type(nullptr), nullptr);
    EXPECT_EQ(orvane_class_from_system_type(OrvaneNew<Game::Tracked>()), nullptr);
    EXPECT_EQ(orvane_field_get_name(nullptr), nullptr);
    EXPECT_EQ(orvane_type_get_kind(nullptr), 0);
    EXPECT_EQ(orvane_type_get_name(nullptr), nullptr);
    EXPECT_EQ(orvane_type_get_object(nullptr), nullptr);
    EXPECT_EQ(orvane_method_get_param(nullptr, 0), nullptr);
    EXPECT_EQ(orvane_object_new(nullptr), nullptr);
    EXPECT_EQ(orvane_object_get_class(nullptr), nullptr);
    EXPECT_EQ(orvane_object_unbox(nullptr), nullptr);
    EXPECT_EQ(orvane_object_get_virtual_method(nullptr, nullptr), nullptr);
    EXPECT_EQ(orvane_string_new_wrapper(nullptr), nullptr);
    EXPECT_EQ(orvane_string_length(nullptr), 0);
    EXPECT_EQ(orvane_array_length(nullptr), 0u);
    EXPECT_EQ(orvane_array_class_get(nullptr, 1), nullptr);
    EXPECT_EQ(orvane_domain_assembly_open(nullptr, "ManagedRuntimeTests.dll"), nullptr);
    EXPECT_EQ(orvane_domain_assembly_open(orvane_domain_get(), "Missing.dll"), nullptr);
    EXPECT_EQ(orvane_exception_from_name_msg(image, "Game", "Foo", "not an exception"), nullptr);
    EXPECT_EQ(orvane_thread_attach(nullptr), nullptr);
}
}
