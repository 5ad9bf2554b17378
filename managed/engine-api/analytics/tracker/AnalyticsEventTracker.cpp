/*
 * Decides when a tracker component sends its event. Lifecycle moments go through FireOn, while a
 * timer trigger starts a coroutine from Start; both end in TriggerEvent, which asks the trigger's
 * Test and sends the payload only if it passes. Trigger and payload are created in the constructor
 * and used without null checks afterwards.
 */
#include "managed/engine-api/analytics/tracker/AnalyticsEventTracker.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "managed/engine-api/Coroutines.h"
#include "managed/engine-api/EngineRecordWrappers.h"
#include "managed/engine-api/analytics/AnalyticsModule.h"
#include "managed/engine-api/analytics/tracker/TrackerEventPayload.h"
#include "managed/engine-api/analytics/tracker/TrackerTrigger.h"

namespace
{
using VorelEngine::Analytics::AnalyticsEventTracker;
using VorelEngine::Analytics::TrackerTrigger;

OrvaneCoroutine TimerRoutine(AnalyticsEventTracker* self)
{
    // The trigger object is picked up once, so a replaced m_Trigger is not noticed by a running
    // routine, but changes to the fields of the same trigger are, as they are read again each
    // round.
    TrackerTrigger* trigger = self->m_Trigger;
    if (trigger->m_InitTime > 0.0f)
    {
        VorelEngine::WaitForSeconds* delay = OrvaneNew<VorelEngine::WaitForSeconds>();
        delay->ctor(trigger->m_InitTime);
        co_yield delay;
    }
    for (;;)
    {
        self->TriggerEvent();
        // Checked after the tick, so at least one tick takes place, and 0 means no limit. With
        // m_InitTime 2, m_RepeatTime 5 and m_Repetitions 3, ticks come at about 2, 7 and 12
        // seconds, ending there if each one was counted. The routine does not raise
        // repetitionCount itself.
        if (trigger->m_Repetitions != 0 && trigger->repetitionCount >= trigger->m_Repetitions)
            co_return;
        if (trigger->m_RepeatTime > 0.0f)
        {
            VorelEngine::WaitForSeconds* interval = OrvaneNew<VorelEngine::WaitForSeconds>();
            interval->ctor(trigger->m_RepeatTime);
            co_yield interval;
        }
        else
            co_yield nullptr;
    }
}
}

namespace VorelEngine::Analytics
{
void AnalyticsEventTracker::ctor()
{
    m_Trigger = OrvaneNew<TrackerTrigger>();
    m_Trigger->ctor();
    m_EventPayload = OrvaneNew<TrackerEventPayload>();
    m_EventPayload->ctor();
}

void AnalyticsEventTracker::TriggerEvent()
{
    // The component's own game object is what the trigger is tested against. The result of Send is
    // dropped here.
    if (m_Trigger->Test(get_gameObject()))
        m_EventPayload->Send();
}

void AnalyticsEventTracker::FireOn(int32_t moment)
{
    // Both the type and the moment must match, so a timer trigger with a leftover lifecycle value
    // does not fire here.
    if (m_Trigger->m_Type == TrackerTrigger::kLifecycle && m_Trigger->m_LifecycleEvent == moment)
        TriggerEvent();
}

void AnalyticsEventTracker::Start()
{
    // The two branches exclude each other through m_Type, so Start never both fires the event and
    // starts the timer.
    FireOn(kStart);
    if (m_Trigger->m_Type == TrackerTrigger::kTimer)
        StartCoroutine(TimedTrigger());
}

// This only creates the routine; StartCoroutine is what runs it.
System::Collections::IEnumerator* AnalyticsEventTracker::TimedTrigger() { return TimerRoutine(this); }
}

ORVANE_CLASS(AnalyticsEventTracker, "VorelEngine.Analytics", "AnalyticsEventTracker", kAnalyticsTrackerModule, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(m_Trigger, kOrvaneFieldPublic);
    ORVANE_FIELD(m_EventPayload, kOrvaneFieldPublic);
    ORVANE_METHOD(".ctor", &AnalyticsEventTracker::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("TriggerEvent", &AnalyticsEventTracker::TriggerEvent, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Awake", &AnalyticsEventTracker::Awake, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Start", &AnalyticsEventTracker::Start, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnEnable", &AnalyticsEventTracker::OnEnable, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnDisable", &AnalyticsEventTracker::OnDisable, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnApplicationPause", &AnalyticsEventTracker::OnApplicationPause, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnDestroy", &AnalyticsEventTracker::OnDestroy, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("TimedTrigger", &AnalyticsEventTracker::TimedTrigger, kOrvaneInstance, kOrvaneNotVirtual);
}
