#pragma once
// The UI package's tween records: a colour or a float that moves from a start to an end over a
// duration, each intermediate value sent to a target event. Small value types, copied whole by the
// tween driver.
#include "managed/engine-api/color/Color.h"
#include "managed/engine-api/events/VorelEvent.h"

namespace VorelEngine::UI::CoroutineTween
{
enum ColorTweenMode : int32_t
{
    ColorTweenMode_All = 0,
    ColorTweenMode_RGB = 1,     // alpha stays at the start value
    ColorTweenMode_Alpha = 2,   // red, green and blue stay at the start values
};

struct ColorTween
{
    VorelEngine::Events::VorelEvent<Color>* m_Target;   // may be null: nothing is sent
    Color m_StartColor;
    Color m_TargetColor;
    ColorTweenMode m_TweenMode;
    float m_Duration;           // seconds
    bool m_IgnoreTimeScale;

    // Sends the colour at this progress (clamped to [0, 1]); listeners' exceptions pass on.
    void ApplyProgress(float progress);
    bool HasTarget() { return m_Target != nullptr; }
    float get_duration() { return m_Duration; }
    bool get_unscaledTime() { return m_IgnoreTimeScale; }
};

struct FloatTween
{
    VorelEngine::Events::VorelEvent<float>* m_Target;   // may be null: nothing is sent
    float m_StartValue;
    float m_TargetValue;
    float m_Duration;           // seconds
    bool m_IgnoreTimeScale;

    void ApplyProgress(float progress);
    bool HasTarget() { return m_Target != nullptr; }
    float get_duration() { return m_Duration; }
    bool get_unscaledTime() { return m_IgnoreTimeScale; }
};
}
