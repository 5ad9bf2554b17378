#pragma once
// A component that sends a custom event without code: on a lifecycle moment or on a timer,
// when its trigger passes, through the logged event sender.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/IEnumerator.h"
#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine::Analytics
{
struct TrackerTrigger;
struct TrackerEventPayload;

struct AnalyticsEventTracker : MonoBehaviour
{
    // Lifecycle moments a trigger may name.
    enum : int32_t
    {
        kAwake = 1,
        kStart = 2,
        kOnEnable = 3,
        kOnDisable = 4,
        kOnApplicationPause = 5,
        kOnApplicationUnpause = 6,
        kOnDestroy = 7,
    };

    TrackerTrigger* m_Trigger;      // stored
    TrackerEventPayload* m_EventPayload;  // stored

    void ctor();
    // Sends when the trigger passes.
    void TriggerEvent();

    void Awake() { FireOn(kAwake); }
    void Start();
    void OnEnable() { FireOn(kOnEnable); }
    void OnDisable() { FireOn(kOnDisable); }
    void OnApplicationPause(bool paused) { FireOn(paused ? kOnApplicationPause : kOnApplicationUnpause); }
    void OnDestroy() { FireOn(kOnDestroy); }

    // The timer routine: the first tick after the initial delay, then every interval (every
    // frame for 0) until the trigger's limit is reached.
    System::Collections::IEnumerator* TimedTrigger();

private:
    void FireOn(int32_t moment);
};
}
