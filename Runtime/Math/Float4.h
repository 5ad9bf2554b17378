#pragma once

#include <cstdint>

// The one file that names a processor. The lane operations below are the compiler's generic vector
// operations; only the estimates, square roots and mask tests take a processor's own instructions:
// SSE on x86, NEON on 64-bit Arm, and plain per-lane code elsewhere or when VOREL_SCALAR_MATH is
// defined (the scalar estimates are exact, so their refined results can differ in the last bit).
#if !defined(VOREL_SCALAR_MATH) && defined(__SSE2__)
#define VOREL_FLOAT4_SSE 1
#elif !defined(VOREL_SCALAR_MATH) && defined(__aarch64__)
#define VOREL_FLOAT4_NEON 1
#include <arm_neon.h>
#endif

// Four float lanes of one vector register: the lane type of the vectorised math. Supports lane
// access (v[2]) and lane-wise operators.
typedef float Float4 __attribute__((vector_size(16)));

// Four int lanes of the same width. Comparing Float4 values gives an Int4 mask (all bits set where
// true) that selects lanes with mask ? a : b. A cast between Float4 and Int4 keeps the bits.
typedef int Int4 __attribute__((vector_size(16)));
typedef unsigned UInt4 __attribute__((vector_size(16)));

// All four lanes 0.
inline constexpr Float4 kFloat4Zero = { 0.0f, 0.0f, 0.0f, 0.0f };

// Four floats from memory of any alignment, and back.
inline Float4 LoadFloat4(const void* source)
{
    Float4 v;
    __builtin_memcpy(&v, source, sizeof(v));
    return v;
}

inline void StoreFloat4(void* destination, Float4 v)
{
    __builtin_memcpy(destination, &v, sizeof(v));
}

// The first Count lanes (1 to 4) loaded from Count floats in memory, the others zero; no byte after
// them is read.
template<int Count>
inline Float4 LoadLanesFloat4(const void* source)
{
    static_assert(Count >= 1 && Count <= 4, "a Float4 has four lanes");
    Float4 v = {};
    __builtin_memcpy(&v, source, Count * sizeof(float));
    return v;
}

// The first Count lanes (1 to 4) stored as Count floats; the bytes after them are not touched.
template<int Count>
inline void StoreLanesFloat4(void* destination, Float4 v)
{
    static_assert(Count >= 1 && Count <= 4, "a Float4 has four lanes");
    __builtin_memcpy(destination, &v, Count * sizeof(float));
}

// Lane Lane of v in every lane.
template<int Lane>
inline Float4 BroadcastFloat4(Float4 v)
{
    return __builtin_shufflevector(v, v, Lane, Lane, Lane, Lane);
}

// sqrt(x) per lane, correctly rounded.
inline Float4 SqrtFloat4(Float4 x)
{
#if defined(VOREL_FLOAT4_SSE)
    return __builtin_ia32_sqrtps(x);
#elif defined(VOREL_FLOAT4_NEON)
    return (Float4)vsqrtq_f32((float32x4_t)x);
#else
    return Float4{__builtin_sqrtf(x[0]), __builtin_sqrtf(x[1]), __builtin_sqrtf(x[2]), __builtin_sqrtf(x[3])};
#endif
}

// The lane-wise minimum and maximum as a < b and a > b pick them: where either lane is a non-number
// the lane of b is taken.
inline Float4 MinFloat4(Float4 a, Float4 b)
{
    return a < b ? a : b;
}

inline Float4 MaxFloat4(Float4 a, Float4 b)
{
    return a > b ? a : b;
}

// Whether any lane of a comparison mask is set (its sign bit, as comparisons set all bits).
inline bool AnyLaneSet(Int4 mask)
{
#if defined(VOREL_FLOAT4_SSE)
    return __builtin_ia32_movmskps((Float4)mask) != 0;
#elif defined(VOREL_FLOAT4_NEON)
    return vmaxvq_u32(vshrq_n_u32((uint32x4_t)mask, 31)) != 0;
#else
    return (mask[0] | mask[1] | mask[2] | mask[3]) < 0;
#endif
}

// One bit per lane of a comparison mask, lane 0 the lowest: lane i's sign bit as bit i.
inline int LaneBits(Int4 mask)
{
#if defined(VOREL_FLOAT4_SSE)
    return __builtin_ia32_movmskps((Float4)mask);
#else
    const Int4 bits = (Int4)((UInt4)mask >> 31);
    return bits[0] | bits[1] << 1 | bits[2] << 2 | bits[3] << 3;
#endif
}

// The processor's first guesses at 1 / sqrt(x) and 1 / x, refined by the callers below.
inline Float4 RsqrtEstimateFloat4(Float4 x)
{
#if defined(VOREL_FLOAT4_SSE)
    return __builtin_ia32_rsqrtps(x);
#elif defined(VOREL_FLOAT4_NEON)
    return (Float4)vrsqrteq_f32((float32x4_t)x);
#else
    return 1.0f / SqrtFloat4(x);
#endif
}

inline Float4 ReciprocalEstimateFloat4(Float4 x)
{
#if defined(VOREL_FLOAT4_SSE)
    return __builtin_ia32_rcpps(x);
#elif defined(VOREL_FLOAT4_NEON)
    return (Float4)vrecpeq_f32((float32x4_t)x);
#else
    return 1.0f / x;
#endif
}

inline Float4 SplatFloat4(float value)
{
    return Float4{value, value, value, value};
}

// Cross product of the x, y, z lanes; lane 3 of the result is not meant to be read.
inline Float4 CrossFloat4(Float4 a, Float4 b)
{
    const Float4 aYZX = __builtin_shufflevector(a, a, 1, 2, 0, 3);
    const Float4 bYZX = __builtin_shufflevector(b, b, 1, 2, 0, 3);
    const Float4 c = a * bYZX - aYZX * b;
    return __builtin_shufflevector(c, c, 1, 2, 0, 3);
}

// Rotates the x, y, z lanes of v by the unit quaternion q (x, y, z, w):
// v + 2w(u x v) + 2u x (u x v), u the vector part of q.
inline Float4 RotateFloat4(Float4 q, Float4 v)
{
    const Float4 t = CrossFloat4(q, v) * 2.0f;
    return v + t * q[3] + CrossFloat4(q, t);
}

// The dot product of all four lanes, in every lane.
inline Float4 DotFloat4(Float4 a, Float4 b)
{
    const Float4 p = a * b;
    const Float4 pairs = p + __builtin_shufflevector(p, p, 1, 0, 3, 2);
    return pairs + __builtin_shufflevector(pairs, pairs, 2, 3, 0, 1);
}

// 1 / sqrt(x) per lane: the estimate refined by two Newton-Raphson steps. An exact 0
// keeps the unrefined estimate (+infinity), so normalising a zero vector gives non-numbers.
inline Float4 RsqrtFloat4(Float4 x)
{
    const Float4 estimate = RsqrtEstimateFloat4(x);
    Float4 refined = estimate * (1.5f - 0.5f * x * estimate * estimate);
    refined = refined * (1.5f - 0.5f * x * refined * refined);
    return x == 0.0f ? estimate : refined;
}

// v scaled to unit length over all four lanes.
inline Float4 NormalizeFloat4(Float4 v)
{
    return v * RsqrtFloat4(DotFloat4(v, v));
}

// The Hamilton product a * b of quaternions (x, y, z, w).
inline Float4 QuaternionMultiplyFloat4(Float4 a, Float4 b)
{
    const Float4 bX = __builtin_shufflevector(b, b, 3, 2, 1, 0) * Float4{1.0f, -1.0f, 1.0f, -1.0f};
    const Float4 bY = __builtin_shufflevector(b, b, 2, 3, 0, 1) * Float4{1.0f, 1.0f, -1.0f, -1.0f};
    const Float4 bZ = __builtin_shufflevector(b, b, 1, 0, 3, 2) * Float4{-1.0f, 1.0f, 1.0f, -1.0f};
    return a[3] * b + a[0] * bX + a[1] * bY + a[2] * bZ;
}

// (-x, -y, -z, w).
inline Float4 QuaternionConjugateFloat4(Float4 q)
{
    return q * Float4{-1.0f, -1.0f, -1.0f, 1.0f};
}

// b negated when its dot product with a is negative, so that adding it to a takes the short way.
inline Float4 QuaternionAlignFloat4(Float4 a, Float4 b)
{
    return DotFloat4(a, b) < 0.0f ? -b : b;
}

// |v| per lane.
inline Float4 AbsFloat4(Float4 v)
{
    return (Float4)((Int4)v & Int4{0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF});
}

// 1 / x per lane: the estimate refined by two Newton-Raphson steps. Where the estimate
// underflows to 0 (an infinite or huge x) the result is 0; an exact 0 gives non-numbers.
inline Float4 ReciprocalFloat4(Float4 x)
{
    const Float4 estimate = ReciprocalEstimateFloat4(x);
    Float4 refined = estimate * (2.0f - x * estimate);
    refined = refined * (2.0f - x * refined);
    return estimate == 0.0f ? estimate : refined;
}

// c[0] + c[1] k + c[2] k² + ... per lane, by Horner's rule.
template<int Count>
inline Float4 PolynomialFloat4(Float4 k, const float (&c)[Count])
{
    Float4 sum = SplatFloat4(c[Count - 1]);
    for (int i = Count - 2; i >= 0; --i)
        sum = sum * k + c[i];
    return sum;
}

// The length of the x, y, z lanes.
inline float Length3Float4(Float4 v)
{
    v[3] = 0.0f;
    return __builtin_sqrtf(DotFloat4(v, v)[0]);
}

// The x, y, z lanes scaled to unit length, lane 3 zero; zero for a vector too short to scale.
inline Float4 Normalize3Float4(Float4 v)
{
    v[3] = 0.0f;
    const float length = Length3Float4(v);
    return length > 1e-9f ? v / length : Float4{0.0f, 0.0f, 0.0f, 0.0f};
}


// Tells the processor the calling thread is spinning on a value another thread will change. Kept
// here with the other processor-specific instructions.
inline void ProcessorYield()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    __asm__ __volatile__("yield");
#endif
}
