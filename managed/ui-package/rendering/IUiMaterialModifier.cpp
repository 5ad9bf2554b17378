/*
 * Registers the material modifier interface with the managed runtime: one abstract method, in the
 * slot that the inline call wrapper dispatches through.
 */
#include "managed/ui-package/rendering/IUiMaterialModifier.h"

#include "managed/engine-api/graphics/Material.h"
#include "managed/ui-package/UiModule.h"

using VorelEngine::UI::IUiMaterialModifier;

ORVANE_CLASS(IUiMaterialModifier, "VorelEngine.UI", "IUiMaterialModifier", kUiModule, OrvaneNoBase)
{
    builder.Interface();
    ORVANE_ABSTRACT_METHOD("ModifyRenderMaterial", VorelEngine::Material*(VorelEngine::Material*), IUiMaterialModifier::kSlotModifyRenderMaterial);
}
