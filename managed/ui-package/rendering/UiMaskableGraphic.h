#pragma once
// A graphic that stencil masks and rect masks act on: under active masks it renders with a
// stencil-testing copy of its material, it registers with the nearest rect mask that clips it,
// and it is told to recompute its stencil level when a mask above changes. Main thread only.
#include "managed/engine-api/events/VorelEvent.h"
#include "managed/ui-package/rendering/UiGraphic.h"

namespace VorelEngine::UI
{
struct RectMask2D;

// Raised with the new cull state (true: culled) whenever it changes.
struct UiCullStateEvent : Events::VorelEvent<bool>
{
};

struct UiMaskableGraphic : UiGraphic
{
    bool m_RecalcStencil;                       // the stencil level must be recomputed first
    Material* m_StencilMaterial;                // one cache reference held; may be null
    RectMask2D* m_ClipParent;                   // the rect mask this graphic is registered with
    bool m_TakesMasking;                        // may be masked and clipped at all
    UiCullStateEvent* m_CullStateEvent;         // stored
    int32_t m_StencilLevel;                     // active masks above, as last computed
    OrvaneArrayOf<Vector3>* m_CornerScratch;    // four corners, made once

    void ctor();

    UiCullStateEvent* GetCullStateEvent() { return m_CullStateEvent; }
    void SetCullStateEvent(UiCullStateEvent* value) { m_CullStateEvent = value; }
    bool TakesMasking() { return m_TakesMasking; }
    void SetTakesMasking(bool value);

    // IUiMaterialModifier: the stencil-testing variant under active masks, else the base.
    Material* ModifyRenderMaterial(Material* baseMaterial);
    // IUiClippable.
    GameObject* get_ClippableObject() { return get_gameObject(); }
    RectTransform* get_ClippableRect() { return GetOwnRect(); }
    void RefreshClipping() { RebindClipParent(); }
    // Culled when not valid or when the clip rectangle misses the graphic's rectangle.
    void ApplyCull(Rect clipRect, bool valid);
    void ApplyClipRect(Rect clipRect, bool valid);
    // IUiMaskable: the stencil level is recomputed at the next material rebuild.
    void RefreshMasking();

    // The graphic's rectangle in the local space of its root canvas.
    Rect RectInRootCanvas();

    // Engine messages.
    void OnEnable();
    void OnDisable();
    void OnTransformParentChanged();
    void OnCanvasHierarchyChanged();

private:
    void ChangeCullState(bool culled);
    void RebindClipParent();
    void RestencilIfActive();
};
}
