#pragma once

#include "Runtime/Animation/Blobs/BlobTransfer.h"
#include "Runtime/Math/Float4.h"

// Translation, rotation quaternion (x, y, z, w) and per-axis scale; w of t and s carries nothing.
// A fresh xform is the identity.
struct xform
{
    Float4 t = {0.0f, 0.0f, 0.0f, 0.0f};
    Float4 q = {0.0f, 0.0f, 0.0f, 1.0f};
    Float4 s = {1.0f, 1.0f, 1.0f, 1.0f};

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobField(transfer, t, "t");
        TransferBlobField(transfer, q, "q");
        TransferBlobField(transfer, s, "s");
    }
};
static_assert(sizeof(xform) == 48 && alignof(xform) == 16);

inline constexpr Float4 kIdentityQuaternion = {0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Float4 kUnitScale = {1.0f, 1.0f, 1.0f, 1.0f};

// a followed by b: t = a.t + rotate(a.q, a.s * b.t), q = a.q * b.q (not renormalised), s = a.s * b.s.
inline xform XformMul(const xform& a, const xform& b)
{
    xform result;
    result.t = a.t + RotateFloat4(a.q, a.s * b.t);
    result.q = QuaternionMultiplyFloat4(a.q, b.q);
    result.s = a.s * b.s;
    return result;
}

// The reciprocal of each scale component, 0 where it is too small to divide by.
inline Float4 InverseScaleFloat4(Float4 scale)
{
    const Float4 magnitude = scale < 0.0f ? -scale : scale;
    return magnitude < 1e-9f ? Float4{0.0f, 0.0f, 0.0f, 0.0f} : 1.0f / scale;
}

// b relative to a, so that XformMul(a, result) is b: t = rotate(conj(a.q), b.t - a.t) / a.s,
// q = conj(a.q) * b.q, s = b.s / a.s.
inline xform XformInvMul(const xform& a, const xform& b)
{
    const Float4 inverseRotation = QuaternionConjugateFloat4(a.q);
    const Float4 inverseScale = InverseScaleFloat4(a.s);
    xform result;
    result.t = RotateFloat4(inverseRotation, b.t - a.t) * inverseScale;
    result.q = QuaternionMultiplyFloat4(inverseRotation, b.q);
    result.s = b.s * inverseScale;
    return result;
}

// The rotation of (w x, w y, w z, qw): q scaled toward identity by w, normalised.
inline Float4 QuaternionWeightFloat4(Float4 q, float w)
{
    return NormalizeFloat4(q * Float4{w, w, w, 1.0f});
}

// a + w (b - a) per lane.
inline Float4 LerpFloat4(Float4 a, Float4 b, float w)
{
    return a + w * (b - a);
}

// normalise(a + w (b aligned to a - a)).
inline Float4 QuaternionBlendFloat4(Float4 a, Float4 b, float w)
{
    return NormalizeFloat4(a + w * (QuaternionAlignFloat4(a, b) - a));
}
