/*
 * Gives a new set of trigger names its defaults and describes the class to the managed runtime,
 * with its fields, constructor and accessors. The trigger transition of Selectable reads these
 * names when it fires a look on the animator.
 */
#include "managed/ui-package/widgets/selectable/UiAnimationTriggers.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"

namespace VorelEngine::UI
{
// An animator controller must have triggers with exactly these names for an unchanged set to work.
// The idle and hover fields differ in wording from their triggers, "Normal" and "Highlighted".
void UiAnimationTriggers::ctor()
{
    m_IdleTrigger = OrvaneNewString("Normal");
    m_HoverTrigger = OrvaneNewString("Highlighted");
    m_PressTrigger = OrvaneNewString("Pressed");
    m_DisabledTrigger = OrvaneNewString("Disabled");
}
}

using VorelEngine::UI::UiAnimationTriggers;

// A reference class, unlike SpriteState: widgets given the same instance share it, and a name
// changed through one is seen by the others at their next transition.
ORVANE_CLASS(UiAnimationTriggers, "VorelEngine.UI", "UiAnimationTriggers", kUiModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(m_IdleTrigger, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_HoverTrigger, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_PressTrigger, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_DisabledTrigger, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<UiAnimationTriggers>(), "UiAnimationTriggers");
    ORVANE_METHOD(".ctor", &UiAnimationTriggers::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IdleTrigger", &UiAnimationTriggers::get_IdleTrigger, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_IdleTrigger", &UiAnimationTriggers::set_IdleTrigger, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_HoverTrigger", &UiAnimationTriggers::get_HoverTrigger, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_HoverTrigger", &UiAnimationTriggers::set_HoverTrigger, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_PressTrigger", &UiAnimationTriggers::get_PressTrigger, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_PressTrigger", &UiAnimationTriggers::set_PressTrigger, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_DisabledTrigger", &UiAnimationTriggers::get_DisabledTrigger, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_DisabledTrigger", &UiAnimationTriggers::set_DisabledTrigger, kOrvaneInstance, kOrvaneNotVirtual);
}
