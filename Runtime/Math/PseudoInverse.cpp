#include "Runtime/Math/PseudoInverse.h"

#include "Runtime/Math/Quaternionf.h"

// Branch-free singular value decomposition A = U·Σ·Vᵀ: Jacobi sweeps with quaternion Givens rotations
// diagonalise AᵀA (giving V), B = A·V has its columns sorted by length, and a Givens QR step on B gives
// U and the singular values. Every decision is a lane select.
namespace
{
const int kJacobiSweeps = 5;
const float kGivensGamma = 5.8284273f; // 3 + 2√2
const float kCosPiOver8 = 0.9238795f;
const float kSinPiOver8 = 0.38268343f;
const float kQrEpsilon = 1e-15f;
const float kSingularEpsilon = 1e-6f;

float SelectLess(float a, float b, float ifLess, float otherwise)
{
    return a < b ? ifLess : otherwise;
}

float Dot3(Float4 a, Float4 b)
{
    const Float4 product = a * b;
    return product[0] + product[1] + product[2];
}

// The symmetric matrix AᵀA by its six distinct entries.
struct Symmetric
{
    float s00, s11, s22, s01, s02, s12;
};

// Conjugates S by the approximate Givens rotation about axis k, (p, q, k) cyclic, that shrinks s_pq,
// and appends the rotation to v.
void JacobiRotate(float& spp, float& sqq, float& spq, float& spk, float& sqk, int k, Quaternionf& v)
{
    // Half-angle cosine and sine; angles beyond the approximation's range take π/8 instead.
    const float approximateCh = 2.0f * (spp - sqq);
    const float approximateSh = spq;
    const float inverseLength = 1.0f / __builtin_sqrtf(approximateCh * approximateCh + approximateSh * approximateSh);
    const float shTerm = kGivensGamma * approximateSh * approximateSh;
    const float chSquared = approximateCh * approximateCh;
    const float ch = SelectLess(shTerm, chSquared, approximateCh * inverseLength, kCosPiOver8);
    const float sh = SelectLess(shTerm, chSquared, approximateSh * inverseLength, kSinPiOver8);

    Quaternionf rotation(0.0f, 0.0f, 0.0f, ch);
    rotation[k] = sh;
    v = v * rotation;

    const float c = ch * ch - sh * sh;
    const float s = 2.0f * ch * sh;
    const float a = spp, b = spq, d = sqq;
    spp = c * c * a + 2.0f * c * s * b + s * s * d;
    sqq = s * s * a - 2.0f * c * s * b + c * c * d;
    spq = (c * c - s * s) * b - c * s * (a - d);
    const float pk = spk, qk = sqk;
    spk = c * pk + s * qk;
    sqk = c * qk - s * pk;
}

Quaternionf JacobiEigenvectors(Symmetric S)
{
    Quaternionf v(0.0f, 0.0f, 0.0f, 1.0f);
    for (int sweep = 0; sweep < kJacobiSweeps; ++sweep)
    {
        JacobiRotate(S.s00, S.s11, S.s01, S.s02, S.s12, 2, v);
        JacobiRotate(S.s11, S.s22, S.s12, S.s01, S.s02, 0, v);
        JacobiRotate(S.s22, S.s00, S.s02, S.s12, S.s01, 1, v);
    }
    return v;
}

// Puts the longer column of the pair first. The exchange negates one of the two columns (the moved-up
// one when NegateFirst) so that it is V·R for a quarter turn R and V stays a rotation.
template<bool NegateFirst>
void SortPair(Float4& bp, Float4& bq, Float4& vp, Float4& vq, float& rhoP, float& rhoQ)
{
    const Int4 swap = SplatFloat4(rhoP) < SplatFloat4(rhoQ);
    const Float4 oldBp = bp, oldVp = vp;
    bp = swap ? (NegateFirst ? -bq : bq) : bp;
    bq = swap ? (NegateFirst ? oldBp : -oldBp) : bq;
    vp = swap ? (NegateFirst ? -vq : vq) : vp;
    vq = swap ? (NegateFirst ? oldVp : -oldVp) : vq;
    const float oldRhoP = rhoP;
    rhoP = SelectLess(rhoP, rhoQ, rhoQ, rhoP);
    rhoQ = SelectLess(oldRhoP, rhoQ, oldRhoP, rhoQ);
}

// One Givens step of the QR decomposition: zeroes row q of column p and accumulates the rotation into U.
template<int p, int q>
inline void QrRotate(Float4* rows, Float4* u)
{
    const float a1 = rows[p][p];
    const float a2 = rows[q][p];
    const float rho = __builtin_sqrtf(a1 * a1 + a2 * a2);
    float sh = SelectLess(kQrEpsilon, rho, a2, 0.0f);
    float ch = __builtin_fabsf(a1) + SelectLess(rho, kQrEpsilon, kQrEpsilon, rho);
    const float swappedCh = SelectLess(a1, 0.0f, sh, ch);
    sh = SelectLess(a1, 0.0f, ch, sh);
    ch = swappedCh;
    const float inverseLength = 1.0f / __builtin_sqrtf(ch * ch + sh * sh);
    ch *= inverseLength;
    sh *= inverseLength;

    const Float4 c = SplatFloat4(ch * ch - sh * sh);
    const Float4 s = SplatFloat4(2.0f * ch * sh);
    const Float4 rowP = rows[p], rowQ = rows[q];
    rows[p] = c * rowP + s * rowQ;
    rows[q] = c * rowQ - s * rowP;
    const Float4 uP = u[p], uQ = u[q];
    u[p] = c * uP + s * uQ;
    u[q] = c * uQ - s * uP;
}

// The columns of q's rotation matrix, lane 3 zero.
void RotationColumns(const Quaternionf& q, Float4* columns)
{
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    columns[0] = Float4{1.0f - 2.0f * (yy + zz), 2.0f * (xy + wz), 2.0f * (xz - wy), 0.0f};
    columns[1] = Float4{2.0f * (xy - wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz + wx), 0.0f};
    columns[2] = Float4{2.0f * (xz + wy), 2.0f * (yz - wx), 1.0f - 2.0f * (xx + yy), 0.0f};
}

Float4 Lane(Float4 v, int lane)
{
    return SplatFloat4(v[lane]);
}
}

Float3x3 PseudoInverse3x3(const Float3x3& matrix)
{
    const Float4 xyz = (Float4)Int4{-1, -1, -1, 0};
    const Float4 a0 = (Float4)((Int4)matrix.c0 & (Int4)xyz);
    const Float4 a1 = (Float4)((Int4)matrix.c1 & (Int4)xyz);
    const Float4 a2 = (Float4)((Int4)matrix.c2 & (Int4)xyz);

    const Symmetric S = {Dot3(a0, a0), Dot3(a1, a1), Dot3(a2, a2), Dot3(a0, a1), Dot3(a0, a2), Dot3(a1, a2)};
    Quaternionf q = JacobiEigenvectors(S);
    q = q * (1.0f / __builtin_sqrtf(Dot(q, q)));
    Float4 v[3];
    RotationColumns(q, v);

    Float4 b[3];
    for (int j = 0; j < 3; ++j)
        b[j] = a0 * Lane(v[j], 0) + a1 * Lane(v[j], 1) + a2 * Lane(v[j], 2);

    float rho[3] = {Dot3(b[0], b[0]), Dot3(b[1], b[1]), Dot3(b[2], b[2])};
    SortPair<false>(b[0], b[1], v[0], v[1], rho[0], rho[1]);
    SortPair<true>(b[0], b[2], v[0], v[2], rho[0], rho[2]);
    SortPair<false>(b[1], b[2], v[1], v[2], rho[1], rho[2]);

    // The QR step mixes rows, so B is held by rows from here on.
    Float4 rows[3] = {{b[0][0], b[1][0], b[2][0], 0.0f}, {b[0][1], b[1][1], b[2][1], 0.0f}, {b[0][2], b[1][2], b[2][2], 0.0f}};
    Float4 u[3] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};
    QrRotate<0, 1>(rows, u);
    QrRotate<0, 2>(rows, u);
    QrRotate<1, 2>(rows, u);

    // V · diag(1/σ) · Uᵀ, with the reciprocal of a tiny singular value replaced by 0.
    Float4 scaled[3];
    for (int i = 0; i < 3; ++i)
    {
        const float sigma = rows[i][i];
        const float reciprocal = SelectLess(__builtin_fabsf(sigma), kSingularEpsilon, 0.0f, 1.0f / sigma);
        scaled[i] = v[i] * SplatFloat4(reciprocal);
    }
    Float3x3 result;
    Float4* columns[3] = {&result.c0, &result.c1, &result.c2};
    for (int j = 0; j < 3; ++j)
        *columns[j] = scaled[0] * Lane(u[0], j) + scaled[1] * Lane(u[1], j) + scaled[2] * Lane(u[2], j);
    return result;
}
