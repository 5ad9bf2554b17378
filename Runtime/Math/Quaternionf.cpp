/*
 * Implements the quaternion functions that need branches, trigonometry or a detour through a
 * matrix. LookRotationToQuaternion and FromToRotation build a Matrix3x3f first and convert it with
 * MatrixToQuaternion.
 */
#include "Runtime/Math/Quaternionf.h"

#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Vector3f.h"

#include <algorithm>
#include <cmath>

Quaternionf QuaternionTripleProduct(const Quaternionf& a, const Quaternionf& b, const Quaternionf& c)
{
    return (a * b) * c;
}

Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    float cosine = Dot(a, b);
    Quaternionf target = b;
    if (cosine < 0.0f)
    {
        // Negating b keeps its rotation but makes the dot product positive, so the arc is at most
        // a quarter turn.
        cosine = -cosine;
        target = -b;
    }

    if (cosine < 0.95f)
    {
        const float angle = std::acos(cosine);
        // With the cosine in [0, 0.95) the sine stays above 0.31, so this division cannot blow up.
        const float inverseSine = 1.0f / std::sin(angle);
        return (a * std::sin((1.0f - t) * angle) + target * std::sin(t * angle)) * inverseSine;
    }

    const Quaternionf blended = a + (target - a) * t;
    return blended * (1.0f / std::sqrt(Dot(blended, blended)));
}

float QuaternionAngle(const Quaternionf& a, const Quaternionf& b)
{
    // Rounding can push the dot product just over 1, where acos would return NaN.
    return 2.0f * std::acos(std::min(std::fabs(Dot(a, b)), 1.0f));
}

bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf* q)
{
    Matrix3x3f rotation;
    if (!LookRotationToMatrix(forward, up, &rotation))
        return false;
    MatrixToQuaternion(rotation, q);
    return true;
}

Quaternionf FromToRotation(const Vector3f& from, const Vector3f& to)
{
    Matrix3x3f rotation;
    FromToRotationMatrix(from, to, &rotation);
    Quaternionf q;
    MatrixToQuaternion(rotation, &q);
    return q;
}

Quaternionf NormalizeOrIdentity(const Quaternionf& q)
{
    const float squared = Dot(q, q);
    // The negated comparison also catches NaN, which fails every ordered comparison.
    if (!(squared > 1e-30f))
        return Quaternionf::identity;
    return q * (1.0f / std::sqrt(squared));
}
