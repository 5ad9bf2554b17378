#include "managed/ui-package/core/UiBehaviourBase.h"

#include "managed/ui-package/UiModule.h"

using VorelEngine::UI::UiBehaviourBase;

ORVANE_CLASS(UiBehaviourBase, "VorelEngine.UI", "UiBehaviourBase", kUiModule, VorelEngine::MonoBehaviour)
{
    builder.Abstract();
    ORVANE_METHOD(".ctor", &UiBehaviourBase::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Awake", &UiBehaviourBase::BaseAwake, kOrvaneInstance, UiBehaviourBase::kSlotAwake);
    ORVANE_METHOD("OnEnable", &UiBehaviourBase::BaseOnEnable, kOrvaneInstance, UiBehaviourBase::kSlotOnEnable);
    ORVANE_METHOD("Start", &UiBehaviourBase::BaseStart, kOrvaneInstance, UiBehaviourBase::kSlotStart);
    ORVANE_METHOD("OnDisable", &UiBehaviourBase::BaseOnDisable, kOrvaneInstance, UiBehaviourBase::kSlotOnDisable);
    ORVANE_METHOD("OnDestroy", &UiBehaviourBase::BaseOnDestroy, kOrvaneInstance, UiBehaviourBase::kSlotOnDestroy);
    ORVANE_METHOD("IsLive", &UiBehaviourBase::BaseIsLive, kOrvaneInstance, UiBehaviourBase::kSlotIsLive);
    ORVANE_METHOD("OnRectTransformDimensionsChange", &UiBehaviourBase::BaseOnRectTransformDimensionsChange, kOrvaneInstance,
        UiBehaviourBase::kSlotOnRectTransformDimensionsChange);
    ORVANE_METHOD("OnBeforeTransformParentChanged", &UiBehaviourBase::BaseOnBeforeTransformParentChanged, kOrvaneInstance,
        UiBehaviourBase::kSlotOnBeforeTransformParentChanged);
    ORVANE_METHOD("OnTransformParentChanged", &UiBehaviourBase::BaseOnTransformParentChanged, kOrvaneInstance,
        UiBehaviourBase::kSlotOnTransformParentChanged);
    ORVANE_METHOD("OnDidApplyAnimationProperties", &UiBehaviourBase::BaseOnDidApplyAnimationProperties, kOrvaneInstance,
        UiBehaviourBase::kSlotOnDidApplyAnimationProperties);
    ORVANE_METHOD("OnCanvasGroupChanged", &UiBehaviourBase::BaseOnCanvasGroupChanged, kOrvaneInstance, UiBehaviourBase::kSlotOnCanvasGroupChanged);
    ORVANE_METHOD("OnCanvasHierarchyChanged", &UiBehaviourBase::BaseOnCanvasHierarchyChanged, kOrvaneInstance,
        UiBehaviourBase::kSlotOnCanvasHierarchyChanged);
    ORVANE_METHOD("IsGone", &UiBehaviourBase::BaseIsGone, kOrvaneInstance, UiBehaviourBase::kSlotIsGone);
}
