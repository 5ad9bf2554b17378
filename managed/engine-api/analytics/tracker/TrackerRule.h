#pragma once
// One condition of a tracker's trigger: a tracked value compared with a stored value (or, for
// the range comparisons, with two), and the list a trigger keeps of them.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine::Analytics
{
struct TrackedMember;
struct TrackerValue;

struct TrackerRule : OrvaneObject
{
    // Numeric tests, with equality within kTolerance; texts, booleans, enumerations and other
    // values know only the first two.
    enum Comparison : int32_t
    {
        kEqual = 0,
        kNotEqual = 1,
        kGreater = 2,
        kGreaterOrEqual = 3,
        kLess = 4,
        kLessOrEqual = 5,
        kInRange = 6,           // strictly between value and value2
        kInRangeInclusive = 7,
    };
    static constexpr double kTolerance = 1e-7;

    TrackedMember* target;      // stored
    int32_t m_Comparison;       // stored
    TrackerValue* value;        // stored
    TrackerValue* value2;       // stored; the range's upper bound

    void ctor();
    // Whether the rule holds; a rule that cannot be tested sets the error flag and a message.
    bool Test(bool* error, OrvaneString** message);
    bool Test();
};

struct TrackerRuleList : OrvaneObject
{
    System::Collections::Generic::List<TrackerRule*>* m_Rules;  // stored

    void ctor();
    int32_t get_Count() { return m_Rules->get_Count(); }
    TrackerRule* get_Item(int32_t index) { return m_Rules->get_Item(index); }
};
}
