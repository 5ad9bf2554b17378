/*
 * Interpolates a colour and hands each result to the listeners of a target event, then registers
 * the record with the managed runtime. The tween driver calls Apply with a progress; Apply blends
 * all four channels and puts the held ones back to their start values before invoking the event.
 * Listeners reach that event through AddTargetListener, which creates it on demand, so a record
 * without listeners costs no allocation.
 */
#include "managed/ui-package/rendering/tweens/ColorTween.h"

#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/events/TweenDriver.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/rendering/tweens/TweenRecordRegistration.h"

namespace VorelEngine::UI
{
void ColorTween::Apply(float progress)
{
    if (m_Target == nullptr)
        return;
    // All four channels are blended first and the mode then undoes some of them. From alpha 1 to 0
    // at progress 0.5 the blend gives 0.5, which the RGB-only mode replaces with 1. A mode value
    // outside the enum leaves the full blend.
    Color value = Color::Lerp(m_StartColor, m_TargetColor, Mathf::Clamp01(progress));
    if (m_TweenMode == TweenRgbOnly)
        value.a = m_StartColor.a;
    else if (m_TweenMode == TweenAlphaOnly)
    {
        value.r = m_StartColor.r;
        value.g = m_StartColor.g;
        value.b = m_StartColor.b;
    }
    m_Target->Invoke(value);
}

void ColorTween::AddTargetListener(Events::EventListener<Color>* callback)
{
    if (m_Target == nullptr)
    {
        // The managed allocation and the constructor are separate steps, so ctor must run before
        // the first AddListener. Later calls reuse the same event and keep its earlier listeners.
        m_Target = OrvaneNew<TargetEvent>();
        m_Target->ctor();
    }
    m_Target->AddListener(callback);
}
}

using namespace VorelEngine::UI;

ORVANE_CLASS(UiColorTweenChannels, "VorelEngine.UI", "UiColorTweenChannels", kUiModule, System::Enum) {}

ORVANE_CLASS(ColorTween, "VorelEngine.UI", "ColorTween", kUiModule, System::ValueType)
{
    ORVANE_FIELD(m_Target, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_StartColor, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_TargetColor, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_TweenMode, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Duration, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_IgnoreTimeScale, kOrvaneFieldPrivate);
    // Adds the members shared with the float record; only the colour-specific accessors are listed
    // by hand below.
    VorelEngine::UI::DescribeTweenRecordMembers<ColorTween>(builder);
    ORVANE_METHOD("get_startColor", &ColorTween::get_startColor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_startColor", &ColorTween::set_startColor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_targetColor", &ColorTween::get_targetColor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_targetColor", &ColorTween::set_targetColor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_tweenMode", &ColorTween::get_tweenMode, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_tweenMode", &ColorTween::set_tweenMode, kOrvaneInstance, kOrvaneNotVirtual);
}

// The tween driver over the record.
ORVANE_CLASS(VorelEngine::Events::TweenDriver<ColorTween>, "VorelEngine.Events", "TweenDriver`1", kCoreModule, System::Object)
{
    VorelEngine::Events::DescribeTweenDriverInstance<ColorTween>(builder);
}
ORVANE_CLASS(VorelEngine::Events::TweenDriver<ColorTween>::TweenRoutineState, "", "TweenRoutineState", kCoreModule, System::Object)
{
    VorelEngine::Events::DescribeTweenRoutine<ColorTween>(builder);
}
