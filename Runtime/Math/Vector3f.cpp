/*
 * Builds unit vectors and perpendicular pairs with a defined result for degenerate input.
 * OrthoNormalize falls back on PerpendicularVector, and NormalizeSafely derives its reciprocal
 * length from the outputs of NormalizeByLargestComponent.
 */
#include "Runtime/Math/Vector3f.h"

#include <cmath>

void OrthoNormalize(Vector3f* u, Vector3f* v)
{
    const float uLength = Magnitude(*u);
    if (uLength > 1e-5f)
        *u /= uLength;
    else
        *u = Vector3f::xAxis;

    *v -= *u * Dot(*u, *v);
    // The projection is removed with u already at unit length, so a tiny remainder means v was
    // nearly parallel to u or nearly zero.
    const float vLength = Magnitude(*v);
    if (vLength < 1e-5f)
        *v = PerpendicularVector(*u);
    else
        *v /= vLength;
}

Vector3f PerpendicularVector(const Vector3f& n)
{
    // Whichever pair is chosen has squares summing to at least about 0.5 for a unit n, so the root
    // is never near zero.
    if (std::fabs(n.z) > 0.70710677f)
    {
        const float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    const float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

Vector3f NormalizeByLargestComponent(const Vector3f& v, float epsilon, float* reciprocalRoot, float* largestComponent)
{
    Vector3f kept;
    for (int i = 0; i < 3; ++i)
        kept[i] = std::fabs(v[i]) <= epsilon ? 0.0f : v[i];

    const float ax = std::fabs(kept.x);
    const float ay = std::fabs(kept.y);
    const float az = std::fabs(kept.z);
    int largest;
    if (ay > ax)
        largest = az > ay ? 2 : 1;
    else
        largest = az > ax ? 2 : 0;

    // The strict comparisons above give index 0 on ties, so an all-zero vector always lands here.
    if (largest == 0 && ax <= 0.0f)
    {
        *reciprocalRoot = 0.0f;
        *largestComponent = 1.0f;
        return Vector3f::yAxis;
    }

    const int first = (largest + 1) % 3;
    const int second = (largest + 2) % 3;
    const float magnitude = std::fabs(kept[largest]);
    const float a = kept[first] / magnitude;
    const float b = kept[second] / magnitude;
    // Both ratios are at most 1 in size, so the sum stays between 1 and 3. For (2, -4, 4) it is 1
    // + 0.25 + 1 = 2.25, giving root 2/3.
    const float sum = a * a + b * b + 1.0f;
    const float root = static_cast<float>(1.0 / std::sqrt(static_cast<double>(sum)));

    Vector3f unit;
    unit[first] = a * root;
    unit[second] = b * root;
    unit[largest] = kept[largest] < 0.0f ? -root : root;
    *reciprocalRoot = root;
    *largestComponent = magnitude;
    return unit;
}

Vector3f NormalizeSafely(const Vector3f& v, float epsilon, float* reciprocalLength)
{
    float root;
    float largest;
    const Vector3f unit = NormalizeByLargestComponent(v, epsilon, &root, &largest);
    *reciprocalLength = root / largest;
    return unit;
}
