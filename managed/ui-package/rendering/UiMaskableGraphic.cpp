#include "managed/ui-package/rendering/UiMaskableGraphic.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/CustomAttributes.h"
#include "managed/engine-api/EngineRecordWrappers.h"
#include "managed/engine-api/core/attributes/ScriptAttributes.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/graphics/Material.h"
#include "managed/engine-api/math/Matrix4x4.h"
#include "managed/engine-api/ui/Canvas.h"
#include "managed/engine-api/ui/CanvasRenderer.h"
#include "managed/engine-api/ui/UISystemProfilerApi.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"
#include "managed/ui-package/rendering/masking/IUiClippable.h"
#include "managed/ui-package/rendering/masking/IUiMaskable.h"
#include "managed/ui-package/rendering/IUiMaterialModifier.h"
#include "managed/ui-package/rendering/masking/Mask.h"
#include "managed/ui-package/rendering/masking/RectMask2D.h"
#include "managed/ui-package/rendering/masking/UiMaskUtility.h"
#include "managed/ui-package/rendering/masking/UiStencilMaterialCache.h"

namespace
{
using VorelEngine::Object;
}

namespace VorelEngine::UI
{
void UiMaskableGraphic::ctor()
{
    m_RecalcStencil = true;
    m_TakesMasking = true;
    UiCullStateEvent* cullEvent = OrvaneNew<UiCullStateEvent>();
    cullEvent->ctor();
    m_CullStateEvent = cullEvent;
    m_CornerScratch = OrvaneNewArrayOf<Vector3>(4);
    UiGraphic::ctor();
}

void UiMaskableGraphic::SetTakesMasking(bool value)
{
    if (m_TakesMasking == value)
        return;
    m_TakesMasking = value;
    m_RecalcStencil = true;
    MarkMaterialStale();
}

Material* UiMaskableGraphic::ModifyRenderMaterial(Material* baseMaterial)
{
    if (m_RecalcStencil)
    {
        Transform* own = get_transform();
        m_StencilLevel = m_TakesMasking ? UiMaskUtility::CountMaskDepth(own, UiMaskUtility::FindSortingRootTransform(own)) : 0;
        m_RecalcStencil = false;
    }
    Mask* ownMask = GetComponent<Mask>();
    if (m_StencilLevel < 1 || (Object::op_Inequality(ownMask, nullptr) && ownMask->IsLive()))
        return baseMaterial;
    const int32_t bits = (1 << m_StencilLevel) - 1;
    Material* acquired = UiStencilMaterialCache::Acquire(baseMaterial, bits, StencilKeep, CompareEqual, WriteAllChannels, bits, 0);
    UiStencilMaterialCache::Release(m_StencilMaterial);
    m_StencilMaterial = acquired;
    return m_StencilMaterial;
}

Rect UiMaskableGraphic::RectInRootCanvas()
{
    GetOwnRect()->GetWorldCorners(m_CornerScratch);
    Vector3* corners = m_CornerScratch->Elements();
    if (Canvas* canvas = GetCanvas(); Object::op_Implicit(canvas))
    {
        const Matrix4x4 toRoot = canvas->get_rootCanvas()->get_transform()->get_worldToLocalMatrix();
        for (int32_t i = 0; i < 4; ++i)
            corners[i] = toRoot.MultiplyPoint3x4(corners[i]);
    }
    return Rect { corners[0].x, corners[0].y, corners[2].x - corners[0].x, corners[2].y - corners[0].y };
}

void UiMaskableGraphic::ApplyCull(Rect clipRect, bool valid)
{
    ChangeCullState(!valid || !clipRect.Overlaps(RectInRootCanvas(), true));
}

void UiMaskableGraphic::ApplyClipRect(Rect clipRect, bool valid)
{
    if (valid)
        GetUiRenderer()->EnableRectClipping(clipRect);
    else
        GetUiRenderer()->DisableRectClipping();
}

void UiMaskableGraphic::RefreshMasking()
{
    m_RecalcStencil = true;
    MarkMaterialStale();
}

void UiMaskableGraphic::ChangeCullState(bool culled)
{
    CanvasRenderer* renderer = GetUiRenderer();
    if (renderer->get_cull() == culled)
        return;
    renderer->set_cull(culled);
    UISystemProfilerApi::AddMarker(OrvaneNewString("UiMaskableGraphic.CullingChanged"), this);
    m_CullStateEvent->Invoke(culled);
    HandleCullChange();
}

void UiMaskableGraphic::RebindClipParent()
{
    RectMask2D* next = m_TakesMasking && IsLive() ? UiMaskUtility::FindClippingRectMask(reinterpret_cast<IUiClippable*>(this)) : nullptr;
    if (m_ClipParent != nullptr && (next != m_ClipParent || !next->IsLive()))
    {
        m_ClipParent->UnregisterClippable(reinterpret_cast<IUiClippable*>(this));
        ChangeCullState(false);
    }
    if (next != nullptr && next->IsLive())
        next->RegisterClippable(reinterpret_cast<IUiClippable*>(this));
    m_ClipParent = next;
}

void UiMaskableGraphic::RestencilIfActive()
{
    if (!get_isActiveAndEnabled())
        return;
    m_RecalcStencil = true;
    RebindClipParent();
    MarkMaterialStale();
}

void UiMaskableGraphic::OnEnable()
{
    UiGraphic::OnEnable();
    m_RecalcStencil = true;
    RebindClipParent();
    MarkMaterialStale();
    if (Object::op_Inequality(GetComponent<Mask>(), nullptr))
        UiMaskUtility::BroadcastMaskingChange(this);
}

void UiMaskableGraphic::OnDisable()
{
    UiGraphic::OnDisable();
    m_RecalcStencil = true;
    MarkMaterialStale();
    RebindClipParent();
    UiStencilMaterialCache::Release(m_StencilMaterial);
    m_StencilMaterial = nullptr;
    if (Object::op_Inequality(GetComponent<Mask>(), nullptr))
        UiMaskUtility::BroadcastMaskingChange(this);
}

void UiMaskableGraphic::OnTransformParentChanged()
{
    UiGraphic::OnTransformParentChanged();
    RestencilIfActive();
}

void UiMaskableGraphic::OnCanvasHierarchyChanged()
{
    UiGraphic::OnCanvasHierarchyChanged();
    RestencilIfActive();
}
}

using VorelEngine::UI::UiBehaviourBase;
using VorelEngine::UI::UiCullStateEvent;
using VorelEngine::UI::UiMaskableGraphic;

ORVANE_CLASS(UiCullStateEvent, "VorelEngine.UI", "UiCullStateEvent", kUiModule, VorelEngine::Events::VorelEvent<bool>)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
}

ORVANE_CLASS(UiMaskableGraphic, "VorelEngine.UI", "UiMaskableGraphic", kUiModule, VorelEngine::UI::UiGraphic)
{
    builder.Abstract();
    ORVANE_INTERFACE(VorelEngine::UI::IUiMaterialModifier);
    ORVANE_INTERFACE(VorelEngine::UI::IUiClippable);
    ORVANE_INTERFACE(VorelEngine::UI::IUiMaskable);
    ORVANE_FIELD(m_RecalcStencil, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_StencilMaterial, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_ClipParent, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_TakesMasking, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_CullStateEvent, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<UiMaskableGraphic>(), "UiMaskableGraphic");
    ORVANE_FIELD(m_StencilLevel, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_CornerScratch, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_METHOD(".ctor", &UiMaskableGraphic::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ModifyRenderMaterial", &UiMaskableGraphic::ModifyRenderMaterial, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_ClippableObject", &UiMaskableGraphic::get_ClippableObject, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("RefreshClipping", &UiMaskableGraphic::RefreshClipping, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_ClippableRect", &UiMaskableGraphic::get_ClippableRect, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ApplyCull", &UiMaskableGraphic::ApplyCull, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ApplyClipRect", &UiMaskableGraphic::ApplyClipRect, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("RefreshMasking", &UiMaskableGraphic::RefreshMasking, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnEnable", &UiMaskableGraphic::OnEnable, kOrvaneInstance, UiBehaviourBase::kSlotOnEnable);
    ORVANE_METHOD("OnDisable", &UiMaskableGraphic::OnDisable, kOrvaneInstance, UiBehaviourBase::kSlotOnDisable);
    ORVANE_METHOD("OnTransformParentChanged", &UiMaskableGraphic::OnTransformParentChanged, kOrvaneInstance, UiBehaviourBase::kSlotOnTransformParentChanged);
    ORVANE_METHOD("OnCanvasHierarchyChanged", &UiMaskableGraphic::OnCanvasHierarchyChanged, kOrvaneInstance, UiBehaviourBase::kSlotOnCanvasHierarchyChanged);
}
