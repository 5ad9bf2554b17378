#pragma once
// The base of every drawable UI component: a tint, an optional material, whether raycasts see
// it, and the cached rectangle, canvas renderer and canvas. Changes mark layout, geometry or
// material stale and queue the graphic in the rebuild registry; its before-render stage fills
// the shared vertex helper (subclasses override OnPopulateMesh), lets the mesh modifiers on the
// object rewrite it, and uploads geometry, material and texture to the canvas renderer. Colour
// fades change only the renderer colour. Main thread only.
#include "Platform/ManagedRuntime/ClassLibrary/Action.h"
#include "managed/engine-api/color/Color.h"
#include "managed/engine-api/events/TweenDriver.h"
#include "managed/engine-api/math/Rect.h"
#include "managed/ui-package/core/UiBehaviourBase.h"
#include "managed/ui-package/rendering/IUiRebuildTarget.h"
#include "managed/ui-package/rendering/tweens/ColorTween.h"

namespace VorelEngine
{
struct Camera;
struct Canvas;
struct CanvasRenderer;
struct Material;
struct Mesh;
struct RectTransform;
struct Texture;
}

namespace VorelEngine::UI
{
struct VertexHelper;

struct UiGraphic : UiBehaviourBase
{
    enum : int32_t
    {
        kSlotGetTint = UiBehaviourBase::kVirtualSlotCount,
        kSlotGetHitTestable,
        kSlotMarkAllStale,
        kSlotMarkLayoutStale,
        kSlotMarkGeometryStale,
        kSlotMarkMaterialStale,
        kSlotGetDefaultMaterial,
        kSlotGetMaterial,
        kSlotSetMaterial,
        kSlotGetRenderMaterial,
        kSlotGetMainTexture,
        kSlotHandleCullChange,
        kSlotPushMaterial,
        kSlotPushGeometry,
        kSlotOnPopulateMeshMesh,
        kSlotOnPopulateMesh,
        kSlotPassesRaycastFilters,
        kSlotFadeTintTo,
        kSlotSizeToContent,
        kSlotFillVertexListOld,
        kVirtualSlotCount
    };
    using TintFader = Events::TweenDriver<ColorTween>;

    Material* m_AssignedMaterial;   // stored; chosen by the user, may be null
    Color m_Tint;                   // stored; vertex colour of the geometry
    bool m_HitTestable;             // stored; raycasts see the graphic
    RectTransform* m_OwnRect;       // cached on first use
    CanvasRenderer* m_UiRenderer;   // cached on first use
    Canvas* m_OwnerCanvas;          // cached; null or destroyed means look again
    bool m_GeometryStale;
    bool m_MaterialStale;
    System::Action* m_LayoutStaleHandlers;      // may be null
    System::Action* m_GeometryStaleHandlers;    // may be null
    System::Action* m_MaterialStaleHandlers;    // may be null
    TintFader* m_TintFader;         // runs colour fades on this component's coroutines
    bool m_OldMeshPath;             // build through the mesh forms of the populate and modify calls

    static Material* s_SharedDefaultMaterial;   // null until first asked for
    static Texture* s_BlankTexture;             // the engine's white texture; fetched on enable
    static Mesh* s_ScratchMesh;                 // shared by every graphic for uploads
    static VertexHelper* s_ScratchVertices;     // shared by every graphic; made with the class

    void ctor();
    static void cctor();

    // Virtual entries: they run the most derived override.
    Color GetTint() { return OrvaneCallVirtual<Color>(this, kSlotGetTint); }
    bool GetHitTestable() { return OrvaneCallVirtual<bool>(this, kSlotGetHitTestable); }
    void MarkAllStale() { OrvaneCallVirtual<void>(this, kSlotMarkAllStale); }
    void MarkLayoutStale() { OrvaneCallVirtual<void>(this, kSlotMarkLayoutStale); }
    void MarkGeometryStale() { OrvaneCallVirtual<void>(this, kSlotMarkGeometryStale); }
    void MarkMaterialStale() { OrvaneCallVirtual<void>(this, kSlotMarkMaterialStale); }
    Material* GetDefaultMaterial() { return OrvaneCallVirtual<Material*>(this, kSlotGetDefaultMaterial); }
    Material* GetMaterial() { return OrvaneCallVirtual<Material*>(this, kSlotGetMaterial); }
    void SetMaterial(Material* material) { OrvaneCallVirtual<void>(this, kSlotSetMaterial, material); }
    Material* GetRenderMaterial() { return OrvaneCallVirtual<Material*>(this, kSlotGetRenderMaterial); }
    Texture* GetMainTexture() { return OrvaneCallVirtual<Texture*>(this, kSlotGetMainTexture); }
    void HandleCullChange() { OrvaneCallVirtual<void>(this, kSlotHandleCullChange); }
    void PushMaterial() { OrvaneCallVirtual<void>(this, kSlotPushMaterial); }
    void PushGeometry() { OrvaneCallVirtual<void>(this, kSlotPushGeometry); }
    void OnPopulateMesh(Mesh* mesh) { OrvaneCallVirtual<void>(this, kSlotOnPopulateMeshMesh, mesh); }
    void OnPopulateMesh(VertexHelper* vertices) { OrvaneCallVirtual<void>(this, kSlotOnPopulateMesh, vertices); }
    bool PassesRaycastFilters(Vector2 screenPoint, Camera* eventCamera)
    {
        return OrvaneCallVirtual<bool>(this, kSlotPassesRaycastFilters, screenPoint, eventCamera);
    }
    void FadeTintTo(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRgb)
    {
        OrvaneCallVirtual<void>(this, kSlotFadeTintTo, target, duration, ignoreTimeScale, useAlpha, useRgb);
    }
    void SizeToContent() { OrvaneCallVirtual<void>(this, kSlotSizeToContent); }

    // The bodies of the virtual operations, for overrides to call.
    Color BaseGetTint() { return m_Tint; }
    bool BaseGetHitTestable() { return m_HitTestable; }
    void BaseMarkAllStale();
    void BaseMarkLayoutStale();
    void BaseMarkGeometryStale();
    void BaseMarkMaterialStale();
    Material* BaseGetDefaultMaterial() { return SharedDefaultMaterial(); }
    Material* BaseGetMaterial();
    void BaseSetMaterial(Material* material);
    // The material, then every material modifier on the object in component order.
    Material* BaseGetRenderMaterial();
    Texture* BaseGetMainTexture() { return s_BlankTexture; }
    // The main texture of the graphic's material when it has one, else the blank texture.
    Texture* MaterialTextureOrBlank();
    void BaseHandleCullChange();
    void BasePushMaterial();
    void BasePushGeometry();
    // Obsolete: fills the vertex helper, then copies it into the mesh.
    void BaseOnPopulateMeshMesh(Mesh* mesh);
    // The default quad over the pixel-snapped rectangle, in the tint.
    void BaseOnPopulateMesh(VertexHelper* vertices);
    // Every hit filter from the graphic up to the first canvas that overrides sorting; canvas
    // groups only up to the first that ignores its parent groups.
    bool BasePassesRaycastFilters(Vector2 screenPoint, Camera* eventCamera);
    // With neither channel group asked for, or without a canvas renderer, nothing happens; a
    // target equal to the renderer's colour only stops the running fade.
    void BaseFadeTintTo(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRgb);
    void BaseSizeToContent() {}
    void BaseFillVertexListOld(OrvaneObject*) {}

    void SetTint(Color value);
    void SetHitTestable(bool value) { m_HitTestable = value; }
    bool GetOldMeshPath() { return m_OldMeshPath; }
    void SetOldMeshPath(bool value) { m_OldMeshPath = value; }
    // The canvas renderer's depth; -1 when it is not drawn.
    int32_t GetDepth();
    RectTransform* GetOwnRect();
    CanvasRenderer* GetUiRenderer();
    Canvas* GetCanvas();
    static Material* SharedDefaultMaterial();
    static Mesh* ScratchMesh();
    static VertexHelper* ScratchVertices();

    void AddLayoutStaleHandler(System::Action* action);
    void RemoveLayoutStaleHandler(System::Action* action);
    void AddGeometryStaleHandler(System::Action* action);
    void RemoveGeometryStaleHandler(System::Action* action);
    void AddMaterialStaleHandler(System::Action* action);
    void RemoveMaterialStaleHandler(System::Action* action);

    Rect GetPixelSnappedRect();
    Vector2 SnapPointToPixels(Vector2 point);

    void FadeTintTo(Color target, float duration, bool ignoreTimeScale, bool useAlpha) { FadeTintTo(target, duration, ignoreTimeScale, useAlpha, true); }
    void FadeAlphaTo(float alpha, float duration, bool ignoreTimeScale);
    static Color AlphaOnlyColour(float alpha) { return Color { 0.0f, 0.0f, 0.0f, alpha }; }

    // IUiRebuildTarget.
    void RunStage(UiRebuildStage stage);
    Transform* get_RebuildTransform() { return get_transform(); }
    void OnLayoutRebuilt() {}
    void OnGraphicRebuilt() {}

    // Engine messages.
    void OnEnable();
    void OnDisable();
    void OnRectTransformDimensionsChange();
    void OnBeforeTransformParentChanged();
    void OnTransformParentChanged();
    void OnCanvasHierarchyChanged();
    void OnDidApplyAnimationProperties() { MarkAllStale(); }

private:
    void FindCanvas();
    void BuildGeometry();
    void BuildGeometryOldPath();
    static void SetRendererColour(UiGraphic* self, Color colour);
};
}
