#pragma once
// The root of the UI package's components: an overridable hook for every engine lifecycle and
// layout message, and the two queries the package asks of any component (live, gone).
//
// The engine sends each message by name to the most derived registered method, so a subclass that
// overrides a hook declares a member of the same name, registers it under that name in the hook's
// slot, and calls the base hook (BaseOnEnable, ...) from it, as the base hooks do nothing.
// The unprefixed members here are virtual calls: they run the most derived override.
#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine::UI
{
struct UiBehaviourBase : MonoBehaviour
{
    enum : int32_t
    {
        kSlotAwake = MonoBehaviour::kVirtualSlotCount,
        kSlotOnEnable,
        kSlotStart,
        kSlotOnDisable,
        kSlotOnDestroy,
        kSlotIsLive,
        kSlotOnRectTransformDimensionsChange,
        kSlotOnBeforeTransformParentChanged,
        kSlotOnTransformParentChanged,
        kSlotOnDidApplyAnimationProperties,
        kSlotOnCanvasGroupChanged,
        kSlotOnCanvasHierarchyChanged,
        kSlotIsGone,
        kVirtualSlotCount
    };

    void ctor() {}

    void Awake() { OrvaneCallVirtual<void>(this, kSlotAwake); }
    void OnEnable() { OrvaneCallVirtual<void>(this, kSlotOnEnable); }
    void Start() { OrvaneCallVirtual<void>(this, kSlotStart); }
    void OnDisable() { OrvaneCallVirtual<void>(this, kSlotOnDisable); }
    void OnDestroy() { OrvaneCallVirtual<void>(this, kSlotOnDestroy); }
    // Enabled and active in the hierarchy.
    bool IsLive() { return OrvaneCallVirtual<bool>(this, kSlotIsLive); }
    void OnRectTransformDimensionsChange() { OrvaneCallVirtual<void>(this, kSlotOnRectTransformDimensionsChange); }
    void OnBeforeTransformParentChanged() { OrvaneCallVirtual<void>(this, kSlotOnBeforeTransformParentChanged); }
    void OnTransformParentChanged() { OrvaneCallVirtual<void>(this, kSlotOnTransformParentChanged); }
    void OnDidApplyAnimationProperties() { OrvaneCallVirtual<void>(this, kSlotOnDidApplyAnimationProperties); }
    void OnCanvasGroupChanged() { OrvaneCallVirtual<void>(this, kSlotOnCanvasGroupChanged); }
    void OnCanvasHierarchyChanged() { OrvaneCallVirtual<void>(this, kSlotOnCanvasHierarchyChanged); }
    // The native component was destroyed while this reference remained.
    bool IsGone() { return OrvaneCallVirtual<bool>(this, kSlotIsGone); }

    // The base hooks.
    void BaseAwake() {}
    void BaseOnEnable() {}
    void BaseStart() {}
    void BaseOnDisable() {}
    void BaseOnDestroy() {}
    bool BaseIsLive() { return get_isActiveAndEnabled(); }
    void BaseOnRectTransformDimensionsChange() {}
    void BaseOnBeforeTransformParentChanged() {}
    void BaseOnTransformParentChanged() {}
    void BaseOnDidApplyAnimationProperties() {}
    void BaseOnCanvasGroupChanged() {}
    void BaseOnCanvasHierarchyChanged() {}
    bool BaseIsGone() { return Object::op_Equality(this, nullptr); }
};
}
