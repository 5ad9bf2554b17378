/*
 * Finds a convex outline by sorting the points and sweeping them forwards and then backwards,
 * dropping each point that makes no clockwise turn.
 */
#include "Modules/AI/carving/ConvexHull2D.h"

#include <algorithm>

namespace
{
// Positive when q turns clockwise in x/z from the chain a-b.
float ChainTurn(const Vector2f& a, const Vector2f& b, const Vector2f& q)
{
    return (b.y - a.y) * (q.x - a.x) - (b.x - a.x) * (q.y - a.y);
}
}

int ConvexHull2D(Vector2f* points, int count, Vector2f* hull)
{
    if (count <= 0)
        return 0;
    std::sort(points, points + count, [](const Vector2f& a, const Vector2f& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    int size = 0;
    for (int k = 0; k < count; ++k)
    {
        while (size >= 2 && ChainTurn(hull[size - 2], hull[size - 1], points[k]) <= 0.0f)
            --size;
        hull[size++] = points[k];
    }
    // Keeps the return sweep from popping the first chain's last point. That sweep ends on the
    // starting point again, hence size - 1.
    const int lowerSize = size + 1;
    for (int k = count - 2; k >= 0; --k)
    {
        while (size >= lowerSize && ChainTurn(hull[size - 2], hull[size - 1], points[k]) <= 0.0f)
            --size;
        hull[size++] = points[k];
    }
    return size - 1;
}
