/*
 * Computes derivatives of gradient noise for four positions at once and combines them into a curl
 * field. Coordinates are scaled by the frequency and split into a wrapped cell index and an
 * offset, the permutation turns cell corners into gradients, and the product rule gives the
 * derivatives of the faded blend between corners. FractalNoiseDerivative4 sums such samples over
 * octaves, and NoiseCurl4 takes differences of derivatives from three potentials. The code keeps
 * no state between calls, so equal inputs give equal results.
 */
#include "Runtime/ParticleSystem/modules/Motion/NoiseField.h"

// The reference permutation of improved gradient noise.
#define VOREL_NOISE_PERMUTATION 151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225, 140, 36, 103, 30, 69, 142, 8, 99, 37, 240, 21, 10, 23, 190, 6, 148, 247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203, 117, 35, 11, 32, 57, 177, 33, 88, 237, 149, 56, 87, 174, 20, 125, 136, 171, 168, 68, 175, 74, 165, 71, 134, 139, 48, 27, 166, 77, 146, 158, 231, 83, 111, 229, 122, 60, 211, 133, 230, 220, 105, 92, 41, 55, 46, 245, 40, 244, 102, 143, 54, 65, 25, 63, 161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89, 18, 169, 200, 196, 135, 130, 116, 188, 159, 86, 164, 100, 109, 198, 173, 186, 3, 64, 52, 217, 226, 250, 124, 123, 5, 202, 38, 147, 118, 126, 255, 82, 85, 212, 207, 206, 59, 227, 47, 16, 58, 17, 182, 189, 28, 42, 223, 183, 170, 213, 119, 248, 152, 2, 44, 154, 163, 70, 221, 153, 101, 155, 167, 43, 172, 9, 129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185, 112, 104, 218, 246, 97, 228, 251, 34, 242, 193, 238, 210, 144, 12, 191, 179, 162, 241, 81, 51, 145, 235, 249, 14, 239, 107, 49, 192, 214, 31, 181, 199, 106, 157, 184, 84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205, 93, 222, 114, 67, 29, 24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180

const int32_t kNoisePermutation[512] = { VOREL_NOISE_PERMUTATION, VOREL_NOISE_PERMUTATION };

namespace
{

constexpr int32_t kLatticeMask = 255;
constexpr float kHalfRoot2 = 0.70710677f;
constexpr float kNormalization2D = 1.4142135f;

const float kGradients2D[8][2] = {
    { 1.0f, 0.0f }, { -1.0f, 0.0f }, { 0.0f, 1.0f }, { 0.0f, -1.0f },
    { kHalfRoot2, kHalfRoot2 }, { -kHalfRoot2, kHalfRoot2 }, { kHalfRoot2, -kHalfRoot2 }, { -kHalfRoot2, -kHalfRoot2 },
};

// The twelve cube-edge directions and four repeats.
constexpr int8_t kGradients3D[16][3] = {
    { 1, 1, 0 }, { -1, 1, 0 }, { 1, -1, 0 }, { -1, -1, 0 },
    { 1, 0, 1 }, { -1, 0, 1 }, { 1, 0, -1 }, { -1, 0, -1 },
    { 0, 1, 1 }, { 0, -1, 1 }, { 0, 1, -1 }, { 0, -1, -1 },
    { 1, 1, 0 }, { -1, 1, 0 }, { 0, -1, 1 }, { 0, -1, -1 },
};

// The 3D gradient of every permutation entry, its x, y and z as signed bytes 0, 1 and 2 of one
// word, so that a corner's last hash step and its gradient are one look-up.
struct PackedGradientTable
{
    int32_t entries[512];
};
constexpr PackedGradientTable MakePackedGradients()
{
    constexpr int32_t permutation[256] = { VOREL_NOISE_PERMUTATION };
    PackedGradientTable table {};
    for (int index = 0; index < 512; ++index)
    {
        // The low four bits of an entry pick the gradient. Low bits of 7 pick (-1, 0, -1), packed
        // as 0x00FF00FF; the casts to uint8_t stop the sign of -1 from spilling into the
        // neighbouring bytes.
        const int8_t* g = kGradients3D[permutation[index & 255] & 15];
        table.entries[index] = int32_t(uint32_t(uint8_t(g[0])) | (uint32_t(uint8_t(g[1])) << 8) | (uint32_t(uint8_t(g[2])) << 16));
    }
    return table;
}
constexpr PackedGradientTable kPackedGradients3D = MakePackedGradients();
#undef VOREL_NOISE_PERMUTATION

// Floats at or beyond this magnitude are whole numbers already.
constexpr float kWholeFloats = 8388608.0f;

// floor(x) in floating point: the truncation toward zero, minus 1 where it lies above x; lanes
// too large for a 32-bit conversion are whole and kept, as are NaN and infinities.
inline Float4 FloorFloat4(Float4 x)
{
    const Int4 ordinary = AbsFloat4(x) < kWholeFloats;
    // Lanes out of range are replaced by 0 before the conversion, because converting a float that
    // does not fit the integer is undefined.
    const Float4 small = ordinary ? x : SplatFloat4(0.0f);
    Float4 truncated = __builtin_convertvector(__builtin_convertvector(small, Int4), Float4);
    // -1.25 truncates to -1, which lies above it, so the floor is -2; -2.0 truncates to itself and
    // stays.
    truncated = truncated > small ? truncated - 1.0f : truncated;
    return ordinary ? truncated : x;
}

// Rises from 0 to 1 with zero first and second derivatives at both ends, so neighbouring cells
// join smoothly; Fade(0.5) is 0.5.
inline Float4 Fade(Float4 t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
// The same as 30 * t^2 * (t - 1)^2, which is 0 at both ends and 1.875 at t = 0.5. It must change
// together with Fade.
inline Float4 FadeDerivative(Float4 t) { return 30.0f * t * t * (t * t - 2.0f * t + 1.0f); }

// Permutation entries of four indices (each at most 511), one lane at a time.
inline Int4 Permute4(Int4 index)
{
    return Int4{ kNoisePermutation[index[0]], kNoisePermutation[index[1]], kNoisePermutation[index[2]], kNoisePermutation[index[3]] };
}

struct Gradient2D4 { Float4 x, y; };
inline Gradient2D4 Gradient2D(Int4 hash)
{
    Gradient2D4 g;
    for (int lane = 0; lane < 4; ++lane)
    {
        // Three hash bits choose one of the eight rows.
        const float* row = kGradients2D[hash[lane] & 7];
        g.x[lane] = row[0];
        g.y[lane] = row[1];
    }
    return g;
}

struct Gradient3D4 { Float4 x, y, z; };
// The gradients of the permutation entries at four indices (each at most 511).
inline Gradient3D4 Gradient3D(Int4 index)
{
    const Int4 packed = { kPackedGradients3D.entries[index[0]], kPackedGradients3D.entries[index[1]],
        kPackedGradients3D.entries[index[2]], kPackedGradients3D.entries[index[3]] };
    // Each left shift brings one byte to the top and the arithmetic right shift extends its sign,
    // so 0xFF comes back as -1. For 0x00FF00FF the result is (-1, 0, -1).
    return { __builtin_convertvector((packed << 24) >> 24, Float4), __builtin_convertvector((packed << 16) >> 24, Float4),
        __builtin_convertvector((packed << 8) >> 24, Float4) };
}

inline Float4 Lerp(Float4 a, Float4 b, Float4 t) { return a + t * (b - a); }

struct LatticeCoordinate
{
    Int4 i0;
    Int4 i1;  // i0 + 1, not wrapped: up to 256
    Float4 t;
};
inline LatticeCoordinate Cell(Float4 q, float f)
{
    LatticeCoordinate cell;
    NoiseLatticeCell4(q * f, cell.i0, cell.t);
    // Index 256 reads the second copy of the permutation, whose first entry equals entry 0, so the
    // noise repeats every 256 cells without a seam.
    cell.i1 = cell.i0 + 1;
    return cell;
}
}

void NoiseLatticeCell4(Float4 x, Int4& index, Float4& t)
{
    const Float4 cell = FloorFloat4(x);
    // NaN and infinities have no cell: offset 0 in cell 0.
    const Float4 offset = x - cell;
    t = offset >= 0.0f && offset < 1.0f ? offset : SplatFloat4(0.0f);
    // cell modulo 256 while still a float: exact, since dividing by 256 keeps every bit.
    const Float4 reduced = cell - 256.0f * FloorFloat4(cell * (1.0f / 256.0f));
    // Cell 300 becomes 44 and cell -1 becomes 255. An infinite cell gives NaN, which fails both
    // comparisons and becomes 0, so the conversion below stays defined.
    const Float4 wrapped = reduced >= 0.0f && reduced < 256.0f ? reduced : SplatFloat4(0.0f);
    index = __builtin_convertvector(wrapped, Int4) & kLatticeMask;
}

template<>
NoiseDerivatives4 NoiseDerivative4<1>(Float4 a, Float4, Float4, float f)
{
    const LatticeCoordinate ca = Cell(a, f);
    // Gradient +1 for an even entry, -1 for an odd one.
    const Float4 g0 = 1.0f - 2.0f * __builtin_convertvector(Permute4(ca.i0) & 1, Float4);
    const Float4 g1 = 1.0f - 2.0f * __builtin_convertvector(Permute4(ca.i1) & 1, Float4);
    const Float4 t = ca.t;
    // The difference of the two corner ramps, g1 * (t - 1) at the right corner and g0 * t at the
    // left; the product rule multiplies it by the derivative of the fade.
    const Float4 blend = g1 * (t - 1.0f) - g0 * t;
    const Float4 dn = g0 + Fade(t) * (g1 - g0) + FadeDerivative(t) * blend;
    // The factor f is the chain rule for the scaled coordinate. The 2 brings the noise to a peak
    // of 1: with g0 = 1 and g1 = -1 both ramps are 0.5 at t = 0.5.
    return { 2.0f * f * dn, SplatFloat4(0.0f) };
}

template<>
NoiseDerivatives4 NoiseDerivative4<2>(Float4 a, Float4 b, Float4, float f)
{
    const LatticeCoordinate ca = Cell(a, f);
    const LatticeCoordinate cb = Cell(b, f);
    const Int4 pa0 = Permute4(ca.i0);
    const Int4 pa1 = Permute4(ca.i1);
    // A hash is at most 255 and a corner index at most 256, so the sum stays within the 512
    // entries. The first digit in a corner's name is its step along a, the second its step along
    // b.
    const Gradient2D4 g00 = Gradient2D(Permute4(pa0 + cb.i0));
    const Gradient2D4 g10 = Gradient2D(Permute4(pa1 + cb.i0));
    const Gradient2D4 g01 = Gradient2D(Permute4(pa0 + cb.i1));
    const Gradient2D4 g11 = Gradient2D(Permute4(pa1 + cb.i1));
    const Float4 ta = ca.t, tb = cb.t;
    // Each corner's value is its gradient dotted with the offset from that corner, hence the -1 on
    // the axes where the corner lies one cell further.
    const Float4 c00 = g00.x * ta + g00.y * tb;
    const Float4 c10 = g10.x * (ta - 1.0f) + g10.y * tb;
    const Float4 c01 = g01.x * ta + g01.y * (tb - 1.0f);
    const Float4 c11 = g11.x * (ta - 1.0f) + g11.y * (tb - 1.0f);
    const Float4 u = Fade(ta), v = Fade(tb), du = FadeDerivative(ta), dv = FadeDerivative(tb);
    const Float4 corners = c00 - c10 - c01 + c11;
    // The first part blends the corner gradients and the du part blends the value differences
    // across a: (c10 - c00) + v * corners runs from c10 - c00 at v = 0 to c11 - c01 at v = 1.
    const Float4 dnda = g00.x + u * (g10.x - g00.x) + v * ((g01.x - g00.x) + u * (g00.x - g10.x - g01.x + g11.x))
        + du * ((c10 - c00) + v * corners);
    const Float4 dndb = g00.y + u * (g10.y - g00.y) + v * ((g01.y - g00.y) + u * (g00.y - g10.y - g01.y + g11.y))
        + dv * ((c01 - c00) + u * corners);
    const float scale = f * kNormalization2D;
    return { scale * dnda, scale * dndb };
}

template<>
NoiseDerivatives4 NoiseDerivative4<3>(Float4 a, Float4 b, Float4 c, float f)
{
    const LatticeCoordinate ca = Cell(a, f);
    const LatticeCoordinate cb = Cell(b, f);
    const LatticeCoordinate cc = Cell(c, f);
    const Int4 pa[2] = { Permute4(ca.i0), Permute4(ca.i1) };
    const Int4 ib[2] = { cb.i0, cb.i1 };
    const Int4 ic[2] = { cc.i0, cc.i1 };
    const Float4 ta = ca.t, tb = cb.t, tc = cc.t;
    // Corner j, k, l: its value and its gradient's a and b parts.
    Float4 value[2][2][2], ga[2][2][2], gb[2][2][2];
    for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 2; ++k)
        {
            // The hash over a and b is shared by both corners along c; the last hash step is
            // already built into the packed gradient table.
            const Int4 pab = Permute4(pa[j] + ib[k]);
            for (int l = 0; l < 2; ++l)
            {
                const Gradient3D4 g = Gradient3D(pab + ic[l]);
                // The c part of the gradient counts in the value alone, since no derivative along
                // c is returned.
                value[j][k][l] = g.x * (ta - float(j)) + g.y * (tb - float(k)) + g.z * (tc - float(l));
                ga[j][k][l] = g.x;
                gb[j][k][l] = g.y;
            }
        }
    // There is no fade derivative for c, for the same reason; w serves just as a blend weight.
    const Float4 u = Fade(ta), v = Fade(tb), w = Fade(tc), du = FadeDerivative(ta), dv = FadeDerivative(tb);
    auto blend = [&](const Float4 (&n)[2][2][2]) {
        return Lerp(Lerp(Lerp(n[0][0][0], n[1][0][0], u), Lerp(n[0][1][0], n[1][1][0], u), v),
            Lerp(Lerp(n[0][0][1], n[1][0][1], u), Lerp(n[0][1][1], n[1][1][1], u), v), w);
    };
    // Along a: the corner values' differences across a, blended over b and c.
    const Float4 acrossA = Lerp(Lerp(value[1][0][0] - value[0][0][0], value[1][1][0] - value[0][1][0], v),
        Lerp(value[1][0][1] - value[0][0][1], value[1][1][1] - value[0][1][1], v), w);
    // Here the blend over a comes first and the difference across b second; linear blending gives
    // the same result in either order.
    const Float4 acrossB = Lerp(Lerp(value[0][1][0], value[1][1][0], u) - Lerp(value[0][0][0], value[1][0][0], u),
        Lerp(value[0][1][1], value[1][1][1], u) - Lerp(value[0][0][1], value[1][0][1], u), w);
    const Float4 dnda = blend(ga) + du * acrossA;
    const Float4 dndb = blend(gb) + dv * acrossB;
    // Unlike the 1D and 2D versions, this one applies no factor besides the chain rule's f.
    return { f * dnda, f * dndb };
}

template<int Dimensions>
NoiseDerivatives4 FractalNoiseDerivative4(Float4 a, Float4 b, Float4 c, float f, int32_t octaves, float octaveScale,
    float octaveMultiplier)
{
    NoiseDerivatives4 sum = NoiseDerivative4<Dimensions>(a, b, c, f);
    float total = 1.0f;
    float weight = 1.0f;
    float frequency = f;
    // The first octave is already in the sum, so a count of 1 or less leaves plain noise. With
    // three octaves, scale 2 and multiplier 0.5, the frequencies are f, 2f and 4f, the weights 1,
    // 0.5 and 0.25, and the divisor 1.75.
    for (int32_t octave = 1; octave < octaves; ++octave)
    {
        frequency *= octaveScale;
        weight *= octaveMultiplier;
        const NoiseDerivatives4 layer = NoiseDerivative4<Dimensions>(a, b, c, frequency);
        sum.a += weight * layer.a;
        sum.b += weight * layer.b;
        total += weight;
    }
    const float inverse = 1.0f / total;
    return { sum.a * inverse, sum.b * inverse };
}

template<int Dimensions, bool Fractal>
void NoiseCurl4(Float4 x, Float4 y, Float4 z, const NoiseCurlSettings& settings, Float4 field[3])
{
    const Float4 X = x + settings.offset[0];
    const Float4 Y = y + settings.offset[1];
    const Float4 Z = z + settings.offset[2];
    // The coordinates are taken by value, so the scroll added for one sample does not carry over
    // into the next.
    auto sample = [&](Float4 a, Float4 b, Float4 c) {
        // The scroll moves the last coordinate the dimension count reads.
        if constexpr (Dimensions == 1)
            a += settings.scroll;
        else if constexpr (Dimensions == 2)
            b += settings.scroll;
        else
            c += settings.scroll;
        if constexpr (Fractal)
            return FractalNoiseDerivative4<Dimensions>(a, b, c, settings.frequency, settings.octaves, settings.octaveScale,
                settings.octaveMultiplier);
        else
            return NoiseDerivative4<Dimensions>(a, b, c, settings.frequency);
    };
    const NoiseDerivatives4 p1 = sample(Z, Y, X);           // (dP1/dz, dP1/dy)
    // The shift by 100 separates the potentials: with X = Y = Z = s the samples read (s, s, s), (s
    // + 100, s, s) and (s, s + 100, s), where unshifted ones would all read the same point.
    const NoiseDerivatives4 p2 = sample(X + 100.0f, Z, Y);  // (dP2/dx, dP2/dz)
    const NoiseDerivatives4 p3 = sample(Y, X + 100.0f, Z);  // (dP3/dy, dP3/dx)
    // A curl has no divergence, so the field swirls particles around instead of gathering them at
    // points. In 1D the b parts are 0 and each component is a single derivative.
    field[0] = p3.a - p2.b;
    field[1] = p1.a - p3.b;
    field[2] = p2.a - p1.b;
}

// The template bodies live in this source file, so other files can link only against the
// combinations instantiated here; a new one needs its own line.
template NoiseDerivatives4 FractalNoiseDerivative4<1>(Float4, Float4, Float4, float, int32_t, float, float);
template NoiseDerivatives4 FractalNoiseDerivative4<2>(Float4, Float4, Float4, float, int32_t, float, float);
template NoiseDerivatives4 FractalNoiseDerivative4<3>(Float4, Float4, Float4, float, int32_t, float, float);
template void NoiseCurl4<1, false>(Float4, Float4, Float4, const NoiseCurlSettings&, Float4[3]);
template void NoiseCurl4<2, false>(Float4, Float4, Float4, const NoiseCurlSettings&, Float4[3]);
template void NoiseCurl4<3, false>(Float4, Float4, Float4, const NoiseCurlSettings&, Float4[3]);
template void NoiseCurl4<1, true>(Float4, Float4, Float4, const NoiseCurlSettings&, Float4[3]);
template void NoiseCurl4<2, true>(Float4, Float4, Float4, const NoiseCurlSettings&, Float4[3]);
template void NoiseCurl4<3, true>(Float4, Float4, Float4, const NoiseCurlSettings&, Float4[3]);
