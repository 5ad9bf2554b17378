/*
 * Registers the IMeshModifier interface with the managed runtime, giving its two ModifyMesh
 * overloads a slot each.
 */
#include "managed/ui-package/rendering/effects/IMeshModifier.h"

#include "managed/engine-api/graphics/Mesh.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/rendering/VertexHelper.h"

using VorelEngine::UI::IMeshModifier;

ORVANE_CLASS(IMeshModifier, "VorelEngine.UI", "IMeshModifier", kUiModule, OrvaneNoBase)
{
    builder.Interface();
    // Both share one name, so these slots must agree with those the inline callers pass.
    ORVANE_ABSTRACT_METHOD("ModifyMesh", void(VorelEngine::Mesh*), IMeshModifier::kSlotModifyMeshMesh);
    ORVANE_ABSTRACT_METHOD("ModifyMesh", void(VorelEngine::UI::VertexHelper*), IMeshModifier::kSlotModifyMesh);
}
