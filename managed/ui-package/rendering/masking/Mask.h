#pragma once
// Restricts drawing below it to the shape of its own graphic through the stencil buffer: its
// graphic writes one stencil bit per nesting level, the graphics below test the bits, and a pop
// material drawn after the children clears the bit again. Eight levels at most.
#include "managed/engine-api/math/Vector2.h"
#include "managed/ui-package/core/UiBehaviourBase.h"

namespace VorelEngine
{
struct Camera;
struct Material;
struct RectTransform;
}

namespace VorelEngine::UI
{
struct UiGraphic;

struct Mask : UiBehaviourBase
{
    enum : int32_t
    {
        kSlotIsMasking = UiBehaviourBase::kVirtualSlotCount,
        kVirtualSlotCount
    };
    // Stencil levels 0 to 7 are supported.
    static constexpr int32_t kMaxDepth = 8;

    RectTransform* m_OwnRect;       // cached on first use
    bool m_DrawMaskGraphic;         // stored; false writes the stencil without colour
    UiGraphic* m_OwnGraphic;        // cached on first use
    Material* m_WriteMaterial;      // one cache reference; may be null
    Material* m_ClearMaterial;      // one cache reference; may be null

    void ctor();

    RectTransform* OwnRect();
    UiGraphic* OwnGraphic();
    bool DrawsMaskGraphic() { return m_DrawMaskGraphic; }
    void SetDrawsMaskGraphic(bool value);
    // Live and with a graphic.
    bool IsMasking() { return OrvaneCallVirtual<bool>(this, kSlotIsMasking); }
    bool BaseIsMasking();

    // ICanvasHitFilter: inside its rectangle, or anywhere while inactive.
    bool AcceptsHit(Vector2 screenPoint, Camera* eventCamera);
    // IUiMaterialModifier: the stencil-writing variant of the graphic's material.
    Material* ModifyRenderMaterial(Material* baseMaterial);

    void OnEnable();
    void OnDisable();
};
}
