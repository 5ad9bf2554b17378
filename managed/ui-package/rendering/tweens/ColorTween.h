#pragma once
// A colour that moves from a start to a target over a duration, each intermediate colour sent to
// a target event; one or all channels move. A small value record, copied whole by the tween
// driver, so changing a record after starting it does not touch the running tween.
#include "managed/engine-api/color/Color.h"
#include "managed/engine-api/events/VorelEvent.h"

namespace VorelEngine::UI
{
enum UiColorTweenChannels : int32_t
{
    TweenAllChannels = 0,
    TweenRgbOnly = 1,     // alpha stays at the start value
    TweenAlphaOnly = 2,   // red, green and blue stay at the start values
};

struct ColorTween
{
    using TargetEvent = Events::VorelEvent<Color>;

    TargetEvent* m_Target;      // may be null: the record sends nothing
    Color m_StartColor;
    Color m_TargetColor;
    UiColorTweenChannels m_TweenMode;
    float m_Duration;           // seconds
    bool m_IgnoreTimeScale;     // advances with unscaled frame time

    // Sends the colour at this progress, clamped to [0, 1]; listeners' exceptions pass on.
    void Apply(float progress);
    bool HasTargetEvent() { return m_Target != nullptr; }
    // Makes the target event first when there is none.
    void AddTargetListener(Events::EventListener<Color>* callback);

    Color get_startColor() { return m_StartColor; }
    void set_startColor(Color value) { m_StartColor = value; }
    Color get_targetColor() { return m_TargetColor; }
    void set_targetColor(Color value) { m_TargetColor = value; }
    UiColorTweenChannels get_tweenMode() { return m_TweenMode; }
    void set_tweenMode(UiColorTweenChannels value) { m_TweenMode = value; }
    float get_duration() { return m_Duration; }
    void set_duration(float value) { m_Duration = value; }
    bool get_unscaledTime() { return m_IgnoreTimeScale; }
    void set_unscaledTime(bool value) { m_IgnoreTimeScale = value; }
};
}
