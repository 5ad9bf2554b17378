/*
 * Turns a graphic into a stencil mask by swapping its material. When the graphic asks for its
 * render material, ModifyRenderMaterial counts the masks above, takes a writing and a clearing
 * variant from the shared stencil cache, hands the clearing one to the renderer as pop material
 * and returns the writing one. Enabling, disabling and changing the colour option mark the
 * graphic's material stale; the first two also broadcast the change, since the depth of everything
 * below shifts. Both variants are counted cache references, held until they are replaced or the
 * mask is disabled.
 */
#include "managed/ui-package/rendering/masking/Mask.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/CustomAttributes.h"
#include "managed/engine-api/EngineRecordWrappers.h"
#include "managed/engine-api/core/attributes/ScriptAttributes.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/graphics/Camera.h"
#include "managed/engine-api/graphics/Material.h"
#include "managed/engine-api/services/logging/Debug.h"
#include "managed/engine-api/ui/CanvasRenderer.h"
#include "managed/engine-api/ui/ICanvasHitFilter.h"
#include "managed/engine-api/ui/RectTransformUtility.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"
#include "managed/ui-package/rendering/IUiMaterialModifier.h"
#include "managed/ui-package/rendering/UiGraphic.h"
#include "managed/ui-package/rendering/masking/UiMaskUtility.h"
#include "managed/ui-package/rendering/masking/UiStencilMaterialCache.h"

namespace
{
using VorelEngine::Object;

constexpr const char* kTooDeep = "Stencil masks nest at most 8 deep; this mask draws without masking.";

// Acquires the new material before releasing the one it replaces, so an unchanged request keeps
// its cache entry.
void Replace(VorelEngine::Material*& held, VorelEngine::Material* acquired)
{
    VorelEngine::UI::UiStencilMaterialCache::Release(held);
    held = acquired;
}
}

namespace VorelEngine::UI
{
void Mask::ctor()
{
    m_DrawMaskGraphic = true;
    UiBehaviourBase::ctor();
}

RectTransform* Mask::OwnRect()
{
    if (m_OwnRect == nullptr)
        m_OwnRect = GetComponent<RectTransform>();
    return m_OwnRect;
}

UiGraphic* Mask::OwnGraphic()
{
    // A failed lookup leaves the field null, so the search runs again on the next call and finds a
    // graphic that was added later. Callers still have to check the result.
    if (m_OwnGraphic == nullptr)
        m_OwnGraphic = GetComponent<UiGraphic>();
    return m_OwnGraphic;
}

void Mask::SetDrawsMaskGraphic(bool value)
{
    if (m_DrawMaskGraphic == value)
        return;
    m_DrawMaskGraphic = value;
    // The colour mask is part of the cached material, so the graphic has to ask for its material
    // again before the new setting shows.
    if (UiGraphic* graphic = OwnGraphic(); Object::op_Inequality(graphic, nullptr))
        graphic->MarkMaterialStale();
}

bool Mask::BaseIsMasking() { return IsLive() && Object::op_Inequality(OwnGraphic(), nullptr); }

bool Mask::AcceptsHit(Vector2 screenPoint, Camera* eventCamera)
{
    // An inactive mask hides nothing, so it must not block hits outside its rectangle either.
    if (!get_isActiveAndEnabled())
        return true;
    return RectTransformUtility::RectangleContainsScreenPoint(OwnRect(), screenPoint, eventCamera);
}

Material* Mask::ModifyRenderMaterial(Material* baseMaterial)
{
    if (!IsMasking())
        return baseMaterial;
    Transform* own = get_transform();
    // Depth counts the masks above this one up to the sorting root: 0 for an outermost mask, 1 for
    // a mask directly inside it.
    const int32_t depth = UiMaskUtility::CountMaskDepth(own, UiMaskUtility::FindSortingRootTransform(own));
    // Each level needs its own bit of an 8-bit stencil value. Depth 7 uses 128, the last one;
    // depth 8 would need 256. Returning here leaves the renderer and the held variants as they
    // were.
    if (depth >= kMaxDepth)
    {
        Debug::LogErrorContext(OrvaneNewString(kTooDeep), get_gameObject());
        return baseMaterial;
    }
    const int32_t colourMask = m_DrawMaskGraphic ? WriteAllChannels : WriteNoChannel;
    CanvasRenderer* renderer = OwnGraphic()->GetUiRenderer();
    if (depth == 0)
    {
        // The outermost mask compares with nothing and replaces the whole value with 1, so earlier
        // stencil content under its shape does not matter. Its clearing variant sets the value
        // back to 0 without touching colour.
        Replace(m_WriteMaterial, UiStencilMaterialCache::Acquire(baseMaterial, 1, StencilReplace, CompareAlways, colourMask));
        Replace(m_ClearMaterial, UiStencilMaterialCache::Acquire(baseMaterial, 1, StencilZero, CompareAlways, WriteNoChannel));
    }
    else
    {
        // At depth 2, bit is 4, below is 3 and levels is 7. The write passes only where the lower
        // two bits already equal 3, inside both outer masks, and stores 7. The clear passes on the
        // same test and stores 3 through write mask 7, which drops this level's bit and keeps the
        // outer ones.
        const int32_t bit = 1 << depth;
        const int32_t below = bit - 1;
        const int32_t levels = bit | below;
        Replace(m_WriteMaterial, UiStencilMaterialCache::Acquire(baseMaterial, levels, StencilReplace, CompareEqual, colourMask, below, levels));
        renderer->set_hasPopInstruction(true);
        Replace(m_ClearMaterial, UiStencilMaterialCache::Acquire(baseMaterial, below, StencilReplace, CompareEqual, WriteNoChannel, below, levels));
    }
    renderer->set_popMaterialCount(1);
    renderer->SetPopMaterial(m_ClearMaterial, 0);
    return m_WriteMaterial;
}

void Mask::OnEnable()
{
    UiBehaviourBase::BaseOnEnable();
    if (UiGraphic* graphic = OwnGraphic(); Object::op_Inequality(graphic, nullptr))
    {
        // The pop instruction is what lets the clearing material run after the children; the stale
        // mark then makes the graphic call ModifyRenderMaterial, which supplies that material.
        graphic->GetUiRenderer()->set_hasPopInstruction(true);
        graphic->MarkMaterialStale();
    }
    UiMaskUtility::BroadcastMaskingChange(this);
}

void Mask::OnDisable()
{
    UiBehaviourBase::BaseOnDisable();
    if (UiGraphic* graphic = OwnGraphic(); Object::op_Inequality(graphic, nullptr))
    {
        graphic->MarkMaterialStale();
        CanvasRenderer* renderer = graphic->GetUiRenderer();
        renderer->set_hasPopInstruction(false);
        renderer->set_popMaterialCount(0);
    }
    UiStencilMaterialCache::Release(m_WriteMaterial);
    // Cleared so that the next Replace, after enabling again, does not release the same reference
    // twice.
    m_WriteMaterial = nullptr;
    UiStencilMaterialCache::Release(m_ClearMaterial);
    m_ClearMaterial = nullptr;
    UiMaskUtility::BroadcastMaskingChange(this);
}
}

using VorelEngine::UI::Mask;
using VorelEngine::UI::UiBehaviourBase;

ORVANE_CLASS(Mask, "VorelEngine.UI", "Mask", kUiModule, UiBehaviourBase)
{
    ORVANE_INTERFACE(VorelEngine::UI::IUiMaterialModifier);
    ORVANE_INTERFACE(VorelEngine::ICanvasHitFilter);
    ORVANE_FIELD(m_OwnRect, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_DrawMaskGraphic, kOrvaneFieldPrivate);
    // The stored fields are described apart from the runtime ones; m_DrawMaskGraphic is the only
    // field registered here without the not-serialized flag.
    DescribeUiStoredFields(builder, OrvaneClassOf<Mask>(), "Mask");
    ORVANE_FIELD(m_OwnGraphic, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_WriteMaterial, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_ClearMaterial, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_METHOD(".ctor", &Mask::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    // Points the slot at the Base implementation. The IsMasking wrapper dispatches through the
    // slot, so registering the wrapper itself would make it call itself without end.
    ORVANE_METHOD("IsMasking", &Mask::BaseIsMasking, kOrvaneInstance, Mask::kSlotIsMasking);
    ORVANE_METHOD("AcceptsHit", &Mask::AcceptsHit, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ModifyRenderMaterial", &Mask::ModifyRenderMaterial, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnEnable", &Mask::OnEnable, kOrvaneInstance, UiBehaviourBase::kSlotOnEnable);
    ORVANE_METHOD("OnDisable", &Mask::OnDisable, kOrvaneInstance, UiBehaviourBase::kSlotOnDisable);
}
