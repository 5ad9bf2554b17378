/*
 * Tests generic methods, which this runtime registers as one open definition plus a fixed set of
 * closed instances. Picker and DoublingPicker are declared and registered here: the native
 * functions do the work, and the C++ Pick specialisations reach them through vtable slots. The
 * tests look up definitions and instances through the fixture helpers, then check how they are
 * listed, dispatched, invoked and reflected. Asking for an instance that was not registered fails,
 * because none is made on demand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/MethodInfo.h"
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"
#include "Platform/ManagedRuntime/OrvaneTestClasses.h"

namespace Game
{
// `virtual T Pick<T>(T value)`, used with int and string; the derived class overrides the int one.
struct Picker : OrvaneObject
{
    // Each closed instance needs its own slot, as a C++ template member cannot be virtual. The
    // slots follow those of OrvaneObject, so kVirtualSlotCount ends up two higher than the base
    // count, and a derived class adding slots would continue from there.
    enum : int32_t { kSlotPickInt32 = OrvaneObject::kVirtualSlotCount, kSlotPickString, kVirtualSlotCount };

    // There is no general body: only the int32_t and OrvaneString* specialisations are defined, so
    // using another T fails at link time.
    template<class T>
    T Pick(T value);
};

// Goes through the slot instead of calling the native function directly, so that an override in a
// derived class is reached.
template<>
int32_t Picker::Pick<int32_t>(int32_t value) { return OrvaneCallVirtual<int32_t>(this, kSlotPickInt32, value); }
template<>
OrvaneString* Picker::Pick<OrvaneString*>(OrvaneString* value) { return OrvaneCallVirtual<OrvaneString*>(this, kSlotPickString, value); }

// Adds no slots of its own; the override is registered in the slot inherited from Picker.
struct DoublingPicker : Picker {};
}

namespace
{
// These are the bodies placed in the slots. The object comes first as an ordinary parameter, since
// they are free functions.
int32_t Picker_Pick_Int32(Game::Picker*, int32_t value) { return value; }
OrvaneString* Picker_Pick_String(Game::Picker*, OrvaneString* value) { return value; }
int32_t DoublingPicker_Pick_Int32(Game::DoublingPicker*, int32_t value) { return value * 2; }

// `static T Identity<T>(T value)`.
template<class T>
T Identity(T value) { return value; }
}

ORVANE_CLASS(Game::Picker, "Game", "Picker", kTestImage, System::Object)
{
    using Game::Picker;
    // The definition states its signature with placeholders, parameter 0 in and parameter 0 out,
    // and names no function or slot. The inflated entries with the same name supply those for a
    // concrete type argument.
    ORVANE_GENERIC_METHOD("Pick", OrvaneGenericParameter<0>(OrvaneGenericParameter<0>), kOrvaneInstance, 1);
    ORVANE_INFLATED_METHOD("Pick", &Picker_Pick_Int32, kOrvaneInstance, Picker::kSlotPickInt32, int32_t);
    ORVANE_INFLATED_METHOD("Pick", &Picker_Pick_String, kOrvaneInstance, Picker::kSlotPickString, OrvaneString*);
    ORVANE_GENERIC_METHOD("Identity", OrvaneGenericParameter<0>(OrvaneGenericParameter<0>), kOrvaneStatic, 1);
    // Identity is static, so its instance takes no slot.
    ORVANE_INFLATED_METHOD("Identity", &Identity<int32_t>, kOrvaneStatic, kOrvaneNotVirtual, int32_t);
}

ORVANE_CLASS(Game::DoublingPicker, "Game", "DoublingPicker", kTestImage, Game::Picker)
{
    ORVANE_GENERIC_METHOD("Pick", OrvaneGenericParameter<0>(OrvaneGenericParameter<0>), kOrvaneInstance, 1);
    // Reuses Picker's slot for the int instance, which is what makes it an override. The string
    // instance is not registered here, so DoublingPicker keeps the one from Picker.
    ORVANE_INFLATED_METHOD("Pick", &DoublingPicker_Pick_Int32, kOrvaneInstance, Game::Picker::kSlotPickInt32, int32_t);
}

namespace
{
class OrvaneGenericMethodTests : public testing::Test
{
protected:
    void SetUp() override { StartTestRuntime(); }

    static OrvaneClass* Picker() { return OrvaneClassOf<Game::Picker>(); }

    // Passes -1 so that the parameter count does not matter, and finds the open definition by its
    // name.
    static OrvaneMethod* Definition(OrvaneClass* klass, const char* name)
    {
        return const_cast<OrvaneMethod*>(OrvaneFindMethod(klass, name, -1));
    }

    // The lookup expects an array of type arguments with its length; the address of the single
    // class serves as an array of one. The result is null when no such instance is registered.
    static OrvaneMethod* Instance(OrvaneClass* klass, const char* name, OrvaneClass* argument)
    {
        return const_cast<OrvaneMethod*>(OrvaneFindInflatedMethod(Definition(klass, name), &argument, 1));
    }

    // Builds the managed Type[] that MakeGenericMethod takes. An empty list gives an array of
    // length zero, which is a different case from a null array.
    static OrvaneArrayOf<System::Type*>* TypesOf(std::initializer_list<OrvaneClass*> classes)
    {
        OrvaneArrayOf<System::Type*>* types = OrvaneNewArrayOf<System::Type*>(static_cast<int64_t>(classes.size()));
        int32_t at = 0;
        for (OrvaneClass* klass : classes)
            types->Elements()[at++] = System::Type_GetTypeObject(&klass->byValue);
        return types;
    }
};

// Picker registers five entries, two definitions and three instances, but the walk shows only the
// two definitions.
TEST_F(OrvaneGenericMethodTests, ClassMethods_ListDefinitionsOnly)
{
    std::vector<std::string> names;
    void* iterator = nullptr;
    while (OrvaneMethod* method = orvane_class_get_methods(Picker(), &iterator))
    {
        names.emplace_back(orvane_method_get_name(method));
        EXPECT_TRUE(orvane_method_is_generic(method));
        EXPECT_FALSE(orvane_method_is_inflated(method));
    }
    EXPECT_EQ(names, (std::vector<std::string> { "Pick", "Identity" }));
    OrvaneMethod* pick = Definition(Picker(), "Pick");
    EXPECT_EQ(orvane_type_get_kind(orvane_method_get_param(pick, 0)), kOrvaneTypeGenericParameter);
    EXPECT_TRUE(orvane_method_is_instance(pick));
}

TEST_F(OrvaneGenericMethodTests, Instances_ShowAsInflatedWithConcreteTypes)
{
    OrvaneMethod* definition = Definition(Picker(), "Pick");
    OrvaneMethod* pickInt = Instance(Picker(), "Pick", OrvaneClassOf<int32_t>());
    OrvaneMethod* pickString = Instance(Picker(), "Pick", OrvaneClassOf<OrvaneString>());
    ASSERT_NE(pickInt, nullptr);
    ASSERT_NE(pickString, nullptr);
    // An instance counts as generic and inflated at once, whereas a definition is generic only.
    // Code that wants the open form has to test both.
    EXPECT_NE(pickInt, pickString);
    EXPECT_TRUE(orvane_method_is_generic(pickInt));
    EXPECT_TRUE(orvane_method_is_inflated(pickInt));
    EXPECT_EQ(pickInt->genericDefinition, definition);
    EXPECT_EQ(orvane_method_get_class(pickInt), Picker());
    EXPECT_STREQ(orvane_method_get_name(pickInt), "Pick");
    EXPECT_EQ(orvane_type_get_kind(orvane_method_get_param(pickInt, 0)), kOrvaneTypeInt32);
    EXPECT_EQ(orvane_type_get_kind(orvane_method_get_return_type(pickString)), kOrvaneTypeString);

    OrvaneClass* single = OrvaneClassOf<float>();
    // No float instance was registered, so the lookup gives null. It also refuses to start from a
    // method that is already an instance, or from a null argument list.
    EXPECT_EQ(OrvaneFindInflatedMethod(definition, &single, 1), nullptr);
    EXPECT_EQ(OrvaneFindInflatedMethod(pickInt, &single, 1), nullptr);
    EXPECT_EQ(OrvaneFindInflatedMethod(definition, nullptr, 1), nullptr);
    EXPECT_FALSE(orvane_method_is_generic(nullptr));
    EXPECT_FALSE(orvane_method_is_inflated(nullptr));
}

TEST_F(OrvaneGenericMethodTests, GenericVirtualCalls_GoThroughTheVTable)
{
    Game::Picker* plain = OrvaneNew<Game::Picker>();
    Game::Picker* doubling = OrvaneNew<Game::DoublingPicker>();
    OrvaneString* text = OrvaneNewString("same");
    EXPECT_EQ(plain->Pick<int32_t>(5), 5);
    // The pointer is typed as Picker, yet the slot holds the doubling function, so 5 becomes 10.
    // The string call on the same object falls back to the inherited body and returns the very
    // same string.
    EXPECT_EQ(doubling->Pick<int32_t>(5), 10);
    EXPECT_EQ(doubling->Pick<OrvaneString*>(text), text);

    OrvaneMethod* basePickInt = Instance(Picker(), "Pick", OrvaneClassOf<int32_t>());
    OrvaneMethod* overridden = orvane_object_get_virtual_method(doubling, basePickInt);
    // Resolving the base's int instance on the derived object gives the derived class's int
    // instance, not its open definition. On a plain Picker the method resolves to itself.
    EXPECT_EQ(overridden, Instance(OrvaneClassOf<Game::DoublingPicker>(), "Pick", OrvaneClassOf<int32_t>()));
    EXPECT_TRUE(orvane_method_is_inflated(overridden));
    EXPECT_EQ(orvane_object_get_virtual_method(plain, basePickInt), basePickInt);
}

TEST_F(OrvaneGenericMethodTests, StaticInstance_IsInvokedAndDefinitionIsNot)
{
    int32_t value = 7;
    // Value arguments are passed by address, and the int result comes back boxed, so it has to be
    // unboxed before it is read.
    void* arguments[] = { &value };
    OrvaneObject* exception = nullptr;
    OrvaneObject* result = orvane_runtime_invoke(Instance(Picker(), "Identity", OrvaneClassOf<int32_t>()), nullptr, arguments, &exception);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(orvane_object_unbox(result)), 7);

    // An open definition has no body to run. The call returns null and reports the failure through
    // the exception argument.
    EXPECT_EQ(orvane_runtime_invoke(Definition(Picker(), "Identity"), nullptr, arguments, &exception), nullptr);
    EXPECT_NE(exception, nullptr);
}

TEST_F(OrvaneGenericMethodTests, Reflection_MakesAndTakesApartInstances)
{
    using System::Reflection::MethodInfo;
    MethodInfo* definition = System::Reflection::MethodInfo_For(Definition(Picker(), "Pick"));
    EXPECT_TRUE(definition->get_IsGenericMethod());
    EXPECT_TRUE(definition->get_IsGenericMethodDefinition());
    EXPECT_EQ(definition->GetGenericMethodDefinition(), definition);

    MethodInfo* pickString = definition->MakeGenericMethod(TypesOf({ OrvaneClassOf<OrvaneString>() }));
    // MakeGenericMethod hands out the registered instance, which is why the underlying method
    // pointers can be compared.
    EXPECT_EQ(pickString->_method, Instance(Picker(), "Pick", OrvaneClassOf<OrvaneString>()));
    EXPECT_TRUE(pickString->get_IsGenericMethod());
    EXPECT_FALSE(pickString->get_IsGenericMethodDefinition());
    EXPECT_EQ(pickString->GetGenericMethodDefinition()->_method, definition->_method);
    OrvaneArrayOf<System::Type*>* arguments = pickString->GetGenericArguments();
    ASSERT_EQ(arguments->Length(), 1);
    EXPECT_EQ(arguments->Elements()[0]->_impl->klass, OrvaneClassOf<OrvaneString>());

    // Four failures are told apart by exception class: no registered instance for double, the
    // wrong number of arguments, a null array, and a call on something that is not an open
    // definition.
    EXPECT_EQ(RaisedExceptionClass([&] { definition->MakeGenericMethod(TypesOf({ OrvaneClassOf<double>() })); }), "System.NotSupportedException");
    EXPECT_EQ(RaisedExceptionClass([&] { definition->MakeGenericMethod(TypesOf({})); }), "System.ArgumentException");
    EXPECT_EQ(RaisedExceptionClass([&] { definition->MakeGenericMethod(nullptr); }), "System.ArgumentNullException");
    EXPECT_EQ(RaisedExceptionClass([&] { pickString->MakeGenericMethod(TypesOf({ OrvaneClassOf<int32_t>() })); }), "System.InvalidOperationException");
    MethodInfo* plain = System::Reflection::MethodInfo_For(OrvaneFindMethod(OrvaneClassOf<System::Object>(), "ToString", 0));
    EXPECT_FALSE(plain->get_IsGenericMethod());
    // A method without type parameters answers an empty array, not null.
    EXPECT_EQ(plain->GetGenericArguments()->Length(), 0);
    EXPECT_EQ(RaisedExceptionClass([&] { plain->GetGenericMethodDefinition(); }), "System.InvalidOperationException");
}
}
