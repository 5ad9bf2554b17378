#pragma once
// What the rebuild registry asks of everything queued for a layout or a graphic rebuild.
#include <cstdint>

#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace VorelEngine
{
struct Transform;
}

namespace VorelEngine::UI
{
// The stages of one rebuild pass, in the order it runs them: three over the layout queue, then
// two over the graphic queue.
enum UiRebuildStage : int32_t
{
    BeforeLayout = 0,
    DuringLayout = 1,
    AfterLayout = 2,
    BeforeRender = 3,
    LateBeforeRender = 4,
};

struct IUiRebuildTarget : OrvaneObject
{
    enum : int32_t { kSlotRunStage, kSlotGetRebuildTransform, kSlotOnLayoutRebuilt, kSlotOnGraphicRebuilt, kSlotIsGone };

    void RunStage(UiRebuildStage stage) { OrvaneCallInterface<void>(this, OrvaneClassOf<IUiRebuildTarget>(), kSlotRunStage, stage); }
    // The context of logged failures and the input of the parents-first order; may be null.
    Transform* get_RebuildTransform()
    {
        return OrvaneCallInterface<Transform*>(this, OrvaneClassOf<IUiRebuildTarget>(), kSlotGetRebuildTransform);
    }
    // Called once the layout (or graphic) rebuild finished or was cancelled.
    void OnLayoutRebuilt() { OrvaneCallInterface<void>(this, OrvaneClassOf<IUiRebuildTarget>(), kSlotOnLayoutRebuilt); }
    void OnGraphicRebuilt() { OrvaneCallInterface<void>(this, OrvaneClassOf<IUiRebuildTarget>(), kSlotOnGraphicRebuilt); }
    // The element's component was destroyed.
    bool IsGone() { return OrvaneCallInterface<bool>(this, OrvaneClassOf<IUiRebuildTarget>(), kSlotIsGone); }
};
}
