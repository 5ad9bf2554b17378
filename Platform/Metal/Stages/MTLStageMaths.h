#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/Metal/MTLSoftwareStages.h"

// The vector maths of the game's software stages, written as the Metal sources write theirs:
// float2/float3/float4 values, column-major float4x4 matrices and the library functions they call.
// float4 and float4x4 are 16-byte aligned, so a struct of them lies out as the Metal struct of the
// same members does and a constant buffer reads straight into it.
namespace mtlstage
{
struct float2
{
    float x = 0.0f, y = 0.0f;
};
struct float3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};
struct alignas(16) float4
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
    float3 xyz() const { return { x, y, z }; }
    float2 xy() const { return { x, y }; }
    float2 zw() const { return { z, w }; }
};
struct alignas(16) float4x4
{
    float4 columns[4];
};

inline float4 make4(float3 v, float w) { return { v.x, v.y, v.z, w }; }
inline float4 make4(float2 a, float2 b) { return { a.x, a.y, b.x, b.y }; }

inline float2 operator+(float2 a, float2 b) { return { a.x + b.x, a.y + b.y }; }
inline float2 operator-(float2 a, float2 b) { return { a.x - b.x, a.y - b.y }; }
inline float2 operator*(float2 a, float2 b) { return { a.x * b.x, a.y * b.y }; }
inline float2 operator*(float2 a, float s) { return { a.x * s, a.y * s }; }
inline float2 operator/(float2 a, float2 b) { return { a.x / b.x, a.y / b.y }; }
inline float3 operator+(float3 a, float3 b) { return { a.x + b.x, a.y + b.y, a.z + b.z }; }
inline float3 operator-(float3 a, float3 b) { return { a.x - b.x, a.y - b.y, a.z - b.z }; }
inline float3 operator-(float3 a) { return { -a.x, -a.y, -a.z }; }
inline float3 operator*(float3 a, float3 b) { return { a.x * b.x, a.y * b.y, a.z * b.z }; }
inline float3 operator*(float3 a, float s) { return { a.x * s, a.y * s, a.z * s }; }
inline float3 operator/(float3 a, float3 b) { return { a.x / b.x, a.y / b.y, a.z / b.z }; }
inline float3 operator/(float3 a, float s) { return { a.x / s, a.y / s, a.z / s }; }
inline float4 operator+(float4 a, float4 b) { return { a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w }; }
inline float4 operator-(float4 a, float4 b) { return { a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w }; }
inline float4 operator*(float4 a, float4 b) { return { a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w }; }
inline float4 operator*(float4 a, float s) { return { a.x * s, a.y * s, a.z * s, a.w * s }; }

inline float dot(float2 a, float2 b) { return a.x * b.x + a.y * b.y; }
inline float dot(float3 a, float3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float dot(float4 a, float4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float length(float2 v) { return std::sqrt(dot(v, v)); }
inline float length(float3 v) { return std::sqrt(dot(v, v)); }
inline float3 normalize(float3 v) { return v * (1.0f / std::sqrt(dot(v, v))); }
inline float mix(float a, float b, float t) { return a + (b - a) * t; }
inline float3 mix(float3 a, float3 b, float t) { return a + (b - a) * t; }
inline float4 mix(float4 a, float4 b, float t) { return a + (b - a) * t; }
inline float clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
inline float saturate(float v) { return clamp(v, 0.0f, 1.0f); }
inline float fract(float v) { return v - std::floor(v); }
inline float step(float edge, float v) { return v < edge ? 0.0f : 1.0f; }
inline float2 max(float2 a, float s) { return { std::max(a.x, s), std::max(a.y, s) }; }
inline float2 max(float2 a, float2 b) { return { std::max(a.x, b.x), std::max(a.y, b.y) }; }
inline float3 max(float3 a, float3 b) { return { std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z) }; }
inline float4 max(float4 a, float s) { return { std::max(a.x, s), std::max(a.y, s), std::max(a.z, s), std::max(a.w, s) }; }
inline float2 clamp(float2 v, float2 lo, float2 hi) { return { clamp(v.x, lo.x, hi.x), clamp(v.y, lo.y, hi.y) }; }
inline float3 abs(float3 v) { return { std::fabs(v.x), std::fabs(v.y), std::fabs(v.z) }; }
inline float3 pow(float3 v, float e) { return { std::pow(v.x, e), std::pow(v.y, e), std::pow(v.z, e) }; }
inline float3 exp2(float3 v) { return { std::exp2(v.x), std::exp2(v.y), std::exp2(v.z) }; }
inline float3 log2(float3 v) { return { std::log2(v.x), std::log2(v.y), std::log2(v.z) }; }
inline float3 reflect(float3 i, float3 n) { return i - n * (2.0f * dot(n, i)); }

// m * v (columns weighted by v's components) and v * m (v against each column).
inline float4 operator*(const float4x4& m, float4 v)
{
    const float4* c = m.columns;
    return c[0] * v.x + c[1] * v.y + c[2] * v.z + c[3] * v.w;
}
inline float4 operator*(float4 v, const float4x4& m)
{
    return { dot(v, m.columns[0]), dot(v, m.columns[1]), dot(v, m.columns[2]), dot(v, m.columns[3]) };
}
inline float4x4 operator*(const float4x4& a, const float4x4& b)
{
    float4x4 product;
    for (int i = 0; i < 4; ++i)
        product.columns[i] = a * b.columns[i];
    return product;
}
inline float4x4 operator*(const float4x4& m, float s)
{
    float4x4 scaled;
    for (int i = 0; i < 4; ++i)
        scaled.columns[i] = m.columns[i] * s;
    return scaled;
}

// An attribute as fetched (missing components 0, a missing w 1).
inline float4 Attribute(const MTLSoftwareVertexIn& in, uint32_t index)
{
    const float* a = in.attributes[index];
    return { a[0], a[1], a[2], a[3] };
}
inline float3 Position(const float4& v) { return v.xyz(); }

// The constants from byte offset of the buffer at index as the struct T, for members that follow
// ones a variant may leave out (bytes past the buffer's end read as zero); false, leaving out
// zeroed, when none is bound.
template <class T>
bool ReadConstantsAt(const MTLSoftwareStageResources& resources, uint32_t index, size_t offset, T& out)
{
    out = T {};
    const uint8_t* bytes = resources.Buffer(index);
    if (bytes == nullptr)
        return false;
    const size_t length = resources.BufferLength(index);
    if (offset < length)
        std::memcpy(static_cast<void*>(&out), bytes + offset, std::min<size_t>(sizeof(T), length - offset));
    return true;
}

// The constant buffer at index as the struct T its Metal struct matches (members a variant leaves
// out of the buffer's end read as zero); false, leaving out zeroed, when none is bound.
template <class T>
bool ReadConstants(const MTLSoftwareStageResources& resources, uint32_t index, T& out)
{
    return ReadConstantsAt(resources, index, 0, out);
}

// texture.sample(sampler, uv) with the texture and sampler at index.
inline float4 Sample(const MTLSoftwareStageResources& resources, uint32_t index, float2 uv)
{
    float rgba[4];
    resources.Sample(index, index, uv.x, uv.y, rgba);
    return { rgba[0], rgba[1], rgba[2], rgba[3] };
}
inline float4 SampleCube(const MTLSoftwareStageResources& resources, uint32_t index, float3 direction, float level)
{
    const float d[3] = { direction.x, direction.y, direction.z };
    float rgba[4];
    resources.SampleCube(index, index, d, level, rgba);
    return { rgba[0], rgba[1], rgba[2], rgba[3] };
}
inline float2 TextureSize(const MTLSoftwareStageResources& resources, uint32_t index)
{
    float size[2];
    resources.TextureSize(index, size);
    return { size[0], size[1] };
}
// depth.sample_compare(sampler, uv, reference) of a reversed depth map through a sampler comparing
// greater-or-equal: 1 where the reference is at least the stored depth (nearer the light or level
// with it), 0 where it lies behind. A linear sampler compares the four nearest texels and blends
// the results, as comparison filtering does; blending the depths first would shade casters' edges.
inline float SampleCompare(const MTLSoftwareStageResources& resources, uint32_t index, const MTLSamplerDescriptor& sampler, float2 uv, float reference)
{
    const MTLSoftwareTexels texels = resources.Texels(index);
    // A texture that cannot be read holds depth 0.
    const auto lit = [&](int64_t x, int64_t y) {
        double rgba[4] = {};
        texels.Read(x, y, sampler, rgba);
        return reference >= float(rgba[0]) ? 1.0f : 0.0f;
    };
    if (sampler.magFilter != MTLSamplerMinMagFilterLinear)
        return lit(int64_t(std::floor(double(uv.x) * double(texels.width))), int64_t(std::floor(double(uv.y) * double(texels.height))));
    const float x = uv.x * float(texels.width) - 0.5f, y = uv.y * float(texels.height) - 0.5f;
    const float x0 = std::floor(x), y0 = std::floor(y);
    const float fx = x - x0, fy = y - y0;
    const int64_t left = int64_t(x0), top = int64_t(y0);
    return mix(mix(lit(left, top), lit(left + 1, top), fx), mix(lit(left, top + 1), lit(left + 1, top + 1), fx), fy);
}
inline float SampleCompareCube(const MTLSoftwareStageResources& resources, uint32_t index, float3 direction, float reference)
{
    return reference >= SampleCube(resources, index, direction, 0.0f).x ? 1.0f : 0.0f;
}

// The window position of a fragment (pixel centre, top-left origin).
inline float2 FragmentPosition(const MTLSoftwareFragmentIn& in) { return { in.position[0], in.position[1] }; }

inline void SetColor(MTLSoftwareFragmentOut& out, uint32_t target, float4 color)
{
    const float values[4] = { color.x, color.y, color.z, color.w };
    std::memcpy(out.colors[target], values, sizeof(values));
}

// The varyings of stages that hand on the position alone.
struct PositionVaryings
{
    float4 position;
};

// Registers a vertex stage writing Varyings (a struct of floats and float vectors, its first
// member the position) and a fragment stage reading them. The fragment stage returns false to
// discard the fragment.
template <class Varyings, class Stage>
void RegisterVertex(const char* name, Stage stage, uint32_t flatVaryings = 0)
{
    static_assert(sizeof(Varyings) <= sizeof(float) * kMTLSoftwareMaxVaryings + sizeof(float4));
    MTLSoftwareStages::RegisterVertex(name, uint32_t((sizeof(Varyings) - sizeof(float4)) / sizeof(float)),
        [stage](const MTLSoftwareVertexIn& in, MTLSoftwareVertexOut& out) {
            Varyings varyings;
            stage(in, varyings);
            std::memcpy(out.position, static_cast<const void*>(&varyings), sizeof(float4));
            std::memcpy(out.varyings, reinterpret_cast<const uint8_t*>(&varyings) + sizeof(float4), sizeof(Varyings) - sizeof(float4));
        },
        flatVaryings);
}

template <class Varyings, class Stage>
void RegisterFragment(const char* name, Stage stage)
{
    MTLSoftwareStages::RegisterFragment(name, [stage](const MTLSoftwareFragmentIn& in, MTLSoftwareFragmentOut& out) {
        Varyings varyings;
        uint8_t* bytes = reinterpret_cast<uint8_t*>(&varyings);
        std::memcpy(bytes + sizeof(float4), in.varyings, sizeof(Varyings) - sizeof(float4));
        std::memcpy(bytes, in.position, sizeof(float) * 3);
        return stage(in, varyings, out);
    });
}
}
