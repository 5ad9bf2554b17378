/*
 * Registers the clipping interface with the managed runtime: each abstract method gets the slot
 * number that the header's inline wrappers pass to OrvaneCallInterface, so a call reaches
 * whichever class implements it.
 */
#include "managed/ui-package/rendering/masking/IUiClippable.h"

#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/ui-package/UiModule.h"

using VorelEngine::UI::IUiClippable;

ORVANE_CLASS(IUiClippable, "VorelEngine.UI", "IUiClippable", kUiModule, OrvaneNoBase)
{
    builder.Interface();
    // The signature and slot must stay in step with the matching wrapper, which dispatches by
    // number.
    ORVANE_ABSTRACT_METHOD("get_ClippableObject", VorelEngine::GameObject*(), IUiClippable::kSlotGetClippableObject);
    ORVANE_ABSTRACT_METHOD("RefreshClipping", void(), IUiClippable::kSlotRefreshClipping);
    ORVANE_ABSTRACT_METHOD("get_ClippableRect", VorelEngine::RectTransform*(), IUiClippable::kSlotGetClippableRect);
    ORVANE_ABSTRACT_METHOD("ApplyCull", void(VorelEngine::Rect, bool), IUiClippable::kSlotApplyCull);
    ORVANE_ABSTRACT_METHOD("ApplyClipRect", void(VorelEngine::Rect, bool), IUiClippable::kSlotApplyClipRect);
}
