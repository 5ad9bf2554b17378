/*
 * Checks that attributes attached to classes, fields and methods come back through reflection with
 * the data their constructors were given. Two sample classes are registered in the test script
 * image with attributes on them; the tests then query those classes and unwrap each result with
 * OnlyAttribute. Attributes with data are attached together with a function that runs the
 * constructor on the new object, and the expected values in the tests repeat the arguments used
 * there. The tests start the managed runtime before they ask for any class.
 */
#include "managed/engine-api/core/attributes/DeclarativeAttributes.h"

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ClassLibrary/Reflection/CustomAttributes.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

using namespace VorelEngine;

namespace DeclarativeAttributeTests
{
// A component of another assembly, declared as a UI package would declare one.
struct Slider : OrvaneObject
{
    float m_Value;
    float m_Margin;
    float m_Indent;
};

// An event type of another assembly with a listener and an event field, marked as such.
struct ScoreChanged : OrvaneObject
{
    OrvaneObject* m_Listeners;
    void OnScoreChanged() {}
};
}

// The attribute arguments below are the source of the expected values in the tests: changing 33,
// the 0.5 to 1.5 range or the 6 here means changing them there too.
ORVANE_CLASS(DeclarativeAttributeTests::Slider, "DeclarativeAttributeTests", "Slider", kTestScriptImage, System::Object)
{
    // The callback gets a plain OrvaneObject, so it casts to the attribute class named beside it;
    // the two must agree, since static_cast does not check.
    ORVANE_ATTRIBUTE_WITH(MenuPathAttribute, [](OrvaneObject* attribute) { static_cast<MenuPathAttribute*>(attribute)->ctor(OrvaneNewString("UI/Slider"), 33); });
    ORVANE_FIELD(m_Value, kOrvaneFieldPublic);
    ORVANE_FIELD(m_Margin, kOrvaneFieldPublic);
    ORVANE_FIELD(m_Indent, kOrvaneFieldPublic);
    ORVANE_FIELD_ATTRIBUTE_WITH(m_Value, ValueRangeAttribute, [](OrvaneObject* attribute) { static_cast<ValueRangeAttribute*>(attribute)->ctor(0.5f, 1.5f); });
    // The second attribute on m_Value, which is why queries on that field have to name the class
    // they want.
    ORVANE_FIELD_ATTRIBUTE(m_Value, FieldMarkerAttribute);
    // Uses the parameterless constructor so that the default of 8 is covered, while m_Indent
    // covers an explicit value.
    ORVANE_FIELD_ATTRIBUTE_WITH(m_Margin, FieldSpacingAttribute, [](OrvaneObject* attribute) { static_cast<FieldSpacingAttribute*>(attribute)->ctor(); });
    ORVANE_FIELD_ATTRIBUTE_WITH(m_Indent, FieldSpacingAttribute, [](OrvaneObject* attribute) { static_cast<FieldSpacingAttribute*>(attribute)->ctor(6.0f); });
}

ORVANE_CLASS(DeclarativeAttributeTests::ScoreChanged, "DeclarativeAttributeTests", "ScoreChanged", kTestScriptImage, System::Object)
{
    ORVANE_ATTRIBUTE(Events::EventTypeMarkerAttribute);
    ORVANE_FIELD(m_Listeners, kOrvaneFieldPublic);
    ORVANE_FIELD_ATTRIBUTE(m_Listeners, Events::EventFieldMarkerAttribute);
    ORVANE_METHOD("OnScoreChanged", &DeclarativeAttributeTests::ScoreChanged::OnScoreChanged, kOrvaneInstance, kOrvaneNotVirtual);
    // The method is named by text, the same "OnScoreChanged" under which it is registered just
    // above.
    ORVANE_METHOD_ATTRIBUTE("OnScoreChanged", Events::EventListenerMarkerAttribute);
}

namespace
{
// Returns the single attribute of a query result as T, or null when the array is null, does not
// hold exactly one element, or holds an object of another class. One null check in a test thus
// covers the count and the class together.
template<class T>
T* OnlyAttribute(OrvaneArrayOf<OrvaneObject*>* attributes)
{
    if (attributes == nullptr || attributes->length != 1)
        return nullptr;
    return OrvaneAs<T>(attributes->Elements()[0]);
}

TEST(DeclarativeAttributesTest, AttributesReadBackThroughReflectionWithTheirData)
{
    StartManagedTestRuntime();
    OrvaneClass* slider = OrvaneClassOf<DeclarativeAttributeTests::Slider>();

    // The ASSERT that follows must come before the fields are read, because a failed query gives
    // null here.
    MenuPathAttribute* menu = OnlyAttribute<MenuPathAttribute>(System::Reflection::CustomAttributes_OfClass(slider, OrvaneClassOf<MenuPathAttribute>(), true));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(OrvaneStringToUTF8(menu->m_MenuPath), "UI/Slider");
    EXPECT_EQ(menu->m_Order, 33);

    OrvaneField* value = orvane_class_get_field_from_name(slider, "m_Value");
    ValueRangeAttribute* range = OnlyAttribute<ValueRangeAttribute>(System::Reflection::CustomAttributes_OfField(value, OrvaneClassOf<ValueRangeAttribute>()));
    ASSERT_NE(range, nullptr);
    // 0.5 and 1.5 are exact in binary floating point, so plain equality is enough.
    EXPECT_EQ(range->m_Min, 0.5f);
    EXPECT_EQ(range->m_Max, 1.5f);
    EXPECT_NE(OnlyAttribute<FieldMarkerAttribute>(System::Reflection::CustomAttributes_OfField(value, OrvaneClassOf<FieldMarkerAttribute>())), nullptr);

    // One row for each constructor of FieldSpacingAttribute: m_Margin takes the default 8,
    // m_Indent the given 6.
    const struct
    {
        const char* field;
        float spacing;
    } spacings[] = { { "m_Margin", 8.0f }, { "m_Indent", 6.0f } };
    for (const auto& expected : spacings)
    {
        OrvaneField* field = orvane_class_get_field_from_name(slider, expected.field);
        // No class is named in the query, and exactly one attribute must still come back, so a
        // second attribute on either field would fail the test.
        FieldSpacingAttribute* spacing = OnlyAttribute<FieldSpacingAttribute>(System::Reflection::CustomAttributes_OfField(field, nullptr));
        ASSERT_NE(spacing, nullptr) << expected.field;
        EXPECT_EQ(spacing->m_Spacing, expected.spacing) << expected.field;
    }
}

TEST(DeclarativeAttributesTest, EventMarkersReadBackFromTheirClassFieldAndMethod)
{
    StartManagedTestRuntime();
    OrvaneClass* event = OrvaneClassOf<DeclarativeAttributeTests::ScoreChanged>();
    EXPECT_NE(OnlyAttribute<Events::EventTypeMarkerAttribute>(System::Reflection::CustomAttributes_OfClass(event, nullptr, true)), nullptr);
    OrvaneField* listeners = orvane_class_get_field_from_name(event, "m_Listeners");
    EXPECT_NE(OnlyAttribute<Events::EventFieldMarkerAttribute>(System::Reflection::CustomAttributes_OfField(listeners, nullptr)), nullptr);
    // The 0 is the parameter count, which OnScoreChanged, taking none, has to match.
    const OrvaneMethod* listener = OrvaneFindMethod(event, "OnScoreChanged", 0);
    ASSERT_NE(listener, nullptr);
    EXPECT_NE(OnlyAttribute<Events::EventListenerMarkerAttribute>(System::Reflection::CustomAttributes_OfMethod(listener, nullptr)), nullptr);

    // Each marker is its own class of the core module, found by name like the engine's other types.
    const char* names[] = { "EventTypeMarkerAttribute", "EventListenerMarkerAttribute", "EventFieldMarkerAttribute" };
    for (const char* name : names)
    {
        OrvaneClass* marker = orvane_class_from_name(GetManagedTestImage("VorelEngine.CoreModule.dll"), "VorelEngine.Events", name);
        ASSERT_NE(marker, nullptr) << name;
        // Being found by name is not enough; the class must also descend from System::Attribute.
        EXPECT_TRUE(OrvaneHasParent(marker, OrvaneClassOf<System::Attribute>())) << name;
    }
}

TEST(DeclarativeAttributesTest, EachQueryBuildsNewAttributeObjects)
{
    StartManagedTestRuntime();
    OrvaneClass* slider = OrvaneClassOf<DeclarativeAttributeTests::Slider>();
    // Both results are kept, so that the two objects can be compared by address.
    MenuPathAttribute* first = OnlyAttribute<MenuPathAttribute>(System::Reflection::CustomAttributes_OfClass(slider, nullptr, false));
    MenuPathAttribute* second = OnlyAttribute<MenuPathAttribute>(System::Reflection::CustomAttributes_OfClass(slider, nullptr, false));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // The second object carries the order as well, which shows that the constructor callback ran
    // for it too and not just for the first.
    EXPECT_EQ(second->m_Order, 33);
}
}
