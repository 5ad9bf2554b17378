#include "Platform/GIKit/GIKitSolver.h"

#include <cmath>

namespace
{
// Basis functions and their convolution-normalised scales, as the probes' shading expects.
const float kNormalization[Enlighten::kProbeCoefficientCount] = {
    0.28209478f, -0.32573497f, 0.32573497f, -0.32573497f, 0.27313709f, -0.27313709f, 0.07884789f, -0.27313709f, 0.13656855f,
};

void EvaluateBasis(float x, float y, float z, float basis[Enlighten::kProbeCoefficientCount])
{
    basis[0] = 0.2820948f;
    basis[1] = -0.48860252f * y;
    basis[2] = 0.48860252f * z;
    basis[3] = -0.48860252f * x;
    basis[4] = 1.0925485f * x * y;
    basis[5] = -1.0925485f * y * z;
    basis[6] = 0.9461747f * (z * z - 1.0f / 3.0f);
    basis[7] = -1.0925485f * x * z;
    basis[8] = 0.54627424f * (x * x - y * y);
}

void TexelDirection(int32_t face, float u, float v, float direction[3])
{
    const float directions[6][3] = { { 1, -v, -u }, { -1, -v, u }, { u, 1, v }, { u, -1, -v }, { u, -v, 1 }, { -u, -v, -1 } };
    for (int32_t axis = 0; axis < 3; ++axis)
        direction[axis] = directions[face][axis];
}
}

namespace Enlighten
{
void ProjectEnvironmentToSH(const float* cube, int32_t resolution, float scale, float out[kProbeFloatCount])
{
    for (int32_t i = 0; i < kProbeFloatCount; ++i)
        out[i] = 0.0f;
    if (cube == nullptr || resolution <= 0)
        return;
    for (int32_t face = 0; face < 6; ++face)
    {
        float sums[3][kProbeCoefficientCount] = {};
        float totalWeight = 0.0f;
        for (int32_t row = 0; row < resolution; ++row)
        {
            for (int32_t column = 0; column < resolution; ++column)
            {
                const float u = -1.0f + (2.0f * float(column) + 1.0f) / float(resolution);
                const float v = -1.0f + (2.0f * float(row) + 1.0f) / float(resolution);
                const float d = 1.0f + u * u + v * v;
                const float weight = 4.0f / (d * std::sqrt(d));
                float direction[3];
                TexelDirection(face, u, v, direction);
                const float inverseLength = 1.0f / std::sqrt(d);
                float basis[kProbeCoefficientCount];
                EvaluateBasis(direction[0] * inverseLength, direction[1] * inverseLength, direction[2] * inverseLength, basis);
                const float* texel = cube + ((face * resolution + row) * resolution + column) * 4;
                for (int32_t channel = 0; channel < 3; ++channel)
                    for (int32_t index = 0; index < kProbeCoefficientCount; ++index)
                        sums[channel][index] += basis[index] * weight * texel[channel];
                totalWeight += weight;
            }
        }
        const float faceScale = 4.0f * 3.14159265f / totalWeight / 6.0f * scale;
        for (int32_t channel = 0; channel < 3; ++channel)
            for (int32_t index = 0; index < kProbeCoefficientCount; ++index)
                out[channel * kProbeCoefficientCount + index] += sums[channel][index] * kNormalization[index] * faceScale;
    }
}
}
