#pragma once

#include <cstdint>

#include "Platform/iOS/Graphics/CoreGraphics.h"

// The layer behind every view: its bounds in points and how many pixels a point holds. Layer
// classes that render (OpenGL ES, Metal) derive from it. Main thread only.
class CALayer
{
public:
    virtual ~CALayer() = default;

    CGRect bounds = CGRectMake(0.0, 0.0, 0.0, 0.0);
    double contentsScale = 1.0;
    bool opaque = false;
};

// Groups of layer changes that take effect together. Here only counted, for tests.
struct CATransaction
{
    static void Begin();
    static void Commit();
    // Begins and commits since the last reset.
    static int32_t BeginCount();
    static int32_t CommitCount();
    static void Reset();
};
