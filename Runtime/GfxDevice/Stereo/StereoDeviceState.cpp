#include "Runtime/GfxDevice/Stereo/StereoDeviceState.h"

namespace
{
bool IsEye(int32_t eye)
{
    return eye == 0 || eye == 1;
}

bool IsKind(int32_t kind)
{
    return kind >= 0 && kind < StereoDeviceState::kMatrixKindCount;
}
}

void StereoDeviceState::Reset()
{
    for (auto& eyeMatrices : matrices)
    {
        for (Matrix4x4f& matrix : eyeMatrices)
            matrix.SetIdentity();
    }
    for (int32_t eye = 0; eye < kEyeCount; ++eye)
    {
        viewports[eye] = RectInt(0, 0, 0, 0);
        scissors[eye] = RectInt(0, 0, 0, 0);
    }
    mirrorMonoMatrices = false;
}

void StereoDeviceState::SetStereoMatrix(int32_t eye, int32_t kind, const Matrix4x4f& matrix)
{
    if (!IsEye(eye) || !IsKind(kind))
        return;
    matrices[eye][kind] = matrix;
    if (kind == 0 || kind == 1)
        UpdateStereoViewProjection(eye);
}

const Matrix4x4f& StereoDeviceState::GetStereoMatrix(int32_t eye, int32_t kind) const
{
    if (!IsEye(eye) || !IsKind(kind))
        return Matrix4x4f::identity;
    return matrices[eye][kind];
}

void StereoDeviceState::UpdateStereoViewProjection(int32_t eye)
{
    if (!IsEye(eye))
        return;
    MultiplyMatrices4x4(matrices[eye][0], matrices[eye][1], &matrices[eye][3]);
}
