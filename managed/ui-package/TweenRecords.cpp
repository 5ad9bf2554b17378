#include "managed/ui-package/TweenRecords.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/events/TweenDriver.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/ui-package/UiModule.h"

namespace VorelEngine::UI::CoroutineTween
{
void ColorTween::ApplyProgress(float progress)
{
    if (m_Target == nullptr)
        return;
    Color value = Color::Lerp(m_StartColor, m_TargetColor, Mathf::Clamp01(progress));
    if (m_TweenMode == ColorTweenMode_RGB)
        value.a = m_StartColor.a;
    else if (m_TweenMode == ColorTweenMode_Alpha)
    {
        value.r = m_StartColor.r;
        value.g = m_StartColor.g;
        value.b = m_StartColor.b;
    }
    m_Target->Invoke(value);
}

void FloatTween::ApplyProgress(float progress)
{
    if (m_Target == nullptr)
        return;
    m_Target->Invoke(Mathf::Lerp(m_StartValue, m_TargetValue, progress));
}
}

using namespace VorelEngine::UI::CoroutineTween;

ORVANE_CLASS(ColorTweenMode, "VorelEngine.UI.CoroutineTween", "ColorTweenMode", kUiModule, System::Enum) {}

ORVANE_CLASS(ColorTween, "VorelEngine.UI.CoroutineTween", "ColorTween", kUiModule, System::ValueType)
{
    ORVANE_FIELD(m_Target, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_StartColor, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_TargetColor, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_TweenMode, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Duration, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_IgnoreTimeScale, kOrvaneFieldPrivate);
    ORVANE_METHOD("ApplyProgress", &ColorTween::ApplyProgress, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HasTarget", &ColorTween::HasTarget, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_duration", &ColorTween::get_duration, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_unscaledTime", &ColorTween::get_unscaledTime, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(FloatTween, "VorelEngine.UI.CoroutineTween", "FloatTween", kUiModule, System::ValueType)
{
    ORVANE_FIELD(m_Target, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_StartValue, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_TargetValue, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Duration, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_IgnoreTimeScale, kOrvaneFieldPrivate);
    ORVANE_METHOD("ApplyProgress", &FloatTween::ApplyProgress, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HasTarget", &FloatTween::HasTarget, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_duration", &FloatTween::get_duration, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_unscaledTime", &FloatTween::get_unscaledTime, kOrvaneInstance, kOrvaneNotVirtual);
}

// The tween driver over each record.
using VorelEngine::Events::TweenDriver;
using ColorTweenDriver = TweenDriver<ColorTween>;
using FloatTweenDriver = TweenDriver<FloatTween>;
using ColorTweenRoutine = ColorTweenDriver::TweenRoutineState;
using FloatTweenRoutine = FloatTweenDriver::TweenRoutineState;

ORVANE_CLASS(ColorTweenDriver, "VorelEngine.Events", "TweenDriver`1", kCoreModule, System::Object)
{
    ORVANE_INFLATED_FROM(TweenDriver<OrvaneGenericParameter<0>>, ColorTween);
    VorelEngine::Events::DescribeTweenDriver<ColorTween>(builder);
}
ORVANE_CLASS(ColorTweenRoutine, "", "TweenRoutineState", kCoreModule, System::Object) { VorelEngine::Events::DescribeTweenRoutine<ColorTween>(builder); }
ORVANE_CLASS(FloatTweenDriver, "VorelEngine.Events", "TweenDriver`1", kCoreModule, System::Object)
{
    ORVANE_INFLATED_FROM(TweenDriver<OrvaneGenericParameter<0>>, FloatTween);
    VorelEngine::Events::DescribeTweenDriver<FloatTween>(builder);
}
ORVANE_CLASS(FloatTweenRoutine, "", "TweenRoutineState", kCoreModule, System::Object) { VorelEngine::Events::DescribeTweenRoutine<FloatTween>(builder); }
