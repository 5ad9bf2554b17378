#pragma once
// A float that moves from a start to a target value over a duration, each intermediate value sent
// to a target event. A small value record, copied whole by the tween driver.
#include "managed/engine-api/events/VorelEvent.h"

namespace VorelEngine::UI
{
struct FloatTween
{
    using TargetEvent = Events::VorelEvent<float>;

    TargetEvent* m_Target;      // may be null: the record sends nothing
    float m_StartValue;
    float m_TargetValue;
    float m_Duration;           // seconds
    bool m_IgnoreTimeScale;     // advances with unscaled frame time

    // Sends the value at this progress, clamped to [0, 1]; listeners' exceptions pass on.
    void Apply(float progress);
    bool HasTargetEvent() { return m_Target != nullptr; }
    // Makes the target event first when there is none.
    void AddTargetListener(Events::EventListener<float>* callback);

    float get_startValue() { return m_StartValue; }
    void set_startValue(float value) { m_StartValue = value; }
    float get_targetValue() { return m_TargetValue; }
    void set_targetValue(float value) { m_TargetValue = value; }
    float get_duration() { return m_Duration; }
    void set_duration(float value) { m_Duration = value; }
    bool get_unscaledTime() { return m_IgnoreTimeScale; }
    void set_unscaledTime(bool value) { m_IgnoreTimeScale = value; }
};
}
