#include "managed/engine-api/analytics/tracker/TrackerRule.h"

#include <cmath>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Text/CompositeFormat.h"
#include "Platform/ManagedRuntime/ClassLibrary/Primitives.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/EngineRecordWrappers.h"
#include "managed/engine-api/analytics/AnalyticsModule.h"
#include "managed/engine-api/analytics/tracker/TrackedMember.h"
#include "managed/engine-api/analytics/tracker/TrackerValue.h"

namespace
{
using VorelEngine::Analytics::TrackerRule;

const char kNoTargetMessage[] = "The rule's target is missing or has no value.";
const char kNoValueMessage[] = "The rule's value is missing or empty.";
// The stored type name that selects the comparison of enumeration names.
const char kEnumTypeName[] = "enum";

bool NearlyEqual(double x, double a) { return std::fabs(x - a) < TrackerRule::kTolerance; }

bool CompareEquality(int32_t comparison, bool equal)
{
    if (comparison == TrackerRule::kEqual)
        return equal;
    if (comparison == TrackerRule::kNotEqual)
        return !equal;
    return false;
}

bool CompareNumbers(int32_t comparison, double x, double a, double c)
{
    switch (comparison)
    {
        case TrackerRule::kEqual: return NearlyEqual(x, a);
        case TrackerRule::kNotEqual: return !NearlyEqual(x, a);
        case TrackerRule::kGreater: return x > a;
        case TrackerRule::kGreaterOrEqual: return x > a || NearlyEqual(x, a);
        case TrackerRule::kLess: return x < a;
        case TrackerRule::kLessOrEqual: return x < a || NearlyEqual(x, a);
        case TrackerRule::kInRange: return a < x && x < c;
        case TrackerRule::kInRangeInclusive: return NearlyEqual(x, a) || NearlyEqual(x, c) || (a < x && x < c);
        default: return false;
    }
}

bool IsType(OrvaneString* typeName, const char* fullName) { return OrvaneStringToUTF8(typeName) == fullName; }

// The target value unboxed as the stored numeric type, widened; false when the type is not one of
// the numeric ones. Another boxed type raises InvalidCastException.
bool NumberOf(OrvaneString* typeName, OrvaneObject* value, double* number)
{
    if (IsType(typeName, "System.Single"))
        *number = OrvaneUnboxValue<float>(value);
    else if (IsType(typeName, "System.Double"))
        *number = OrvaneUnboxValue<double>(value);
    else if (IsType(typeName, "System.Int32"))
        *number = OrvaneUnboxValue<int32_t>(value);
    else if (IsType(typeName, "System.Int16"))
        *number = OrvaneUnboxValue<int16_t>(value);
    else if (IsType(typeName, "System.Int64"))
        *number = static_cast<double>(OrvaneUnboxValue<int64_t>(value));
    else
        return false;
    return true;
}
}

namespace VorelEngine::Analytics
{
void TrackerRule::ctor()
{
    value = OrvaneNew<TrackerValue>();
    value->ctor();
    value2 = OrvaneNew<TrackerValue>();
    value2->ctor();
}

bool TrackerRule::Test()
{
    bool error = false;
    OrvaneString* message = nullptr;
    return Test(&error, &message);
}

bool TrackerRule::Test(bool* error, OrvaneString** message)
{
    *error = false;
    *message = nullptr;
    OrvaneObject* targetValue = target != nullptr ? target->GetValue() : nullptr;
    if (targetValue == nullptr)
    {
        *error = true;
        *message = OrvaneNewString(kNoTargetMessage);
        return false;
    }
    OrvaneString* text = value != nullptr && value->member != nullptr ? value->get_propertyValue() : nullptr;
    if (text == nullptr)
    {
        *error = true;
        *message = OrvaneNewString(kNoValueMessage);
        return false;
    }
    OrvaneString* typeName = value->get_valueType();
    if (IsType(typeName, "System.String"))
        return CompareEquality(m_Comparison, System::String_CompareOrdinal(OrvaneCast<OrvaneString>(targetValue), text) == 0);
    if (IsType(typeName, "System.Boolean"))
        return CompareEquality(m_Comparison, OrvaneUnboxValue<bool>(targetValue) == System::Boolean_Parse(text));
    double number = 0.0;
    if (NumberOf(typeName, targetValue, &number))
    {
        const bool needsUpperBound = m_Comparison == kInRange || m_Comparison == kInRangeInclusive;
        OrvaneString* upperText = needsUpperBound && value2 != nullptr ? value2->get_propertyValue() : nullptr;
        if (needsUpperBound && upperText == nullptr)
        {
            *error = true;
            *message = OrvaneNewString(kNoValueMessage);
            return false;
        }
        const double upper = needsUpperBound ? System::Number_Parse<double>(upperText) : 0.0;
        return CompareNumbers(m_Comparison, number, System::Number_Parse<double>(text), upper);
    }
    if (IsType(typeName, kEnumTypeName))
    {
        OrvaneString* name = System::String_ToLowerInvariant(OrvaneFormatArgument(targetValue, nullptr));
        return CompareEquality(m_Comparison, System::String_Equals(name, System::String_ToLowerInvariant(text)));
    }
    return CompareEquality(m_Comparison, System::Object_Equals(targetValue, text));
}

void TrackerRuleList::ctor() { m_Rules = System::Collections::Generic::List<TrackerRule*>::New(); }
}

using VorelEngine::Analytics::TrackerRuleList;
using RuleList = System::Collections::Generic::List<TrackerRule*>;
using TestWithOutputs = bool (TrackerRule::*)(bool*, OrvaneString**);
using TestPlain = bool (TrackerRule::*)();

ORVANE_CLASS(RuleList, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(System::Collections::Generic::List<OrvaneGenericParameter<0>>, TrackerRule*);
    System::Collections::Generic::DescribeList<TrackerRule*>(builder);
}

ORVANE_CLASS(TrackerRule, "VorelEngine.Analytics", "TrackerRule", kAnalyticsTrackerModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(target, kOrvaneFieldPublic);
    ORVANE_FIELD(m_Comparison, kOrvaneFieldPrivate);
    ORVANE_FIELD(value, kOrvaneFieldPublic);
    ORVANE_FIELD(value2, kOrvaneFieldPublic);
    ORVANE_FIELD_ATTRIBUTE(m_Comparison, VorelEngine::SerializeField);
    ORVANE_METHOD(".ctor", &TrackerRule::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Test", static_cast<TestWithOutputs>(&TrackerRule::Test), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Test", static_cast<TestPlain>(&TrackerRule::Test), kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(TrackerRuleList, "VorelEngine.Analytics", "TrackerRuleList", kAnalyticsTrackerModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(m_Rules, kOrvaneFieldPrivate);
    ORVANE_FIELD_ATTRIBUTE(m_Rules, VorelEngine::SerializeField);
    ORVANE_METHOD(".ctor", &TrackerRuleList::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Count", &TrackerRuleList::get_Count, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Item", &TrackerRuleList::get_Item, kOrvaneInstance, kOrvaneNotVirtual);
}
