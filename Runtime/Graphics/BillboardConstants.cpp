/*
 * Derives a billboard's facing basis from a camera matrix and hands it to shaders through the
 * device's built-in vectors and one keyword. The free function and the scope share one set of
 * looked-up slots. The scope copies the vectors and the keyword state when constructed, forwards
 * to the free function, and on destruction writes the copies back if a call went through it.
 */
#include "Runtime/Graphics/BillboardConstants.h"

#include <cmath>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"

namespace
{
struct BillboardSlots
{
    int32_t vectors[3];     // normal, tangent, camera parameters
    int32_t faceCameraPosition;
};

const BillboardSlots& GetBillboardSlots()
{
    // Looked up on the first call and reused afterwards, so later calls do no name search.
    static const BillboardSlots slots {
        {GetBuiltinVectorIndex("vorel_BillboardNormal"), GetBuiltinVectorIndex("vorel_BillboardTangent"), GetBuiltinVectorIndex("vorel_BillboardCameraParams")},
        ShaderKeyword::Create("BILLBOARD_FACE_CAMERA_POS"),
    };
    return slots;
}
}

float SetBillboardConstants(ShaderKeywordSet& keywords, GfxDevice& device, bool faceCameraPosition, const Matrix4x4f& cameraMatrix, const Vector3f& cameraPosition)
{
    const BillboardSlots& slots = GetBillboardSlots();
    keywords.Set(slots.faceCameraPosition, faceCameraPosition);

    // The third column serves as forward. Its cross product with world up is horizontal: (0, 0, 1)
    // gives the normal (-1, 0, 0).
    const Vector3f forward(cameraMatrix.Get(0, 2), cameraMatrix.Get(1, 2), cameraMatrix.Get(2, 2));
    const Vector3f up = Vector3f::yAxis;
    Vector3f normal = Cross(forward, up);
    // Looking straight up or down: the camera's own right axis.
    if (SqrMagnitude(normal) <= 1e-6f)
        normal = Vector3f(cameraMatrix.Get(0, 0), cameraMatrix.Get(1, 0), cameraMatrix.Get(2, 0));
    else
        normal = normal / Magnitude(normal);
    Vector3f tangent = Cross(up, normal);
    const float tangentLength = Magnitude(tangent);
    // A normal parallel to up gives a zero tangent, which must not be divided by its length.
    if (tangentLength > 0.0f)
        tangent = tangent / tangentLength;
    // A normal of (1, 0, 0) gives atan2(-1, 0) = -1.5708, which the next step lifts by a full turn
    // to 4.7124.
    float angle = std::atan2(-normal.x, normal.z);
    if (angle < 0.0f)
        angle += 6.2831855f;

    device.SetBuiltinVector(slots.vectors[0], Vector4f(normal.x, normal.y, normal.z, 0.0f));
    device.SetBuiltinVector(slots.vectors[1], Vector4f(tangent.x, tangent.y, tangent.z, 0.0f));
    device.SetBuiltinVector(slots.vectors[2], Vector4f(cameraPosition.x, cameraPosition.y, cameraPosition.z, angle));
    return angle;
}

BillboardConstantsScope::BillboardConstantsScope(ShaderKeywordSet& keywords, GfxDevice& device)
    : m_Keywords(keywords), m_Device(device)
{
    const BillboardSlots& slots = GetBillboardSlots();
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // A negative slot has no stored value to index, so zeros are kept for it.
    for (int i = 0; i < 3; ++i)
        m_Saved[i] = slots.vectors[i] >= 0 ? values.vectors[slots.vectors[i]] : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    m_SavedFaceCameraPosition = keywords.IsEnabled(slots.faceCameraPosition);
}

BillboardConstantsScope::~BillboardConstantsScope()
{
    // An unused scope must not overwrite what others set during its lifetime.
    if (!m_Modified)
        return;
    const BillboardSlots& slots = GetBillboardSlots();
    m_Keywords.Set(slots.faceCameraPosition, m_SavedFaceCameraPosition);
    for (int i = 0; i < 3; ++i)
        m_Device.SetBuiltinVector(slots.vectors[i], m_Saved[i]);
}

float BillboardConstantsScope::SetBillboardConstants(bool faceCameraPosition, const Matrix4x4f& cameraMatrix, const Vector3f& cameraPosition)
{
    m_Modified = true;
    return ::SetBillboardConstants(m_Keywords, m_Device, faceCameraPosition, cameraMatrix, cameraPosition);
}
