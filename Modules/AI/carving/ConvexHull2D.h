#pragma once

#include "Runtime/Math/Vector2f.h"

// Points here are (x, z) pairs of the navigation frame, held as Vector2f (x, y = z).

// The convex hull of points by monotone chain, clockwise in x/z with collinear points dropped.
// Sorts points in place; hull needs room for count + 1 points. The hull's point count: 0 for one
// point, both for two.
int ConvexHull2D(Vector2f* points, int count, Vector2f* hull);
