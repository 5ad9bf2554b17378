#pragma once
// Turns the news that a rectangle's layout changed into one queued layout pass for its layout
// root: the highest ancestor reached through parents that each carry a live layout group driver.
// The pass runs in the rebuild registry's DuringLayout stage (or at once through ForceRebuildNow):
// horizontal measuring bottom-up, horizontal arranging top-down, then the same vertically.
// Rebuilders are pooled; two are equal when they lay out the same root. Main thread only.
#include "managed/engine-api/core/RectTransform.h"
#include "managed/ui-package/rendering/IUiRebuildTarget.h"

namespace System::Collections::Generic
{
template<class T>
struct List;
}

namespace VorelEngine::Events
{
template<class T>
struct InstancePool;
template<class... T>
struct EventListener;
}

namespace VorelEngine::UI
{
struct UiLayoutRebuilder : OrvaneObject
{
    using ComponentList = System::Collections::Generic::List<OrvaneObject*>;
    // One layout operation called on a component of the walk.
    using LayoutAction = void (*)(OrvaneObject* component);

    RectTransform* m_Root;  // null while pooled
    int32_t m_RootHash;     // the root's hash code, taken when initialised; the rebuilder's own hash

    static Events::InstancePool<UiLayoutRebuilder*>* s_Pool;
    static Events::EventListener<OrvaneObject*>* s_ResetAction;          // the pool's release action
    static RectTransform::ReapplyDrivenProperties* s_ReapplyHandler;    // subscribed once, for good

    static void cctor();

    // Nothing for a null or destroyed rectangle, or for one without a live driver of its own
    // and without a parent carrying a live group driver.
    static void MarkForRebuild(RectTransform* rect);
    // Lays out root and everything below it now; ArgumentNullException for a null root.
    static void ForceRebuildNow(RectTransform* root);
    // Offers a rebuilder of root to the registry; a refused one goes back to the pool.
    static void QueueRootPass(RectTransform* root);
    // Fills list with rect's drivers; whether one of them is an active and enabled behaviour.
    static bool HasLiveDriver(RectTransform* rect, ComponentList* list);
    // A behaviour that is not active and enabled; other components never are.
    static bool IsInactiveBehaviour(OrvaneObject* component);
    // Leaves out behaviours that are not active and enabled; other components stay.
    static void DropInactiveBehaviours(ComponentList* list);
    // Children first; a rectangle without live sources and without any group driver (enabled or
    // not) is not descended into.
    static void MeasureWalk(RectTransform* rect, LayoutAction action);
    // Parents first, self drivers before the other drivers; a rectangle without live drivers is
    // not descended into.
    static void ArrangeWalk(RectTransform* rect, LayoutAction action);
    static void OnDrivenPropertiesReapplied(RectTransform* rect) { MarkForRebuild(rect); }

    void InitRebuilder(RectTransform* root);
    void ResetRebuilder();

    // IUiRebuildTarget.
    void RunStage(UiRebuildStage stage);
    Transform* get_RebuildTransform();
    void OnLayoutRebuilt();
    void OnGraphicRebuilt() {}
    bool IsGone();

    bool Equals(OrvaneObject* other);
    int32_t GetHashCode() { return m_RootHash; }
    OrvaneString* ToString();

    // s_Pool, once the class is initialised.
    static Events::InstancePool<UiLayoutRebuilder*>* Pool();
};
}
