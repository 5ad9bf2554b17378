/*
 * Interpolates a float and sends it to a target event, with the same shape as the colour record
 * but no channel modes. The driver supplies the progress to Apply, and AddTargetListener creates
 * the event the first time a listener is added. The lower half registers the record, and the
 * driver and routine types built over it, with the managed runtime.
 */
#include "managed/ui-package/rendering/tweens/FloatTween.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/events/TweenDriver.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/rendering/tweens/TweenRecordRegistration.h"

namespace VorelEngine::UI
{
void FloatTween::Apply(float progress)
{
    if (m_Target == nullptr)
        return;
    // Progress is passed on as it comes, since Mathf::Lerp does the clamping: from 0 to 4, a
    // progress of 2 sends 4, not 8.
    m_Target->Invoke(Mathf::Lerp(m_StartValue, m_TargetValue, progress));
}

void FloatTween::AddTargetListener(Events::EventListener<float>* callback)
{
    // Only a missing event is created. Replacing an existing one would drop the listeners already
    // added to it.
    if (m_Target == nullptr)
    {
        m_Target = OrvaneNew<TargetEvent>();
        m_Target->ctor();
    }
    m_Target->AddListener(callback);
}
}

using VorelEngine::UI::FloatTween;

ORVANE_CLASS(FloatTween, "VorelEngine.UI", "FloatTween", kUiModule, System::ValueType)
{
    ORVANE_FIELD(m_Target, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_StartValue, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_TargetValue, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Duration, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_IgnoreTimeScale, kOrvaneFieldPrivate);
    // Requires the record to have the timing accessors and target methods under the names the
    // template uses; a missing one fails to compile.
    VorelEngine::UI::DescribeTweenRecordMembers<FloatTween>(builder);
    ORVANE_METHOD("get_startValue", &FloatTween::get_startValue, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_startValue", &FloatTween::set_startValue, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_targetValue", &FloatTween::get_targetValue, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_targetValue", &FloatTween::set_targetValue, kOrvaneInstance, kOrvaneNotVirtual);
}

// The tween driver over the record.
ORVANE_CLASS(VorelEngine::Events::TweenDriver<FloatTween>, "VorelEngine.Events", "TweenDriver`1", kCoreModule, System::Object)
{
    VorelEngine::Events::DescribeTweenDriverInstance<FloatTween>(builder);
}
ORVANE_CLASS(VorelEngine::Events::TweenDriver<FloatTween>::TweenRoutineState, "", "TweenRoutineState", kCoreModule, System::Object)
{
    VorelEngine::Events::DescribeTweenRoutine<FloatTween>(builder);
}
