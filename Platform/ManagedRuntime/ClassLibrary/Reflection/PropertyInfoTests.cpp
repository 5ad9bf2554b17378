/*
 * Tests property look-up, access and failures against two small classes registered with the test
 * runtime. Gauge and its subclass Dial supply accessors of every kind needed: paired, read-only,
 * write-only, static, virtual and raising. The tests compare look-up results with the registration
 * order, move values through the accessors, and check which exception each misuse raises.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/PropertyInfo.h"
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"
#include "Platform/ManagedRuntime/OrvaneTestClasses.h"

namespace PropertyTest
{
// The accessors are chosen so that each shows one case: Level has both, Label only a getter,
// Secret only a setter, Count is static and Broken raises.
struct Gauge : OrvaneObject
{
    // The slot for Kind follows the last one of Object, and the count after it includes the new
    // slot.
    enum : int32_t { kSlotGetKind = OrvaneObject::kVirtualSlotCount, kVirtualSlotCount };

    int32_t level;
    OrvaneString* label;
    static int32_t s_Count;

    int32_t get_Level() { return level; }
    void set_Level(int32_t value) { level = value; }
    OrvaneString* get_Label() { return label; }
    // Writes the field that get_Label reads, so a test can observe the write-only property through
    // the read-only one.
    void set_Secret(OrvaneString* value) { label = value; }
    static int32_t get_Count() { return s_Count; }
    int32_t get_Broken() { System::RaiseNew<System::InvalidOperationException>("broken"); }
};
int32_t Gauge::s_Count = 0;

struct Dial : Gauge
{
    float angle;

    float get_Angle() { return angle; }
    void set_Angle(float value) { angle = value; }
};

OrvaneString* Gauge_get_Kind(Gauge*) { return OrvaneNewString("gauge"); }
// Registered in the same slot as the Gauge version, which makes it an override.
OrvaneString* Dial_get_Kind(Dial*) { return OrvaneNewString("dial"); }
}

using namespace PropertyTest;

// The order of these lines matters: the first test expects the property names in this order.
ORVANE_CLASS(Gauge, "PropertyTest", "Gauge", kTestImage, System::Object)
{
    ORVANE_FIELD(level, kOrvaneFieldPrivate);
    ORVANE_FIELD(label, kOrvaneFieldPrivate);
    ORVANE_METHOD("get_Level", &Gauge::get_Level, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_Level", &Gauge::set_Level, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Label", &Gauge::get_Label, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_Secret", &Gauge::set_Secret, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Kind", &Gauge_get_Kind, kOrvaneInstance, Gauge::kSlotGetKind);
    ORVANE_METHOD("get_Count", &Gauge::get_Count, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Broken", &Gauge::get_Broken, kOrvaneInstance, kOrvaneNotVirtual);
}

// Only what Dial adds or overrides is listed; the rest is reached through the parent class named
// above.
ORVANE_CLASS(Dial, "PropertyTest", "Dial", kTestImage, Gauge)
{
    ORVANE_FIELD(angle, kOrvaneFieldPrivate);
    ORVANE_METHOD("get_Angle", &Dial::get_Angle, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_Angle", &Dial::set_Angle, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Kind", &Dial_get_Kind, kOrvaneInstance, Gauge::kSlotGetKind);
}

namespace
{
using namespace System::Reflection;
using System::TypeOf;

class ManagedProperties : public ::testing::Test
{
protected:
    // The runtime has to be up before a test creates strings or objects or looks up types.
    void SetUp() override { StartTestRuntime(); }
    static OrvaneString* S(const char* text) { return OrvaneNewString(text); }
    // Gives a null string a readable text, so a failed expectation prints it instead of converting
    // null.
    static std::string U8(OrvaneString* text) { return text != nullptr ? OrvaneStringToUTF8(text) : "(null)"; }
};

TEST_F(ManagedProperties, AccessorsPairIntoPropertiesInDeclarationOrder)
{
    // Dial's own methods yield Angle and Kind, then Gauge adds Level, Label, Secret and Broken.
    // Count is missing because an inherited static needs FlattenHierarchy.
    OrvaneArrayOf<PropertyInfo*>* properties = Type_GetProperties(TypeOf<Dial*>());
    std::vector<std::string> names;
    for (int32_t i = 0; i < properties->Length(); ++i)
        names.push_back(U8(properties->Elements()[i]->get_Name()));
    // Own before inherited; the override of Kind hides its base; the static only when asked.
    EXPECT_EQ(names, (std::vector<std::string> { "Angle", "Kind", "Level", "Label", "Secret", "Broken" }));

    struct Case
    {
        const char* name;
        bool canRead;
        bool canWrite;
        const char* type;
        const char* declaringType;
    };
    // Secret takes its type from the setter's parameter, as it has no getter. Kind names Dial as
    // its declaring type, since the override is found before the base getter.
    const Case cases[] = {
        { "Level", true, true, "System.Int32", "PropertyTest.Gauge" },
        { "Label", true, false, "System.String", "PropertyTest.Gauge" },
        { "Secret", false, true, "System.String", "PropertyTest.Gauge" },
        { "Angle", true, true, "System.Single", "PropertyTest.Dial" },
        { "Kind", true, false, "System.String", "PropertyTest.Dial" },
    };
    for (const Case& test : cases)
    {
        PropertyInfo* property = Type_GetProperty(TypeOf<Dial*>(), S(test.name));
        ASSERT_NE(property, nullptr) << test.name;
        EXPECT_EQ(property->get_CanRead(), test.canRead) << test.name;
        EXPECT_EQ(property->get_CanWrite(), test.canWrite) << test.name;
        EXPECT_EQ(U8(property->get_PropertyType()->get_FullName()), test.type) << test.name;
        EXPECT_EQ(U8(property->get_DeclaringType()->get_FullName()), test.declaringType) << test.name;
    }

    EXPECT_EQ(Type_GetProperty(TypeOf<Dial*>(), S("Missing")), nullptr);
    EXPECT_EQ(Type_GetProperty(TypeOf<Dial*>(), S("level")), nullptr);
    // The flags 1, 4 and 16 are IgnoreCase, Instance and Public, so level now finds Level, which
    // the look-up just above, respecting case, did not.
    EXPECT_NE(Type_GetPropertyFlags(TypeOf<Dial*>(), S("level"), static_cast<BindingFlags>(1 | 4 | 16)), nullptr);
    EXPECT_EQ(Type_GetProperty(TypeOf<Dial*>(), S("Count")), nullptr);
    // Asked of Gauge itself, Count is not inherited, so Static and Public are enough.
    EXPECT_NE(Type_GetPropertyFlags(TypeOf<Gauge*>(), S("Count"), static_cast<BindingFlags>(8 | 16)), nullptr);
    EXPECT_EQ(RaisedExceptionClass([&] { Type_GetProperty(TypeOf<Dial*>(), nullptr); }), "System.ArgumentNullException");
}

TEST_F(ManagedProperties, ValuesAreReadAndWrittenThroughTheAccessors)
{
    Dial* dial = OrvaneNew<Dial>();
    PropertyInfo* level = Type_GetProperty(TypeOf<Dial*>(), S("Level"));
    level->SetValue(dial, OrvaneBoxValue(int32_t(7)));
    // Reads the field directly, which proves that the setter ran on this object before the getter
    // is tested.
    EXPECT_EQ(dial->level, 7);
    EXPECT_EQ(OrvaneUnboxValue<int32_t>(level->GetValue(dial)), 7);
    // A null index must behave like the plain read.
    EXPECT_EQ(OrvaneUnboxValue<int32_t>(level->GetValueIndexed(dial, nullptr)), 7);

    Type_GetProperty(TypeOf<Dial*>(), S("Secret"))->SetValueIndexed(dial, S("hidden"), nullptr);
    EXPECT_EQ(U8(static_cast<OrvaneString*>(Type_GetProperty(TypeOf<Dial*>(), S("Label"))->GetValue(dial))), "hidden");
    // A virtual getter found on the base runs the target's override.
    EXPECT_EQ(U8(static_cast<OrvaneString*>(Type_GetProperty(TypeOf<Gauge*>(), S("Kind"))->GetValue(dial))), "dial");
    Gauge::s_Count = 3;
    // A static getter needs no object, so a null target is accepted.
    EXPECT_EQ(OrvaneUnboxValue<int32_t>(Type_GetPropertyFlags(TypeOf<Gauge*>(), S("Count"), static_cast<BindingFlags>(8 | 16))->GetValue(nullptr)), 3);
}

TEST_F(ManagedProperties, MisuseRaisesTheReflectionExceptions)
{
    Gauge* gauge = OrvaneNew<Gauge>();
    PropertyInfo* level = Type_GetProperty(TypeOf<Gauge*>(), S("Level"));
    // Angle belongs to Dial, so using it on the Gauge above gives a target of the wrong class.
    PropertyInfo* angle = Type_GetProperty(TypeOf<Dial*>(), S("Angle"));
    struct Case
    {
        const char* what;
        // The bodies capture the test's locals by reference and run in the loop below, while those
        // locals still exist.
        std::function<void()> body;
        const char* exception;
    };
    // The first two fail while the accessor is picked, before any call. The next two fail the
    // target checks of MethodInfo::Invoke. In the last the getter does run, and its
    // InvalidOperationException arrives wrapped.
    const Case cases[] = {
        { "read of a write-only property", [&] { Type_GetProperty(TypeOf<Gauge*>(), S("Secret"))->GetValue(gauge); }, "System.ArgumentException" },
        { "write of a read-only property", [&] { Type_GetProperty(TypeOf<Gauge*>(), S("Label"))->SetValue(gauge, S("x")); }, "System.ArgumentException" },
        { "instance property without target", [&] { level->GetValue(nullptr); }, "System.Reflection.TargetException" },
        { "target of another class", [&] { angle->GetValue(gauge); }, "System.Reflection.TargetException" },
        { "getter that throws", [&] { Type_GetProperty(TypeOf<Gauge*>(), S("Broken"))->GetValue(gauge); }, "System.Reflection.TargetInvocationException" },
    };
    for (const Case& test : cases)
        EXPECT_EQ(RaisedExceptionClass(test.body), test.exception) << test.what;
}
}
