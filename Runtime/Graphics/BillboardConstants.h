#pragma once

#include "Runtime/Math/Vector4f.h"

class GfxDevice;
struct Matrix4x4f;
struct ShaderKeywordSet;
struct Vector3f;

// Sets "BILLBOARD_FACE_CAMERA_POS" in keywords by faceCameraPosition and writes the billboard
// normal, tangent and camera parameters (position, angle) built from the camera matrix into the
// device's built-in vectors. Returns the angle around the world up axis, in [0, 2 pi).
float SetBillboardConstants(ShaderKeywordSet& keywords, GfxDevice& device, bool faceCameraPosition, const Matrix4x4f& cameraMatrix, const Vector3f& cameraPosition);

// Keeps the billboard vectors and keyword as it found them: constants set through it are undone
// when it ends. For renders that set billboard constants of their own, such as shadow maps.
class BillboardConstantsScope
{
public:
    BillboardConstantsScope(ShaderKeywordSet& keywords, GfxDevice& device);
    ~BillboardConstantsScope();
    BillboardConstantsScope(const BillboardConstantsScope&) = delete;
    BillboardConstantsScope& operator=(const BillboardConstantsScope&) = delete;

    float SetBillboardConstants(bool faceCameraPosition, const Matrix4x4f& cameraMatrix, const Vector3f& cameraPosition);

private:
    ShaderKeywordSet& m_Keywords;
    GfxDevice& m_Device;
    Vector4f m_Saved[3];
    bool m_SavedFaceCameraPosition = false;
    bool m_Modified = false;
};
