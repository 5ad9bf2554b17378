#pragma once
// The base of the components that find what lies under a pointer: while enabled a raycaster is
// listed in the raycaster registry, and the event system asks each listed one to append its hits
// for a pointer. Priorities rank hits of different raycasters before anything else.
#include <cstdint>
#include <limits>

#include "managed/ui-package/core/UiBehaviourBase.h"

namespace System::Collections::Generic
{
template<class T>
struct List;
}

namespace VorelEngine
{
struct Camera;
}

namespace VorelEngine::UI
{
struct RaycastResult;
struct UiPointerEventData;

struct UiRaycasterBase : UiBehaviourBase
{
    enum : int32_t
    {
        kSlotCastRay = UiBehaviourBase::kVirtualSlotCount,
        kSlotGetEventCamera,
        kSlotGetLegacyPriority,
        kSlotSortOrderPriority,
        kSlotRenderOrderPriority,
        kVirtualSlotCount
    };
    static constexpr int32_t kLowestPriority = std::numeric_limits<int32_t>::min();

    using ResultList = System::Collections::Generic::List<RaycastResult>;

    void ctor() { UiBehaviourBase::ctor(); }

    // Appends this raycaster's hits for the pointer; never removes any.
    void CastRay(UiPointerEventData* pointer, ResultList* results);
    // The camera the hits are seen from; null for screen-space overlay canvases.
    Camera* GetEventCamera() { return OrvaneCallVirtual<Camera*>(this, kSlotGetEventCamera); }
    // Obsolete: use the sort and render order priorities.
    int32_t GetLegacyPriority() { return OrvaneCallVirtual<int32_t>(this, kSlotGetLegacyPriority); }
    int32_t get_sortOrderPriority() { return OrvaneCallVirtual<int32_t>(this, kSlotSortOrderPriority); }
    int32_t get_renderOrderPriority() { return OrvaneCallVirtual<int32_t>(this, kSlotRenderOrderPriority); }

    int32_t BaseGetLegacyPriority() { return 0; }
    int32_t BaseSortOrderPriority() { return kLowestPriority; }
    int32_t BaseRenderOrderPriority() { return kLowestPriority; }

    // One line each: game object, event camera, sort order and render order priorities.
    OrvaneString* DescribeText();

    void OnEnable();
    void OnDisable();
};
}
