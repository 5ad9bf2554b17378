#pragma once
// Where UI elements wait for their layout or their geometry and material to be rebuilt. Once per
// frame, on the canvases' will-render notification, one pass runs the three layout stages over the
// layout queue (parents first), the clipper pass, the two graphic stages over the graphic queue,
// each queue's completion calls, and empties both queues. Main thread only.
#include "managed/engine-api/events/ListedSet.h"
#include "managed/ui-package/rendering/IUiRebuildTarget.h"

namespace System
{
template<class T>
struct Comparison;
}

namespace VorelEngine::UI
{
struct UiRebuildRegistry : OrvaneObject
{
    bool m_InLayoutPass;    // the layout stages and the layout completions are running
    bool m_InGraphicPass;   // the graphic stages and the graphic completions are running
    Events::ListedSet<OrvaneObject*>* m_LayoutQueue;    // IUiRebuildTarget, each at most once
    Events::ListedSet<OrvaneObject*>* m_GraphicQueue;   // IUiRebuildTarget, each at most once

    static UiRebuildRegistry* s_Shared;                     // null until first use
    static System::Comparison<OrvaneObject*>* s_DepthOrder; // shallower transforms first; made once

    // Subscribes the frame pass to the canvases' will-render notification, for good.
    void ctor();
    static void cctor();
    static UiRebuildRegistry* Shared();

    // Every operation below raises ArgumentNullException for a null target.
    static void QueueLayoutRebuild(IUiRebuildTarget* target) { TryQueueLayoutRebuild(target); }
    // False when already queued; accepted during the layout pass too (it joins the running stage).
    static bool TryQueueLayoutRebuild(IUiRebuildTarget* target);
    static void QueueGraphicRebuild(IUiRebuildTarget* target) { TryQueueGraphicRebuild(target); }
    // Refused with an error during the graphic pass; during the layout and clipper passes the
    // target is rebuilt in the same frame.
    static bool TryQueueGraphicRebuild(IUiRebuildTarget* target);
    // Calls both completions (whether or not queued) and unqueues; refused with an error for the
    // queue whose pass is running.
    static void CancelRebuild(IUiRebuildTarget* target);
    static bool IsLayoutPassRunning() { return Shared()->m_InLayoutPass; }
    static bool IsGraphicPassRunning() { return Shared()->m_InGraphicPass; }

    // The pass; called by the will-render notification.
    void RunFramePass();

    // Null is not live; an engine object is live while its native object exists.
    static bool IsLiveTarget(IUiRebuildTarget* target);
    static int32_t AncestorCount(Transform* transform);
    static int32_t CompareAncestorDepth(OrvaneObject* a, OrvaneObject* b);

private:
    using TargetQueue = Events::ListedSet<OrvaneObject*>;
    using Completion = void (IUiRebuildTarget::*)();

    static void CancelIn(TargetQueue* queue, bool passRunning, IUiRebuildTarget* target, Completion completion);
    // Gone targets leave the queue with their completion call.
    static void DropDeadTargets(TargetQueue* queue, Completion completion);
    // Sorts the queue when given an order (the layout queue: parents first), runs the stages from
    // first to last, then every target's completion, and empties the queue.
    static void RunPass(TargetQueue* queue, bool& passRunning, System::Comparison<OrvaneObject*>* order, UiRebuildStage first,
        UiRebuildStage last, Completion completion);
    // Runs one stage over a queue whose length may grow meanwhile; a failing target is logged
    // against its transform and the stage goes on.
    static void RunStageOver(TargetQueue* queue, UiRebuildStage stage);
    // A failing completion is logged like a failing stage.
    static void Complete(IUiRebuildTarget* target, Completion completion);
};
}
