#pragma once
// When a tracker fires: a lifecycle moment or a timer, with an optional rule list and an
// optional limit on how often it may fire.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct GameObject;
}

namespace VorelEngine::Analytics
{
struct TrackerRule;
struct TrackerRuleList;

struct TrackerTrigger : OrvaneObject
{
    enum Kind : int32_t
    {
        kLifecycle = 0,
        kTimer = 2,
    };
    enum Combination : int32_t
    {
        kAllRules = 0,
        kAnyRule = 1,
        kNoRule = 2,
    };
    // Declared for tools; nothing here invokes it.
    struct OnTrigger : System::MulticastDelegate
    {
        void Invoke();
        System::IAsyncResult* BeginInvoke(System::AsyncCallback* callback, OrvaneObject* state);
        void EndInvoke(System::IAsyncResult* result);
    };

    bool m_IsEnabled;               // stored; not read here
    int32_t m_Type;                 // stored; Kind
    int32_t m_LifecycleEvent;       // stored; 1 to 7, the tracker handler that fires
    bool m_ApplyRules;              // stored; off: the trigger always passes and counts nothing
    TrackerRuleList* m_Rules;       // stored
    int32_t m_TriggerBool;          // stored; Combination
    float m_InitTime;               // stored; seconds before the first timer tick
    float m_RepeatTime;             // stored; seconds between ticks, 0 for every frame
    int32_t m_Repetitions;          // stored; 0 for no limit
    int32_t repetitionCount;        // passes counted while there is a limit

    void ctor();
    // Whether the tracker fires now; counts the pass against the limit.
    bool Test(GameObject* gameObject);
    void AddRule();
    void RemoveRule(int32_t index);
};
}
