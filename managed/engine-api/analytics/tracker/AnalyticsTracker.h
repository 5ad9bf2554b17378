#pragma once
// The older tracker component: on one lifecycle moment it reads its members' values as texts and
// sends them with its event name.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/analytics/Analytics.h"

namespace VorelEngine::Analytics
{
// One parameter of the older tracker: a value read from a target's member path, or a static text.
struct TrackedMemberEntry : OrvaneObject
{
    OrvaneString* paramName;        // stored
    Object* target;                 // stored; may be null or destroyed
    OrvaneString* fieldPath;        // stored
    OrvaneString* typeString;       // stored; not read here
    bool isStatic;                  // stored
    OrvaneString* staticString;     // stored

    // The static text, else the path read from the target; null when a part names no member.
    OrvaneObject* GetValue();
};

struct TrackedMemberList : OrvaneObject
{
    System::Collections::Generic::List<TrackedMemberEntry*>* entries;  // stored

    void ctor();
    // 17, then hash * 23 + each entry's own hash.
    int32_t GetHashCode();
};

// Limits the tracker tools use; nothing here reads them.
struct TrackerLimits : OrvaneObject
{
    static constexpr int32_t kMaxParameters = 10;
    static constexpr int32_t kMaxRules = 5;
};

struct AnalyticsTracker : MonoBehaviour
{
    enum : int32_t
    {
        kAwake = 1,
        kStart = 2,
        kOnEnable = 3,
        kOnDisable = 4,
        kOnApplicationQuit = 5,
        kOnDestroy = 6,
    };

    OrvaneString* m_EventName;          // stored
    EventParameters* m_Dict;            // reused; cleared when the member list changes
    int32_t m_PrevDictHash;
    TrackedMemberList* m_TrackableProperties;  // stored
    int32_t m_Trigger;                  // stored; the lifecycle moment above

    void ctor();
    // Reads the parameters afresh and sends.
    void TriggerEvent();
    // Sends the parameters as they were last read.
    AnalyticsSendResult SendEvent();

    void Awake() { FireOn(kAwake); }
    void Start() { FireOn(kStart); }
    void OnEnable() { FireOn(kOnEnable); }
    void OnDisable() { FireOn(kOnDisable); }
    void OnApplicationQuit() { FireOn(kOnApplicationQuit); }
    void OnDestroy() { FireOn(kOnDestroy); }

private:
    void BuildParameters();
    void FireOn(int32_t moment);
};
}
