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

// q / |q|, or the identity when |q|² is not above 1e-30 (a zero or non-number rotation).
inline Float4 QuaternionNormalizeSafeFloat4(Float4 q)
{
    const Float4 lengthSquared = DotFloat4(q, q);
    return lengthSquared[0] > 1e-30f ? q * RsqrtFloat4(lengthSquared) : kIdentityQuaternion;
}

// 1 / s per lane, 0 where |s| is below 1e-9, so a collapsed scale never divides.
inline Float4 InverseScaleFloat4(Float4 s)
{
    return AbsFloat4(s) < 1e-9f ? Float4{0.0f, 0.0f, 0.0f, 0.0f} : ReciprocalFloat4(s);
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

// The rotation of (w x, w y, w z, qw): q scaled toward identity by w, normalised (a degenerate
// result is the identity).
inline Float4 QuaternionWeightFloat4(Float4 q, float w)
{
    return QuaternionNormalizeSafeFloat4(q * Float4{w, w, w, 1.0f});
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

// The inverse transform: q' = conj(q), s' = 1 / s, t' = s' * rotate(q', -t).
inline xform XformInverse(const xform& x)
{
    xform result;
    result.q = QuaternionConjugateFloat4(x.q);
    result.s = InverseScaleFloat4(x.s);
    result.t = result.s * RotateFloat4(result.q, -x.t);
    return result;
}

// x scaled toward the identity by w: t = w t, the rotation by QuaternionWeightFloat4, unit scale.
inline xform XformWeight(const xform& x, float w)
{
    return xform { w * x.t, QuaternionWeightFloat4(x.q, w), kUnitScale };
}

// x reflected in the y-z plane: t = (-x, y, z, 0), q = (x, -y, -z, w); the scale is kept.
inline xform XformMirror(const xform& x)
{
    return xform { Float4{-x.t[0], x.t[1], x.t[2], 0.0f}, x.q * Float4{1.0f, -1.0f, -1.0f, 1.0f}, x.s };
}
