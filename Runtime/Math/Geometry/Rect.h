#pragma once

#include <cstdint>

// Axis-aligned rectangle from its corner (x, y) with a width and a height.
template<typename T>
struct RectT
{
    T x, y, width, height;

    RectT() = default;
    constexpr RectT(T inX, T inY, T inWidth, T inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}
};

typedef RectT<float> Rectf;
typedef RectT<int32_t> RectInt;

// Moves a negative x or y to 0, shortening the width or height by as much.
inline void ClipRectOriginToZero(int32_t& x, int32_t& y, int32_t& width, int32_t& height)
{
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
}
