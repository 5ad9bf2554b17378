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
