/*
 * Registers the rebuild stage enum and the rebuild target interface with the managed runtime. The
 * enum adds nothing beyond its type and base.
 */
#include "managed/ui-package/rendering/IUiRebuildTarget.h"

#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/ui-package/UiModule.h"

using namespace VorelEngine::UI;

ORVANE_CLASS(UiRebuildStage, "VorelEngine.UI", "UiRebuildStage", kUiModule, System::Enum) {}

ORVANE_CLASS(IUiRebuildTarget, "VorelEngine.UI", "IUiRebuildTarget", kUiModule, OrvaneNoBase)
{
    builder.Interface();
    // Each slot must be the one its inline wrapper passes to the interface call, and each
    // signature must match, or the wrapper would reach the wrong method.
    ORVANE_ABSTRACT_METHOD("RunStage", void(UiRebuildStage), IUiRebuildTarget::kSlotRunStage);
    ORVANE_ABSTRACT_METHOD("get_RebuildTransform", VorelEngine::Transform*(), IUiRebuildTarget::kSlotGetRebuildTransform);
    ORVANE_ABSTRACT_METHOD("OnLayoutRebuilt", void(), IUiRebuildTarget::kSlotOnLayoutRebuilt);
    ORVANE_ABSTRACT_METHOD("OnGraphicRebuilt", void(), IUiRebuildTarget::kSlotOnGraphicRebuilt);
    ORVANE_ABSTRACT_METHOD("IsGone", bool(), IUiRebuildTarget::kSlotIsGone);
}
