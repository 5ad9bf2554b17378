#include "managed/engine-api/analytics/tracker/TrackerTrigger.h"

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/DelegateRegistration.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/EngineRecordWrappers.h"
#include "managed/engine-api/analytics/AnalyticsModule.h"
#include "managed/engine-api/analytics/tracker/TrackerRule.h"
#include "managed/engine-api/services/logging/Debug.h"

namespace
{
const char kRuleWarningFormat[] = "Analytics tracker rule {0} could not be tested: {1}{2}";
const char kGameObjectFormat[] = " (on \"{0}\")";
}

namespace VorelEngine::Analytics
{
void TrackerTrigger::OnTrigger::Invoke() { OrvaneDelegateInvoke<void>(this); }

System::IAsyncResult* TrackerTrigger::OnTrigger::BeginInvoke(System::AsyncCallback* callback, OrvaneObject* state)
{
    return OrvaneDelegateBeginInvoke<void>(this, callback, state);
}

void TrackerTrigger::OnTrigger::EndInvoke(System::IAsyncResult* result) { OrvaneDelegateEndInvoke<void>(result); }

void TrackerTrigger::ctor()
{
    m_IsEnabled = true;
    m_Type = kLifecycle;
    m_LifecycleEvent = 0;
    m_ApplyRules = false;
    m_Rules = OrvaneNew<TrackerRuleList>();
    m_Rules->ctor();
    m_TriggerBool = kAllRules;
    m_InitTime = 5.0f;
    m_RepeatTime = 5.0f;
    m_Repetitions = 0;
    repetitionCount = 0;
}

bool TrackerTrigger::Test(GameObject* gameObject)
{
    if (!m_ApplyRules)
        return true;
    if (m_Repetitions > 0 && repetitionCount >= m_Repetitions)
        return false;
    const int32_t count = m_Rules->get_Count();
    int32_t passed = 0;
    for (int32_t index = 0; index < count; ++index)
    {
        bool error = false;
        OrvaneString* message = nullptr;
        if (m_Rules->get_Item(index)->Test(&error, &message))
        {
            ++passed;
            continue;
        }
        if (!error)
            continue;
        OrvaneString* where = Object::op_Implicit(gameObject)
            ? System::String_Format1(OrvaneNewString(kGameObjectFormat), gameObject->get_name())
            : nullptr;
        Debug::LogWarning(System::String_Format3(OrvaneNewString(kRuleWarningFormat), OrvaneBoxValue(index + 1), message, where));
    }
    bool pass = false;
    switch (m_TriggerBool)
    {
        case kAllRules: pass = passed == count; break;
        case kAnyRule: pass = passed > 0; break;
        case kNoRule: pass = passed == 0; break;
        default: break;
    }
    if (pass && m_Repetitions > 0)
        ++repetitionCount;
    return pass;
}

void TrackerTrigger::AddRule()
{
    TrackerRule* rule = OrvaneNew<TrackerRule>();
    rule->ctor();
    m_Rules->m_Rules->Add(rule);
}

void TrackerTrigger::RemoveRule(int32_t index) { m_Rules->m_Rules->RemoveAt(index); }
}

using VorelEngine::Analytics::TrackerTrigger;

ORVANE_CLASS(TrackerTrigger::OnTrigger, "", "OnTrigger", kAnalyticsTrackerModule, System::MulticastDelegate)
{
    ORVANE_NESTED_IN(TrackerTrigger);
    DescribeDelegateInvokes(builder);
}

ORVANE_CLASS(TrackerTrigger, "VorelEngine.Analytics", "TrackerTrigger", kAnalyticsTrackerModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(m_IsEnabled, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Type, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_LifecycleEvent, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ApplyRules, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Rules, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_TriggerBool, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_InitTime, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_RepeatTime, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Repetitions, kOrvaneFieldPrivate);
    ORVANE_FIELD(repetitionCount, kOrvaneFieldPublic);
    ORVANE_FIELD_ATTRIBUTE(m_IsEnabled, VorelEngine::SerializeField);
    ORVANE_FIELD_ATTRIBUTE(m_Type, VorelEngine::SerializeField);
    ORVANE_FIELD_ATTRIBUTE(m_LifecycleEvent, VorelEngine::SerializeField);
    ORVANE_FIELD_ATTRIBUTE(m_ApplyRules, VorelEngine::SerializeField);
    ORVANE_FIELD_ATTRIBUTE(m_Rules, VorelEngine::SerializeField);
    ORVANE_FIELD_ATTRIBUTE(m_TriggerBool, VorelEngine::SerializeField);
    ORVANE_FIELD_ATTRIBUTE(m_InitTime, VorelEngine::SerializeField);
    ORVANE_FIELD_ATTRIBUTE(m_RepeatTime, VorelEngine::SerializeField);
    ORVANE_FIELD_ATTRIBUTE(m_Repetitions, VorelEngine::SerializeField);
    ORVANE_METHOD(".ctor", &TrackerTrigger::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Test", &TrackerTrigger::Test, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AddRule", &TrackerTrigger::AddRule, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("RemoveRule", &TrackerTrigger::RemoveRule, kOrvaneInstance, kOrvaneNotVirtual);
}
