#pragma once
// Mask depth, the rect mask that clips an element, the rect masks to intersect, and the
// broadcasts that tell the elements below a mask that it changed. Temporary lists come from the
// shared pools and go back on every path.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine::UI
{
struct IUiClippable;
struct RectMask2D;

struct UiMaskUtility : OrvaneObject
{
    // RefreshMasking on every maskable component below (and beside) it, except on its own object.
    static void BroadcastMaskingChange(Component* mask);
    // RefreshClipping on every clippable component below (and beside) it, except on its own object.
    static void BroadcastClippingChange(Component* mask);
    // The first active canvas upwards that overrides sorting, else the outermost; null for none.
    static Transform* FindSortingRootTransform(Transform* start);
    // Active masks with a live graphic strictly above the transform, up to and including the stop.
    static int32_t CountMaskDepth(Transform* transform, Transform* stop);
    static bool IsSelfOrAncestor(Transform* ancestor, Transform* node);
    // The nearest live rect mask above the element (not on its own object), unless a canvas that
    // overrides sorting lies between them.
    static RectMask2D* FindClippingRectMask(IUiClippable* clippable);
    // The live rect masks from the outermost in to this one, leaving out those cut off by a canvas
    // that overrides sorting.
    static void CollectRectMasks(RectMask2D* mask, System::Collections::Generic::List<RectMask2D*>* masks);
};
}
