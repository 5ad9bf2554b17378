/*
 * Registers a small family of managed test classes with the runtime and checks that reflection
 * reports and drives them correctly. The structs give the native layout, and the ORVANE_CLASS
 * blocks attach the managed names, fields, methods and attributes that the lookups search. The
 * tests then start from TypeOf, fetch attributes, fields, methods or constructors, and read, write
 * or invoke them with boxed values. Expected results depend on the registration blocks: names,
 * order and flags there must change together with the assertions. Failure cases compare the full
 * name of the managed exception class that was raised.
 */
#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Platform/ManagedRuntime/ClassLibrary/Primitives.h"
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/CustomAttributes.h"
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/FieldInfo.h"
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/MethodInfo.h"
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"
#include "Platform/ManagedRuntime/OrvaneTestClasses.h"

namespace ReflectionTest
{
struct MarkerAttribute : System::Attribute {};
struct OrderAttribute : System::Attribute
{
    int32_t order;
};
struct NeedsAttribute : System::Attribute
{
    System::Type* type;
};

struct Base : OrvaneObject
{
    // Numbering starts where the slots of OrvaneObject end, so Describe gets a new slot behind the
    // inherited ones. The second enumerator is then one higher and hides the inherited count,
    // ready for a subclass that adds slots of its own.
    enum : int32_t { kSlotDescribe = OrvaneObject::kVirtualSlotCount, kVirtualSlotCount };

    int32_t baseValue;
    int32_t hidden;
    // This is one native variable for the whole process, so a value written through reflection
    // stays until something writes it again.
    static int32_t s_Shared;
};
int32_t Base::s_Shared = 0;

struct Derived : Base
{
    OrvaneString* name;
    float speed;
    int32_t secret;

    static int32_t Add(int32_t a, int32_t b) { return a + b; }
    // Raises a managed exception on purpose, so that the invoke test can look at how the exception
    // is wrapped.
    static void Fail() { System::RaiseNew<System::InvalidOperationException>("no"); }
    static int32_t Over(int32_t value) { return value; }
    // Registered under the same managed name as Over. The constant -1 shows which overload ran,
    // and because the argument is ignored a null string will do.
    static int32_t OverText(OrvaneString*) { return -1; }
    // The value 1.5 is a trace: finding it in a new object proves that reflection ran this
    // constructor.
    void ctor() { speed = 1.5f; }
};

OrvaneString* Base_Describe(Base*) { return OrvaneNewString("base"); }
OrvaneString* Derived_Describe(Derived*) { return OrvaneNewString("derived"); }

// The attribute initialisers receive a plain OrvaneObject pointer, hence the cast here. It is
// unchecked, so the function may be used with OrderAttribute objects alone.
void SetOrder(OrvaneObject* attribute, int32_t order) { static_cast<OrderAttribute*>(attribute)->order = order; }
}

using namespace ReflectionTest;

ORVANE_CLASS(MarkerAttribute, "ReflectionTest", "MarkerAttribute", kTestImage, System::Attribute) {}
ORVANE_CLASS(OrderAttribute, "ReflectionTest", "OrderAttribute", kTestImage, System::Attribute) { ORVANE_FIELD(order, kOrvaneFieldPublic); }
ORVANE_CLASS(NeedsAttribute, "ReflectionTest", "NeedsAttribute", kTestImage, System::Attribute) { ORVANE_FIELD(type, kOrvaneFieldPublic); }

ORVANE_CLASS(Base, "ReflectionTest", "Base", kTestImage, System::Object)
{
    ORVANE_ATTRIBUTE(MarkerAttribute);
    // The class carries order 3 while the method Add carries 7, so a query that reads the wrong
    // element's attributes gives a visibly wrong number.
    ORVANE_ATTRIBUTE_WITH(OrderAttribute, [](OrvaneObject* attribute) { SetOrder(attribute, 3); });
    ORVANE_FIELD(baseValue, kOrvaneFieldPublic);
    ORVANE_FIELD(hidden, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_Shared, kOrvaneFieldPublic);
    // Describe is a free function whose first parameter is the receiver. It is registered as an
    // instance method and put in the slot that Derived later fills again.
    ORVANE_METHOD("Describe", &Base_Describe, kOrvaneInstance, Base::kSlotDescribe);
}

ORVANE_CLASS(Derived, "ReflectionTest", "Derived", kTestImage, Base)
{
    // The same attribute class is attached twice with different types. The attribute test expects
    // Base at index 0 and the string type at index 1, so the order of these two lines matters.
    ORVANE_ATTRIBUTE_WITH(NeedsAttribute, [](OrvaneObject* attribute) { static_cast<NeedsAttribute*>(attribute)->type = System::TypeOf<Base*>(); });
    ORVANE_ATTRIBUTE_WITH(NeedsAttribute, [](OrvaneObject* attribute) { static_cast<NeedsAttribute*>(attribute)->type = System::TypeOf<OrvaneString*>(); });
    ORVANE_FIELD(name, kOrvaneFieldPublic);
    ORVANE_FIELD(speed, kOrvaneFieldPublic);
    ORVANE_FIELD(secret, kOrvaneFieldPrivate);
    ORVANE_FIELD_ATTRIBUTE(name, MarkerAttribute);
    ORVANE_METHOD(".ctor", &Derived::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    // Naming Base's slot makes this an override. With a slot of its own, a call through Base's
    // Describe would still reach Base_Describe.
    ORVANE_METHOD("Describe", &Derived_Describe, kOrvaneInstance, Base::kSlotDescribe);
    ORVANE_METHOD("Add", &Derived::Add, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD_ATTRIBUTE_WITH("Add", OrderAttribute, [](OrvaneObject* attribute) { SetOrder(attribute, 7); });
    ORVANE_METHOD("Fail", &Derived::Fail, kOrvaneStatic, kOrvaneNotVirtual);
    // Two methods share the name Over and differ only in parameter type, which makes a lookup by
    // name alone ambiguous and a lookup by types unique.
    ORVANE_METHOD("Over", &Derived::Over, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Over", &Derived::OverText, kOrvaneStatic, kOrvaneNotVirtual);
}

namespace
{
using namespace System::Reflection;
using System::Type;
using System::TypeOf;

class ManagedReflection : public ::testing::Test
{
protected:
    // The fixture starts the runtime before each test body, because the bodies create managed
    // strings and objects straight away.
    void SetUp() override { StartTestRuntime(); }
    static OrvaneString* S(const char* text) { return OrvaneNewString(text); }
    static std::string U8(OrvaneString* text) { return OrvaneStringToUTF8(text); }
    static std::string ClassName(OrvaneObject* object) { return OrvaneClassFullName(object->klass); }
    // Calls Equals through the object's virtual slot, so the tests compare reflection objects the
    // way managed code would and not by address.
    static bool VirtualEquals(OrvaneObject* a, OrvaneObject* b) { return OrvaneCallVirtual<bool>(a, OrvaneObject::kSlotEquals, b); }
};

TEST_F(ManagedReflection, CustomAttributesCarryTheirDataOwnAndInherited)
{
    // Without inheritance just the two NeedsAttribute entries of Derived are expected; Base's
    // attributes must not leak in.
    OrvaneArrayOf<OrvaneObject*>* own = TypeOf<Derived*>()->GetCustomAttributes(false);
    ASSERT_EQ(own->length, 2);
    EXPECT_EQ(static_cast<NeedsAttribute*>(own->Elements()[0])->type, TypeOf<Base*>());
    EXPECT_EQ(static_cast<NeedsAttribute*>(own->Elements()[1])->type, TypeOf<OrvaneString*>());

    // Two own attributes plus Marker and Order from Base make four. Own ones come first, so index
    // 2 is the first attribute registered on Base.
    OrvaneArrayOf<OrvaneObject*>* inherited = TypeOf<Derived*>()->GetCustomAttributes(true);
    ASSERT_EQ(inherited->length, 4);
    EXPECT_EQ(ClassName(inherited->Elements()[2]), "ReflectionTest.MarkerAttribute");

    // Derived has no OrderAttribute of its own, so the single hit with order 3 must come from
    // Base. The 7 on the method Add must not show up here.
    OrvaneArrayOf<OrvaneObject*>* orders = TypeOf<Derived*>()->GetCustomAttributesOfType(TypeOf<OrderAttribute*>(), true);
    ASSERT_EQ(orders->length, 1);
    EXPECT_EQ(static_cast<OrderAttribute*>(orders->Elements()[0])->order, 3);
    // The array is of the asked attribute type, so managed code may cast it to OrderAttribute[].
    EXPECT_EQ(orders->klass->elementClass, OrvaneClassOf<OrderAttribute>());
    EXPECT_FALSE(TypeOf<Derived*>()->IsDefined(TypeOf<MarkerAttribute*>(), false));
    EXPECT_TRUE(TypeOf<Derived*>()->IsDefined(TypeOf<MarkerAttribute*>(), true));
    // Each query makes new attribute objects.
    EXPECT_NE(TypeOf<Base*>()->GetCustomAttributes(false)->Elements()[0], TypeOf<Base*>()->GetCustomAttributes(false)->Elements()[0]);

    // The marker sits on the field itself, so it is found even with inheritance switched off.
    EXPECT_TRUE(Type_GetField(TypeOf<Derived*>(), S("name"))->IsDefined(TypeOf<MarkerAttribute*>(), false));
    OrvaneArrayOf<Type*>* twoInts = OrvaneNewArrayOf<Type*>(2);
    // Both entries are int32_t, which spells out the parameter list of Add(int, int) for the typed
    // lookup.
    twoInts->Elements()[0] = twoInts->Elements()[1] = TypeOf<int32_t>();
    OrvaneArrayOf<OrvaneObject*>* methodAttributes = Type_GetMethodTypes(TypeOf<Derived*>(), S("Add"), twoInts)->GetCustomAttributes(false);
    ASSERT_EQ(methodAttributes->length, 1);
    EXPECT_EQ(static_cast<OrderAttribute*>(methodAttributes->Elements()[0])->order, 7);
}

TEST_F(ManagedReflection, FieldsAreFoundByFlagsAndReadAndWrittenBoxed)
{
    OrvaneArrayOf<FieldInfo*>* fields = Type_GetFields(TypeOf<Derived*>());
    std::vector<std::string> names;
    for (int32_t i = 0; i < fields->Length(); ++i)
        names.push_back(U8(fields->Elements()[i]->get_Name()));
    // Public ones, own before inherited; an inherited static only with FlattenHierarchy.
    EXPECT_EQ(names, (std::vector<std::string> { "name", "speed", "baseValue" }));
    // A lookup without flags sees public fields, so the private field gives null and not an
    // exception.
    EXPECT_EQ(Type_GetField(TypeOf<Derived*>(), S("secret")), nullptr);
    // The same flags find secret, which Derived declares, but not hidden, which is private to
    // Base: private fields of a base class stay out of the result.
    EXPECT_NE(Type_GetFieldFlags(TypeOf<Derived*>(), S("secret"), static_cast<BindingFlags>(4 | 32)), nullptr);
    EXPECT_EQ(Type_GetFieldFlags(TypeOf<Derived*>(), S("hidden"), static_cast<BindingFlags>(4 | 32)), nullptr);
    // The name differs from s_Shared in case and the field is declared in Base, so this passes
    // only when the flags both ignore case and reach inherited statics.
    EXPECT_NE(Type_GetFieldFlags(TypeOf<Derived*>(), S("S_SHARED"), static_cast<BindingFlags>(1 | 8 | 16 | 64)), nullptr);

    Derived* object = OrvaneNew<Derived>();
    FieldInfo* speed = Type_GetField(TypeOf<Derived*>(), S("speed"));
    // The value goes in boxed and must land in the native member, so it is checked directly in the
    // struct first and then through GetValue.
    speed->SetValue(object, OrvaneBoxValue(2.5f));
    EXPECT_EQ(object->speed, 2.5f);
    EXPECT_EQ(OrvaneUnboxValue<float>(speed->GetValue(object)), 2.5f);
    EXPECT_EQ(U8(speed->get_FieldType()->get_FullName()), "System.Single");
    FieldInfo* name = Type_GetField(TypeOf<Derived*>(), S("name"));
    name->SetValue(object, S("hero"));
    EXPECT_EQ(U8(static_cast<OrvaneString*>(name->GetValue(object))), "hero");
    FieldInfo* shared = Type_GetFieldFlags(TypeOf<Base*>(), S("s_Shared"), static_cast<BindingFlags>(8 | 16));
    // A static field has no target object, so null is accepted here, while the instance field
    // speed raises for null further down.
    shared->SetValue(nullptr, OrvaneBoxValue(int32_t(11)));
    EXPECT_EQ(Base::s_Shared, 11);
    EXPECT_TRUE(shared->get_IsStatic());

    // A boxed int is refused for a float field: SetValue does not widen 1 to 1.0.
    EXPECT_EQ(RaisedExceptionClass([&] { speed->SetValue(object, OrvaneBoxValue(int32_t(1))); }), "System.ArgumentException");
    EXPECT_EQ(RaisedExceptionClass([&] { name->SetValue(object, OrvaneBoxValue(int32_t(1))); }), "System.ArgumentException");
    // A missing target and a target of the wrong class raise different exceptions. A Base object
    // has no speed field, so it counts as a wrong argument.
    EXPECT_EQ(RaisedExceptionClass([&] { speed->GetValue(nullptr); }), "System.Reflection.TargetException");
    EXPECT_EQ(RaisedExceptionClass([&] { speed->GetValue(OrvaneNew<Base>()); }), "System.ArgumentException");
}

TEST_F(ManagedReflection, MethodsAreFoundByNameAndTypesAndInvokedWithBoxedArguments)
{
    OrvaneArrayOf<OrvaneObject*>* arguments = OrvaneNewArrayOf<OrvaneObject*>(2);
    arguments->Elements()[0] = OrvaneBoxValue(int32_t(2));
    arguments->Elements()[1] = OrvaneBoxValue(int32_t(3));
    MethodInfo* add = Type_GetMethod(TypeOf<Derived*>(), S("Add"));
    // Add is static, so the receiver is null; the boxed 2 and 3 are unpacked, and the result 5
    // comes back boxed.
    EXPECT_EQ(OrvaneUnboxValue<int32_t>(add->Invoke(nullptr, arguments)), 5);
    EXPECT_EQ(add->GetParameters()->length, 2);
    // Two lookups of the same method must be equal through Equals; nothing here requires them to
    // return the same object.
    EXPECT_TRUE(VirtualEquals(add, Type_GetMethod(TypeOf<Derived*>(), S("Add"))));
    EXPECT_FALSE(VirtualEquals(add, Type_GetMethod(TypeOf<Derived*>(), S("Fail"))));

    // A virtual method runs the override, also when found on the base class.
    MethodInfo* describe = Type_GetMethod(TypeOf<Base*>(), S("Describe"));
    EXPECT_EQ(U8(static_cast<OrvaneString*>(describe->Invoke(OrvaneNew<Derived>(), nullptr))), "derived");
    // Overrides hide the base methods they replace.
    int32_t describes = 0;
    // Derived and Base both register a Describe in one slot, and the list must contain a single
    // entry for it.
    OrvaneArrayOf<MethodInfo*>* methods = Type_GetMethods(TypeOf<Derived*>());
    for (int32_t i = 0; i < methods->Length(); ++i)
        describes += U8(methods->Elements()[i]->get_Name()) == "Describe" ? 1 : 0;
    EXPECT_EQ(describes, 1);

    // Nothing in a bare name can choose between the two overloads, so the lookup raises. The typed
    // lookup below picks the string version, recognisable by -1.
    EXPECT_EQ(RaisedExceptionClass([&] { Type_GetMethod(TypeOf<Derived*>(), S("Over")); }), "System.Reflection.AmbiguousMatchException");
    OrvaneArrayOf<Type*>* textOnly = OrvaneNewArrayOf<Type*>(1);
    textOnly->Elements()[0] = TypeOf<OrvaneString*>();
    OrvaneArrayOf<OrvaneObject*>* textArgument = OrvaneNewArrayOf<OrvaneObject*>(1);
    EXPECT_EQ(OrvaneUnboxValue<int32_t>(Type_GetMethodTypes(TypeOf<Derived*>(), S("Over"), textOnly)->Invoke(nullptr, textArgument)), -1);
    // An unknown name is an ordinary answer, null, unlike the ambiguous one.
    EXPECT_EQ(Type_GetMethod(TypeOf<Derived*>(), S("Missing")), nullptr);

    // The array holds one argument and Add takes two, so the count is rejected.
    EXPECT_EQ(RaisedExceptionClass([&] { add->Invoke(nullptr, textArgument); }), "System.Reflection.TargetParameterCountException");
    EXPECT_EQ(RaisedExceptionClass([&] { describe->Invoke(nullptr, nullptr); }), "System.Reflection.TargetException");
    // The exception is caught by hand because its inner exception is checked too. What the invoked
    // method raises arrives wrapped, with the original class kept inside.
    try
    {
        Type_GetMethod(TypeOf<Derived*>(), S("Fail"))->Invoke(nullptr, nullptr);
        // Reached only if Invoke returns normally; without this line a missing exception would let
        // the test pass.
        ADD_FAILURE();
    }
    catch (const OrvaneExceptionWrapper& wrapper)
    {
        auto* exception = static_cast<System::Exception*>(wrapper.Exception());
        EXPECT_EQ(ClassName(exception), "System.Reflection.TargetInvocationException");
        EXPECT_EQ(ClassName(exception->get_InnerException()), "System.InvalidOperationException");
    }

    // An empty type array asks for the constructor without parameters. Invoke gets no receiver and
    // returns the object it created, with speed already set to 1.5.
    ConstructorInfo* constructor = Type_GetConstructor(TypeOf<Derived*>(), OrvaneNewArrayOf<Type*>(0));
    ASSERT_NE(constructor, nullptr);
    EXPECT_EQ(static_cast<Derived*>(constructor->Invoke(nullptr))->speed, 1.5f);
}

TEST_F(ManagedReflection, TypesAnswerAssignabilityAndAreFoundByName)
{
    EXPECT_TRUE(TypeOf<Base*>()->IsAssignableFrom(TypeOf<Derived*>()));
    EXPECT_FALSE(TypeOf<Derived*>()->IsAssignableFrom(TypeOf<Base*>()));
    // Asking about a null type answers false and raises nothing.
    EXPECT_FALSE(TypeOf<Base*>()->IsAssignableFrom(nullptr));
    EXPECT_TRUE(TypeOf<Derived*>()->IsSubclassOf(TypeOf<Base*>()));
    // A type is not its own subclass: the relation is strict, unlike assignability.
    EXPECT_FALSE(TypeOf<Base*>()->IsSubclassOf(TypeOf<Base*>()));
    EXPECT_EQ(TypeOf<Derived*>()->get_BaseType(), TypeOf<Base*>());
    EXPECT_EQ(TypeOf<OrvaneObject*>()->get_BaseType(), nullptr);
    EXPECT_TRUE(TypeOf<int32_t>()->get_IsPrimitive());
    EXPECT_FALSE(TypeOf<OrvaneString*>()->get_IsPrimitive());
    EXPECT_EQ(TypeOf<OrvaneArrayOf<float>*>()->GetElementType(), TypeOf<float>());
    EXPECT_EQ(System::Object_GetType(OrvaneNew<Derived>()), TypeOf<Derived*>());

    // The assembly part is optional, spaces around the parts are ignored, and a trailing Version
    // entry does not prevent the match.
    for (const char* name : { "ReflectionTest.Derived", "ReflectionTest.Derived, ManagedRuntimeTests", " ReflectionTest.Derived , ManagedRuntimeTests, Version=1.0" })
        EXPECT_EQ(Type::GetTypeByName(S(name)), TypeOf<Derived*>()) << name;
    // The type exists, but in another assembly, so naming the wrong one must give null.
    EXPECT_EQ(Type::GetTypeByName(S("ReflectionTest.Derived, mscorlib")), nullptr);
    EXPECT_EQ(Type::GetTypeByName(S("Nowhere.Nothing")), nullptr);
    EXPECT_EQ(Type::GetTypeByName(S("System.String")), TypeOf<OrvaneString*>());

    // Delegates over a MethodInfo bind only when the signatures agree.
    OrvaneArrayOf<Type*>* oneInt = OrvaneNewArrayOf<Type*>(1);
    oneInt->Elements()[0] = TypeOf<int32_t>();
    // Over(int) returning int fits the delegate's signature. Add takes two ints, so binding it
    // below has to fail when the delegate is created, not when it is called.
    MethodInfo* over = Type_GetMethodTypes(TypeOf<Derived*>(), S("Over"), oneInt);
    auto* function = static_cast<Game::IntFunction*>(Delegate_CreateDelegateStatic(TypeOf<Game::IntFunction*>(), over));
    EXPECT_EQ(function->Invoke(42), 42);
    EXPECT_TRUE(VirtualEquals(Delegate_get_Method(function), over));
    MethodInfo* add = Type_GetMethod(TypeOf<Derived*>(), S("Add"));
    EXPECT_EQ(RaisedExceptionClass([&] { Delegate_CreateDelegateStatic(TypeOf<Game::IntFunction*>(), add); }), "System.ArgumentException");
}

TEST_F(ManagedReflection, GenericTypesAreMadeFromRegisteredInstancesOnly)
{
    using System::Collections::Generic::List;
    // Turns a braced list of types into the managed array that MakeGenericType takes.
    auto types = [](std::initializer_list<Type*> list) {
        OrvaneArrayOf<Type*>* array = OrvaneNewArrayOf<Type*>(static_cast<int64_t>(list.size()));
        int32_t i = 0;
        for (Type* type : list)
            array->Elements()[i++] = type;
        return array;
    };
    // The open generic type is represented by a List over a placeholder parameter; the closed
    // lists are separate registered types that it must find.
    Type* definition = TypeOf<List<OrvaneGenericParameter<0>>*>();
    EXPECT_EQ(definition->MakeGenericType(types({ TypeOf<int32_t>() })), TypeOf<List<int32_t>*>());
    EXPECT_EQ(definition->MakeGenericType(types({ TypeOf<OrvaneString*>() })), TypeOf<List<OrvaneString*>*>());
    // A list of Derived is not among the registered instances, and the runtime cannot build one on
    // demand, so the request raises.
    EXPECT_EQ(RaisedExceptionClass([&] { definition->MakeGenericType(types({ TypeOf<Derived*>() })); }), "System.NotSupportedException");
    // Three misuses, each with its own exception: two arguments for one parameter, a null
    // argument, and a call on a list that is already closed.
    EXPECT_EQ(RaisedExceptionClass([&] { definition->MakeGenericType(types({ TypeOf<int32_t>(), TypeOf<int32_t>() })); }), "System.ArgumentException");
    EXPECT_EQ(RaisedExceptionClass([&] { definition->MakeGenericType(types({ nullptr })); }), "System.ArgumentNullException");
    EXPECT_EQ(RaisedExceptionClass([&] { TypeOf<List<int32_t>*>()->MakeGenericType(types({ TypeOf<int32_t>() })); }), "System.InvalidOperationException");
}

TEST_F(ManagedReflection, AnAssemblyNameIsAppendedOnlyToANameWithoutOne)
{
    // A comma inside the double brackets belongs to the type argument, so the second name still
    // gets ", Core". The third has its own assembly, and the fourth has unclosed brackets and must
    // come back unchanged.
    const struct
    {
        const char* name;
        const char* result;
    } cases[] = {
        { "Game.Door", "Game.Door, Core" },
        { "Game.Box`1[[Game.Door, Other]]", "Game.Box`1[[Game.Door, Other]], Core" },
        { "Game.Door, Other", "Game.Door, Other" },
        { "Game.Box`1[[Game.Door", "Game.Box`1[[Game.Door" },
        { "", "" },
    };
    for (const auto& test : cases)
        EXPECT_EQ(OrvaneStringToUTF8(Type::AppendAssemblyName(S(test.name), S("Core"))), test.result) << test.name;
}
}
