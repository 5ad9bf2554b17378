/*
 * Tests a list of boxes against four boxes at once, one listed box per step, and stops at the
 * first hit. Each axis yields a lane mask, and the three masks are combined before any lane is
 * read.
 */
#include "Runtime/Math/Geometry/BoxOverlap.h"

#include "Runtime/Math/Float4Trig.h"

namespace
{
// All bits set in the lanes where |centre - c| <= extent + e.
Int4 OverlapsOnAxis(Float4 centers, Float4 extents, float center, float extent)
{
    return AbsFloat4(centers - SplatFloat4(center)) <= extents + SplatFloat4(extent);
}
}

bool AnyBoxOverlapsFourBoxes(const FourBoxes& four, const BoxCenterExtent* boxes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const BoxCenterExtent& box = boxes[i];
        const Int4 overlap = OverlapsOnAxis(four.centerX, four.extentX, box.center[0], box.extent[0])
            & OverlapsOnAxis(four.centerY, four.extentY, box.center[1], box.extent[1])
            & OverlapsOnAxis(four.centerZ, four.extentZ, box.center[2], box.extent[2]);
        // A lane survives the & only if the same one of the four boxes overlaps on all three axes.
        if (overlap[0] | overlap[1] | overlap[2] | overlap[3])
            return true;
    }
    return false;
}
