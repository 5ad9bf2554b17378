#pragma once

#include <cstdint>

#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Math/Matrix4x4f.h"

// Per-eye matrices, viewports and scissors of a device that renders both eyes. Matrix kinds are
// the indices of the built-in matrices: 0 projection, 1 view, 3 view-projection.
struct StereoDeviceState
{
    enum { kEyeCount = 2, kMatrixKindCount = 21 };

    Matrix4x4f matrices[kEyeCount][kMatrixKindCount];
    RectInt viewports[kEyeCount];
    RectInt scissors[kEyeCount];
    bool mirrorMonoMatrices = false;   // the device's mono view and projection setters also set both eyes

    void SetMirrorMonoMatrices(bool mirror) { mirrorMonoMatrices = mirror; }
    bool GetMirrorMonoMatrices() const { return mirrorMonoMatrices; }

    void Reset();
    // Stores the matrix; a view or projection also refreshes the eye's view-projection. Eyes
    // outside 0 and 1 and unknown kinds are ignored.
    void SetStereoMatrix(int32_t eye, int32_t kind, const Matrix4x4f& matrix);
    // Identity for eyes or kinds out of range.
    const Matrix4x4f& GetStereoMatrix(int32_t eye, int32_t kind) const;
    // View-projection = projection × view of that eye.
    void UpdateStereoViewProjection(int32_t eye);
};
