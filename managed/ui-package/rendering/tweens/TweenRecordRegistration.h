#pragma once
// The members every UI tween record registers alike: applying a progress, the target event and
// the timing accessors the tween driver reads.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace VorelEngine::UI
{
template<class Record>
void DescribeTweenRecordMembers(OrvaneClassBuilder& builder)
{
    ORVANE_METHOD("Apply", &Record::Apply, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HasTargetEvent", &Record::HasTargetEvent, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AddTargetListener", &Record::AddTargetListener, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_duration", &Record::get_duration, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_duration", &Record::set_duration, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_unscaledTime", &Record::get_unscaledTime, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_unscaledTime", &Record::set_unscaledTime, kOrvaneInstance, kOrvaneNotVirtual);
}
}
