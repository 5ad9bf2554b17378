#pragma once
// The physics ray queries the UI's raycasters use, each bound once when its physics module is in
// the build and left empty (null) otherwise, so callers test an entry before they call it. There
// is no 2D physics in this engine: the 2D entries are always empty. Main thread only.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"
#include "managed/engine-api/math/Ray.h"
#include "managed/engine-api/physics/RaycastHit.h"
#include "managed/engine-api/physics/RaycastHit2D.h"

namespace VorelEngine::UI
{
struct UiPhysicsQueryCache : OrvaneObject
{
    using RayFirstHit = bool (*)(Ray ray, RaycastHit* hit, float maxDistance, int32_t layerMask);
    using RayAllHits = OrvaneArrayOf<RaycastHit>* (*)(Ray ray, float maxDistance, int32_t layerMask);
    using Segment2DHit = RaycastHit2D (*)(Vector2 origin, Vector2 direction, float maxDistance, int32_t layerMask);
    using Ray2DAllHits = OrvaneArrayOf<RaycastHit2D>* (*)(Ray ray, float maxDistance, int32_t layerMask);
    using Ray2DHitsInto = int32_t (*)(Ray ray, OrvaneArrayOf<RaycastHit2D>* hits, float maxDistance, int32_t layerMask);
    using RayHitsInto = int32_t (*)(Ray ray, OrvaneArrayOf<RaycastHit>* hits, float maxDistance, int32_t layerMask);

    RayFirstHit m_RayFirstHit;      // closest 3D hit
    RayAllHits m_RayAllHits;        // every 3D hit in a new array
    Segment2DHit m_Segment2DHit;    // closest 2D hit
    Ray2DAllHits m_Ray2DAllHits;    // every 2D hit in a new array
    Ray2DHitsInto m_Ray2DHitsInto;  // 2D hits into the caller's array; returns how many
    RayHitsInto m_RayHitsInto;      // 3D hits into the caller's array; returns how many

    static UiPhysicsQueryCache* s_Shared;  // null until first use

    void ctor();
    static UiPhysicsQueryCache* Shared();
};
}
