/*
 * Turns changes of tint, size, parent and material into a mesh and a material on the object's
 * canvas renderer. A change sets a stale flag and queues the graphic with UiRebuildRegistry;
 * RunStage later rebuilds only what is flagged. Geometry passes through the mesh modifiers and the
 * material through the material modifiers found on the object. The scratch vertices and scratch
 * mesh are shared by all graphics, so each build must replace their contents and hand the result
 * over before another begins. Enabling, disabling and reparenting move the graphic's entry in
 * UiGraphicRegistry along with its canvas.
 */
#include "managed/ui-package/rendering/UiGraphic.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/CustomAttributes.h"
#include "managed/engine-api/EngineRecordWrappers.h"
#include "managed/engine-api/core/attributes/ScriptAttributes.h"
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"
#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "managed/engine-api/color/Color32.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/events/InstancePool.h"
#include "managed/engine-api/graphics/Camera.h"
#include "managed/engine-api/graphics/Material.h"
#include "managed/engine-api/graphics/Mesh.h"
#include "managed/engine-api/textures/Texture2D.h"
#include "managed/engine-api/ui/Canvas.h"
#include "managed/engine-api/ui/CanvasGroup.h"
#include "managed/engine-api/ui/CanvasRenderer.h"
#include "managed/engine-api/ui/ICanvasHitFilter.h"
#include "managed/engine-api/ui/RectTransformUtility.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"
#include "managed/ui-package/layout/UiLayoutRebuilder.h"
#include "managed/ui-package/rendering/effects/IMeshModifier.h"
#include "managed/ui-package/rendering/IUiMaterialModifier.h"
#include "managed/ui-package/rendering/UiGraphicRegistry.h"
#include "managed/ui-package/rendering/UiRebuildRegistry.h"
#include "managed/ui-package/rendering/UiSetPropertyHelper.h"
#include "managed/ui-package/rendering/VertexHelper.h"

namespace
{
using VorelEngine::Object;
using ComponentList = System::Collections::Generic::List<OrvaneObject*>;
using ComponentPool = VorelEngine::Events::ListPool<OrvaneObject*>;

// Hidden, not saved, not editable, not unloaded as unused.
constexpr int32_t kScratchHideFlags = 61;
constexpr const char* kScratchMeshName = "Shared UI Mesh";

// Uses the engine's equality operator instead of a pointer test; the cached references below rely
// on it to decide when to look something up again.
bool IsNull(Object* object) { return Object::op_Equality(object, nullptr); }

// The components of the object that are of the type (or implement it), in component order, in a
// pooled list the caller gives back.
ComponentList* ComponentsOf(VorelEngine::Component* owner, System::Type* type)
{
    ComponentList* list = ComponentPool::Get();
    owner->GetComponents(type, list);
    return list;
}

// Runs the handlers of one stale kind, if any.
void Notify(System::Action* handlers)
{
    if (handlers != nullptr)
        handlers->Invoke();
}

// Delegates are immutable, so combining or removing yields another delegate that has to be written
// back. A field without handlers is null, which is the case Notify tests for.
void Combine(System::Action*& field, System::Action* action)
{
    field = static_cast<System::Action*>(OrvaneDelegateCombine(field, action));
}

void Remove(System::Action*& field, System::Action* action)
{
    field = static_cast<System::Action*>(OrvaneDelegateRemove(field, action));
}
}

namespace VorelEngine::UI
{
Material* UiGraphic::s_SharedDefaultMaterial = nullptr;
Texture* UiGraphic::s_BlankTexture = nullptr;
Mesh* UiGraphic::s_ScratchMesh = nullptr;
VertexHelper* UiGraphic::s_ScratchVertices = nullptr;

// Resets two of the statics, so a value stored before this ran would be lost; the accessors below
// and OnEnable therefore ensure the class is initialised first. The scratch vertices are made
// here, the scratch mesh on first use.
void UiGraphic::cctor()
{
    s_SharedDefaultMaterial = nullptr;
    s_BlankTexture = nullptr;
    VertexHelper* vertices = OrvaneNew<VertexHelper>();
    vertices->ctor();
    s_ScratchVertices = vertices;
}

// The tint and the hit test flag are set before the base constructor, as managed field
// initialisers are. The old mesh path starts switched on, so BasePushGeometry takes
// BuildGeometryOldPath until something clears the flag.
void UiGraphic::ctor()
{
    m_Tint = Color::get_white();
    m_HitTestable = true;
    UiBehaviourBase::ctor();
    TintFader* fader = OrvaneNew<TintFader>();
    fader->ctor();
    fader->SetHost(this);
    m_TintFader = fader;
    m_OldMeshPath = true;
}

// The tint is written into the vertex colours, so a change makes the geometry stale and leaves the
// material alone. Nothing is queued unless the helper reports a change.
void UiGraphic::SetTint(Color value)
{
    if (UiSetPropertyHelper::ChangeColour(m_Tint, value))
        MarkGeometryStale();
}

int32_t UiGraphic::GetDepth() { return GetUiRenderer()->get_absoluteDepth(); }

// Looked up on first use and again whenever the cached reference equals null. The geometry
// builders still test the result, and treat a missing rect as nothing to draw.
RectTransform* UiGraphic::GetOwnRect()
{
    if (IsNull(m_OwnRect))
        m_OwnRect = GetComponent<RectTransform>();
    return m_OwnRect;
}

CanvasRenderer* UiGraphic::GetUiRenderer()
{
    if (IsNull(m_UiRenderer))
        m_UiRenderer = GetComponent<CanvasRenderer>();
    return m_UiRenderer;
}

Canvas* UiGraphic::GetCanvas()
{
    if (IsNull(m_OwnerCanvas))
        FindCanvas();
    return m_OwnerCanvas;
}

// Takes the first canvas in the list that is active and enabled, passing over disabled ones. With
// no canvas at all the cached reference becomes null.
void UiGraphic::FindCanvas()
{
    ComponentList* canvases = ComponentPool::Get();
    get_gameObject()->GetComponentsInParent<Canvas>(false, canvases);
    if (canvases->get_Count() == 0)
        m_OwnerCanvas = nullptr;
    for (int32_t i = 0; i < canvases->get_Count(); ++i)
    {
        Canvas* canvas = static_cast<Canvas*>(canvases->get_Item(i));
        if (canvas->get_isActiveAndEnabled())
        {
            m_OwnerCanvas = canvas;
            break;
        }
    }
    ComponentPool::Release(canvases);
}

Material* UiGraphic::SharedDefaultMaterial()
{
    OrvaneEnsureClassInitialized(OrvaneClassOf<UiGraphic>());
    if (IsNull(s_SharedDefaultMaterial))
        s_SharedDefaultMaterial = Canvas::GetDefaultCanvasMaterial();
    return s_SharedDefaultMaterial;
}

VertexHelper* UiGraphic::ScratchVertices()
{
    OrvaneEnsureClassInitialized(OrvaneClassOf<UiGraphic>());
    return s_ScratchVertices;
}

// Creates the mesh on demand and again if the kept one equals null. Its contents belong to
// whichever graphic was built last.
Mesh* UiGraphic::ScratchMesh()
{
    OrvaneEnsureClassInitialized(OrvaneClassOf<UiGraphic>());
    if (IsNull(s_ScratchMesh))
    {
        Mesh* mesh = OrvaneNew<Mesh>();
        mesh->ctor();
        mesh->set_name(OrvaneNewString(kScratchMeshName));
        mesh->set_hideFlags(static_cast<HideFlags>(kScratchHideFlags));
        s_ScratchMesh = mesh;
    }
    return s_ScratchMesh;
}

// An assigned material wins; without one the virtual default is used, so a derived class can
// supply its own.
Material* UiGraphic::BaseGetMaterial()
{
    return !IsNull(m_AssignedMaterial) ? m_AssignedMaterial : GetDefaultMaterial();
}

// Falls back to the base texture getter directly and not through the virtual GetMainTexture, so an
// override of that method can call this one without recursing.
Texture* UiGraphic::MaterialTextureOrBlank()
{
    Material* material = GetMaterial();
    if (!IsNull(material))
    {
        Texture* texture = material->get_mainTexture();
        if (!IsNull(texture))
            return texture;
    }
    return BaseGetMainTexture();
}

// Compares with the assigned material, not with the one in effect. Passing null therefore returns
// to the default, and assigning the default explicitly still counts as a change.
void UiGraphic::BaseSetMaterial(Material* material)
{
    if (Object::op_Equality(m_AssignedMaterial, material))
        return;
    m_AssignedMaterial = material;
    MarkMaterialStale();
}

// Goes through the virtual methods, so a derived class that overrides one of the marks has it
// respected here as well.
void UiGraphic::BaseMarkAllStale()
{
    MarkLayoutStale();
    MarkGeometryStale();
    MarkMaterialStale();
}

void UiGraphic::BaseMarkLayoutStale()
{
    // Marks on a graphic that is not live are dropped here and in the two methods below. Nothing
    // is lost by that, because OnEnable marks everything again.
    if (!IsLive())
        return;
    UiLayoutRebuilder::MarkForRebuild(GetOwnRect());
    Notify(m_LayoutStaleHandlers);
}

void UiGraphic::BaseMarkGeometryStale()
{
    if (!IsLive())
        return;
    // The flag tells RunStage what to do and the queue entry makes it run; both are needed. The
    // handlers come last, when the graphic is already flagged and queued.
    m_GeometryStale = true;
    // The cast changes the static type alone. The interface is declared in the class registration
    // below, and its calls are dispatched by the runtime from the object, not through C++
    // inheritance.
    UiRebuildRegistry::QueueGraphicRebuild(reinterpret_cast<IUiRebuildTarget*>(this));
    Notify(m_GeometryStaleHandlers);
}

void UiGraphic::BaseMarkMaterialStale()
{
    if (!IsLive())
        return;
    m_MaterialStale = true;
    UiRebuildRegistry::QueueGraphicRebuild(reinterpret_cast<IUiRebuildTarget*>(this));
    Notify(m_MaterialStaleHandlers);
}

void UiGraphic::AddLayoutStaleHandler(System::Action* action) { Combine(m_LayoutStaleHandlers, action); }
void UiGraphic::RemoveLayoutStaleHandler(System::Action* action) { Remove(m_LayoutStaleHandlers, action); }
void UiGraphic::AddGeometryStaleHandler(System::Action* action) { Combine(m_GeometryStaleHandlers, action); }
void UiGraphic::RemoveGeometryStaleHandler(System::Action* action) { Remove(m_GeometryStaleHandlers, action); }
void UiGraphic::AddMaterialStaleHandler(System::Action* action) { Combine(m_MaterialStaleHandlers, action); }
void UiGraphic::RemoveMaterialStaleHandler(System::Action* action) { Remove(m_MaterialStaleHandlers, action); }

// Resumes work that was held back while culled. For example, a tint changed on a culled graphic
// leaves the geometry flag set after its rebuild pass; once the graphic is visible again this
// queues it anew. With neither flag set there is nothing to queue.
void UiGraphic::BaseHandleCullChange()
{
    if (!GetUiRenderer()->get_cull() && (m_GeometryStale || m_MaterialStale))
        UiRebuildRegistry::QueueGraphicRebuild(reinterpret_cast<IUiRebuildTarget*>(this));
}

// Acts in BeforeRender alone and ignores the other four stages. For a culled renderer it returns
// with both flags untouched, which BaseHandleCullChange depends on.
void UiGraphic::RunStage(UiRebuildStage stage)
{
    if (GetUiRenderer()->get_cull() || stage != BeforeRender)
        return;
    if (m_GeometryStale)
    {
        PushGeometry();
        m_GeometryStale = false;
    }
    if (m_MaterialStale)
    {
        PushMaterial();
        m_MaterialStale = false;
    }
}

// The paths differ in what the modifiers receive. The old one fills a mesh first and lets them
// edit that mesh; the other lets them edit the vertex helper and copies it to the mesh once, at
// the end.
void UiGraphic::BasePushGeometry()
{
    if (m_OldMeshPath)
        BuildGeometryOldPath();
    else
        BuildGeometry();
}

void UiGraphic::BuildGeometry()
{
    RectTransform* rect = GetOwnRect();
    // A missing rect gives a zero area, which would pass the size test, so the null test is
    // repeated below. A width or height of exactly 0 still populates.
    const Rect area = !IsNull(rect) ? rect->get_rect() : Rect::get_zero();
    // A negative size gives no vertices rather than inverted ones.
    if (!IsNull(rect) && area.m_Width >= 0.0f && area.m_Height >= 0.0f)
        OnPopulateMesh(ScratchVertices());
    else
        ScratchVertices()->ResetStreams();

    // The modifiers run even when the vertices were just emptied, so they must cope with empty
    // input. Each one sees what the previous one left in the helper.
    ComponentList* modifiers = ComponentsOf(this, System::TypeOf<IMeshModifier>());
    for (int32_t i = 0; i < modifiers->get_Count(); ++i)
        static_cast<IMeshModifier*>(modifiers->get_Item(i))->ModifyMesh(ScratchVertices());
    ComponentPool::Release(modifiers);

    // Copying and handing over stay together, because the next graphic to rebuild overwrites the
    // same mesh.
    ScratchVertices()->CopyToMesh(ScratchMesh());
    GetUiRenderer()->SetMesh(ScratchMesh());
}

// Calls the mesh overload of OnPopulateMesh, whose base version fills the mesh by way of the
// vertex overload. Clearing in the other branch is needed because the shared mesh still holds the
// geometry of an earlier build.
void UiGraphic::BuildGeometryOldPath()
{
    RectTransform* rect = GetOwnRect();
    const Rect area = !IsNull(rect) ? rect->get_rect() : Rect::get_zero();
    if (!IsNull(rect) && area.m_Width >= 0.0f && area.m_Height >= 0.0f)
        OnPopulateMesh(ScratchMesh());
    else
        ScratchMesh()->Clear();

    ComponentList* modifiers = ComponentsOf(this, System::TypeOf<IMeshModifier>());
    for (int32_t i = 0; i < modifiers->get_Count(); ++i)
        static_cast<IMeshModifier*>(modifiers->get_Item(i))->ModifyMesh(ScratchMesh());
    ComponentPool::Release(modifiers);

    GetUiRenderer()->SetMesh(ScratchMesh());
}

// Bridges the two overloads: a derived class that overrides just the vertex version is drawn
// correctly on the old path too.
void UiGraphic::BaseOnPopulateMeshMesh(Mesh* mesh)
{
    OnPopulateMesh(ScratchVertices());
    ScratchVertices()->CopyToMesh(mesh);
}

// Draws one quad over the whole rect, with the texture stretched from 0 to 1 on both axes. A rect
// at (-50, -20) of size 100 by 40 gives x from -50 to 50 and y from -20 to 20.
void UiGraphic::BaseOnPopulateMesh(VertexHelper* vertices)
{
    const Rect r = GetPixelSnappedRect();
    const float x0 = r.m_XMin;
    const float y0 = r.m_YMin;
    const float x1 = r.m_XMin + r.m_Width;
    const float y1 = r.m_YMin + r.m_Height;
    const Color32 colour = Color32::FromColor(GetTint());
    vertices->ResetStreams();
    // The corners go bottom left, top left, top right, bottom right. The triangle indices below
    // rely on this order: both triangles share the diagonal from 0 to 2 and wind the same way.
    vertices->AppendVertex(Vector3 { x0, y0, 0.0f }, colour, Vector2 { 0.0f, 0.0f });
    vertices->AppendVertex(Vector3 { x0, y1, 0.0f }, colour, Vector2 { 0.0f, 1.0f });
    vertices->AppendVertex(Vector3 { x1, y1, 0.0f }, colour, Vector2 { 1.0f, 1.0f });
    vertices->AppendVertex(Vector3 { x1, y0, 0.0f }, colour, Vector2 { 1.0f, 0.0f });
    vertices->AppendTriangle(0, 1, 2);
    vertices->AppendTriangle(2, 3, 0);
}

// Starts from the virtual GetMaterial and threads the result through the modifiers, so without any
// modifier the material comes back unchanged.
Material* UiGraphic::BaseGetRenderMaterial()
{
    Material* material = GetMaterial();
    ComponentList* modifiers = ComponentsOf(this, System::TypeOf<IUiMaterialModifier>());
    for (int32_t i = 0; i < modifiers->get_Count(); ++i)
        material = static_cast<IUiMaterialModifier*>(modifiers->get_Item(i))->ModifyRenderMaterial(material);
    ComponentPool::Release(modifiers);
    return material;
}

void UiGraphic::BasePushMaterial()
{
    if (!IsLive())
        return;
    CanvasRenderer* renderer = GetUiRenderer();
    // The count comes first so that slot 0 exists when the material is written to it.
    renderer->set_materialCount(1);
    renderer->SetMaterial(GetRenderMaterial(), 0);
    renderer->SetTexture(GetMainTexture());
}

// Walks from this object up through its parents and asks every hit filter on the way, except
// canvas groups that are being ignored. The first refusal rejects the point; reaching the end of
// the walk accepts it.
bool UiGraphic::BasePassesRaycastFilters(Vector2 screenPoint, Camera* eventCamera)
{
    if (!get_isActiveAndEnabled())
        return false;
    Transform* current = get_transform();
    ComponentList* components = ComponentPool::Get();
    // Set by a canvas group that ignores its parent groups. That group is still asked itself, but
    // later groups are skipped, while filters of other kinds on the parents still count.
    bool ignoreGroups = false;
    // Cleared by a canvas that overrides sorting. The remaining components on that canvas's object
    // are still checked; only the step to its parent is dropped.
    bool continueUp = true;
    while (current != nullptr)
    {
        current->GetComponents(System::TypeOf<Component>(), components);
        for (int32_t i = 0; i < components->get_Count(); ++i)
        {
            OrvaneObject* component = components->get_Item(i);
            if (Canvas* canvas = OrvaneAs<Canvas>(component); canvas != nullptr && canvas->get_overrideSorting())
                continueUp = false;
            if (!OrvaneIsInstance(component, OrvaneClassOf<ICanvasHitFilter>()))
                continue;
            if (CanvasGroup* group = OrvaneAs<CanvasGroup>(component))
            {
                if (ignoreGroups)
                    continue;
                ignoreGroups = group->get_ignoreParentGroups();
            }
            if (!static_cast<ICanvasHitFilter*>(component)->AcceptsHit(screenPoint, eventCamera))
            {
                // The pooled list has to go back on this early exit as well as at the end.
                ComponentPool::Release(components);
                return false;
            }
        }
        current = continueUp ? current->get_parent() : nullptr;
    }
    ComponentPool::Release(components);
    return true;
}

// Snapping applies only with a canvas that is not in world space, has a scale factor other than 0
// and asks for pixel perfection. In all other cases the rect is returned as it is.
Rect UiGraphic::GetPixelSnappedRect()
{
    Canvas* canvas = GetCanvas();
    if (!Object::op_Implicit(canvas) || canvas->get_renderMode() == RenderMode_WorldSpace || canvas->get_scaleFactor() == 0.0f
        || !canvas->get_pixelPerfect())
        return GetOwnRect()->get_rect();
    return RectTransformUtility::PixelAdjustRect(GetOwnRect(), canvas);
}

// Uses the same conditions as GetPixelSnappedRect, so points and rects of one graphic are either
// both snapped or both left alone.
Vector2 UiGraphic::SnapPointToPixels(Vector2 point)
{
    Canvas* canvas = GetCanvas();
    if (!Object::op_Implicit(canvas) || canvas->get_renderMode() == RenderMode_WorldSpace || canvas->get_scaleFactor() == 0.0f
        || !canvas->get_pixelPerfect())
        return point;
    return RectTransformUtility::PixelAdjustPoint(point, get_transform(), canvas);
}

// The tween's target, with the graphic passed as the first argument by the delegate. It sets the
// renderer's colour and leaves m_Tint alone, so a fade step needs no geometry rebuild.
void UiGraphic::SetRendererColour(UiGraphic* self, Color colour) { self->GetUiRenderer()->SetColor(colour); }

// Fades from the colour the renderer has now, not from the tint, so a fade started during another
// continues from the visible state.
void UiGraphic::BaseFadeTintTo(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRgb)
{
    CanvasRenderer* renderer = GetUiRenderer();
    if (IsNull(renderer) || (!useRgb && !useAlpha))
        return;
    const Color current = renderer->GetColor();
    if (current.Equals(target))
    {
        // Already at the target, but an earlier tween may still be running and would move the
        // colour away again.
        m_TintFader->CancelTween();
        return;
    }
    ColorTween tween {};
    tween.m_StartColor = current;
    tween.m_TargetColor = target;
    tween.m_Duration = duration;
    tween.m_IgnoreTimeScale = ignoreTimeScale;
    // With both channel flags off the method has already returned, so the last branch can only
    // mean alpha alone.
    tween.m_TweenMode = useRgb && useAlpha ? TweenAllChannels : (useRgb ? TweenRgbOnly : TweenAlphaOnly);
    tween.AddTargetListener(OrvaneNewDelegate<Events::EventListener<Color>>(this, &SetRendererColour));
    m_TintFader->PlayTween(tween);
}

// Passes alpha on and colour off, which selects the alpha-only tween; the red, green and blue of
// the helper's colour are therefore not faded to.
void UiGraphic::FadeAlphaTo(float alpha, float duration, bool ignoreTimeScale)
{
    FadeTintTo(AlphaOnlyColour(alpha), duration, ignoreTimeScale, true, false);
}

void UiGraphic::OnEnable()
{
    UiBehaviourBase::BaseOnEnable();
    // The canvas has to be known before the next line, because the registry files the graphic
    // under it.
    FindCanvas();
    UiGraphicRegistry::AddGraphic(GetCanvas(), this);
    // The static constructor clears the statics: it must have run before the blank texture is kept.
    OrvaneEnsureClassInitialized(OrvaneClassOf<UiGraphic>());
    if (IsNull(s_BlankTexture))
        s_BlankTexture = Texture2D::get_whiteTexture();
    // Comes last, so that the canvas and the blank texture are in place before the handlers run
    // and a rebuild is queued.
    MarkAllStale();
}

// Undoes OnEnable: the graphic leaves the registry, its pending rebuild is cancelled and the
// renderer is emptied so it stops showing the old mesh.
void UiGraphic::OnDisable()
{
    UiBehaviourBase::BaseOnDisable();
    UiGraphicRegistry::RemoveGraphic(GetCanvas(), this);
    UiRebuildRegistry::CancelRebuild(reinterpret_cast<IUiRebuildTarget*>(this));
    if (CanvasRenderer* renderer = GetUiRenderer(); !IsNull(renderer))
        renderer->Clear();
    // Asks the rebuilder directly, which avoids the live test and the handlers of MarkLayoutStale.
    // The layout still has to close the space this graphic occupied.
    UiLayoutRebuilder::MarkForRebuild(GetOwnRect());
}

void UiGraphic::OnRectTransformDimensionsChange()
{
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    // During a layout pass the new size usually comes from the layout itself. The mesh must follow
    // it, but marking the layout as well would ask for another layout from inside the pass.
    if (UiRebuildRegistry::IsLayoutPassRunning())
    {
        MarkGeometryStale();
        return;
    }
    MarkGeometryStale();
    MarkLayoutStale();
}

// Runs before the move, while GetCanvas can still give the canvas the graphic is registered under
// and the rebuild request still concerns the former parent.
void UiGraphic::OnBeforeTransformParentChanged()
{
    UiGraphicRegistry::RemoveGraphic(GetCanvas(), this);
    UiLayoutRebuilder::MarkForRebuild(GetOwnRect());
}

void UiGraphic::OnTransformParentChanged()
{
    // Cleared even if the graphic is not live, so a later GetCanvas searches from the new parent
    // instead of returning the former canvas.
    m_OwnerCanvas = nullptr;
    if (!IsLive())
        return;
    FindCanvas();
    UiGraphicRegistry::AddGraphic(GetCanvas(), this);
    MarkAllStale();
}

void UiGraphic::OnCanvasHierarchyChanged()
{
    // Kept because the registry entry sits under the former canvas, which the search below
    // replaces.
    Canvas* previous = m_OwnerCanvas;
    m_OwnerCanvas = nullptr;
    if (!IsLive())
        return;
    FindCanvas();
    // The same canvas as before means the registration is still right, so nothing is moved.
    if (Object::op_Equality(m_OwnerCanvas, previous))
        return;
    UiGraphicRegistry::RemoveGraphic(previous, this);
    if (IsLive())
        UiGraphicRegistry::AddGraphic(GetCanvas(), this);
}
}

using VorelEngine::UI::UiBehaviourBase;
using VorelEngine::UI::UiGraphic;

// Describes the class to the runtime: its stored and transient fields, its static constructor, and
// the slot each overridable method occupies.
ORVANE_CLASS(UiGraphic, "VorelEngine.UI", "UiGraphic", kUiModule, UiBehaviourBase)
{
    builder.Abstract();
    // This declaration is what the casts to IUiRebuildTarget above depend on.
    ORVANE_INTERFACE(VorelEngine::UI::IUiRebuildTarget);
    ORVANE_FIELD(m_AssignedMaterial, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Tint, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_HitTestable, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<UiGraphic>(), "UiGraphic");
    // From here on the instance fields are caches, flags, handlers and helpers. They are excluded
    // from serialisation, since they are found or built again at run time.
    ORVANE_FIELD(m_OwnRect, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_UiRenderer, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_OwnerCanvas, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_GeometryStale, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_MaterialStale, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_LayoutStaleHandlers, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_GeometryStaleHandlers, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_MaterialStaleHandlers, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_TintFader, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_OldMeshPath, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_STATIC_FIELD(s_SharedDefaultMaterial, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_BlankTexture, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_ScratchMesh, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_ScratchVertices, kOrvaneFieldPrivate);
    ORVANE_STATIC_CONSTRUCTOR(&UiGraphic::cctor);
    ORVANE_METHOD(".ctor", &UiGraphic::ctor, kOrvaneInstance, kOrvaneNotVirtual);

    // The Base versions fill the slots, so a derived class replaces behaviour by registering its
    // own method under the same slot number.
    ORVANE_METHOD("GetTint", &UiGraphic::BaseGetTint, kOrvaneInstance, UiGraphic::kSlotGetTint);
    ORVANE_METHOD("GetHitTestable", &UiGraphic::BaseGetHitTestable, kOrvaneInstance, UiGraphic::kSlotGetHitTestable);
    ORVANE_METHOD("MarkAllStale", &UiGraphic::BaseMarkAllStale, kOrvaneInstance, UiGraphic::kSlotMarkAllStale);
    ORVANE_METHOD("MarkLayoutStale", &UiGraphic::BaseMarkLayoutStale, kOrvaneInstance, UiGraphic::kSlotMarkLayoutStale);
    ORVANE_METHOD("MarkGeometryStale", &UiGraphic::BaseMarkGeometryStale, kOrvaneInstance, UiGraphic::kSlotMarkGeometryStale);
    ORVANE_METHOD("MarkMaterialStale", &UiGraphic::BaseMarkMaterialStale, kOrvaneInstance, UiGraphic::kSlotMarkMaterialStale);
    ORVANE_METHOD("GetDefaultMaterial", &UiGraphic::BaseGetDefaultMaterial, kOrvaneInstance, UiGraphic::kSlotGetDefaultMaterial);
    ORVANE_METHOD("GetMaterial", &UiGraphic::BaseGetMaterial, kOrvaneInstance, UiGraphic::kSlotGetMaterial);
    ORVANE_METHOD("SetMaterial", &UiGraphic::BaseSetMaterial, kOrvaneInstance, UiGraphic::kSlotSetMaterial);
    ORVANE_METHOD("GetRenderMaterial", &UiGraphic::BaseGetRenderMaterial, kOrvaneInstance, UiGraphic::kSlotGetRenderMaterial);
    ORVANE_METHOD("GetMainTexture", &UiGraphic::BaseGetMainTexture, kOrvaneInstance, UiGraphic::kSlotGetMainTexture);
    ORVANE_METHOD("HandleCullChange", &UiGraphic::BaseHandleCullChange, kOrvaneInstance, UiGraphic::kSlotHandleCullChange);
    ORVANE_METHOD("PushMaterial", &UiGraphic::BasePushMaterial, kOrvaneInstance, UiGraphic::kSlotPushMaterial);
    ORVANE_METHOD("PushGeometry", &UiGraphic::BasePushGeometry, kOrvaneInstance, UiGraphic::kSlotPushGeometry);
    // Two methods share this name and differ in their parameter; their separate slots keep an
    // override of one from replacing the other.
    ORVANE_METHOD("OnPopulateMesh", &UiGraphic::BaseOnPopulateMeshMesh, kOrvaneInstance, UiGraphic::kSlotOnPopulateMeshMesh);
    ORVANE_METHOD("OnPopulateMesh", &UiGraphic::BaseOnPopulateMesh, kOrvaneInstance, UiGraphic::kSlotOnPopulateMesh);
    ORVANE_METHOD("PassesRaycastFilters", &UiGraphic::BasePassesRaycastFilters, kOrvaneInstance, UiGraphic::kSlotPassesRaycastFilters);
    ORVANE_METHOD("FadeTintTo", &UiGraphic::BaseFadeTintTo, kOrvaneInstance, UiGraphic::kSlotFadeTintTo);
    ORVANE_METHOD("SizeToContent", &UiGraphic::BaseSizeToContent, kOrvaneInstance, UiGraphic::kSlotSizeToContent);
    ORVANE_METHOD("FillVertexListOld", &UiGraphic::BaseFillVertexListOld, kOrvaneInstance, UiGraphic::kSlotFillVertexListOld);

    ORVANE_METHOD("RunStage", &UiGraphic::RunStage, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_RebuildTransform", &UiGraphic::get_RebuildTransform, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnLayoutRebuilt", &UiGraphic::OnLayoutRebuilt, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnGraphicRebuilt", &UiGraphic::OnGraphicRebuilt, kOrvaneInstance, kOrvaneNotVirtual);

    // These take slots defined by the base class, so the runtime reaches them wherever it calls
    // the corresponding base event.
    ORVANE_METHOD("OnEnable", &UiGraphic::OnEnable, kOrvaneInstance, UiBehaviourBase::kSlotOnEnable);
    ORVANE_METHOD("OnDisable", &UiGraphic::OnDisable, kOrvaneInstance, UiBehaviourBase::kSlotOnDisable);
    ORVANE_METHOD("OnRectTransformDimensionsChange", &UiGraphic::OnRectTransformDimensionsChange, kOrvaneInstance,
        UiBehaviourBase::kSlotOnRectTransformDimensionsChange);
    ORVANE_METHOD("OnBeforeTransformParentChanged", &UiGraphic::OnBeforeTransformParentChanged, kOrvaneInstance,
        UiBehaviourBase::kSlotOnBeforeTransformParentChanged);
    ORVANE_METHOD("OnTransformParentChanged", &UiGraphic::OnTransformParentChanged, kOrvaneInstance, UiBehaviourBase::kSlotOnTransformParentChanged);
    ORVANE_METHOD("OnCanvasHierarchyChanged", &UiGraphic::OnCanvasHierarchyChanged, kOrvaneInstance, UiBehaviourBase::kSlotOnCanvasHierarchyChanged);
    ORVANE_METHOD("OnDidApplyAnimationProperties", &UiGraphic::OnDidApplyAnimationProperties, kOrvaneInstance,
        UiBehaviourBase::kSlotOnDidApplyAnimationProperties);
}
