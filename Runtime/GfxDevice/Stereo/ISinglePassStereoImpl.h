#pragma once

#include <cstdint>

#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Shaders/FastPropertyName.h"

class VertexDeclaration;
struct DrawBuffersRange;
struct GfxBuffer;
struct Matrix4x4f;
struct Vector4f;
struct VertexStreamSource;

// What a back end does for a device that renders both eyes of a stereo view in one pass: set
// the viewport and scissor without storing them, make an eye's constants current, keep the two
// stereo constant blocks (0 shared, 1 per eye) on the GPU, and draw with or without doubled
// instances.
class ISinglePassStereoImpl
{
public:
    virtual void ApplyViewport(const RectInt& rect) = 0;
    virtual void EnableScissor() = 0;
    virtual void ApplyScissorRect(const RectInt& rect) = 0;
    // Eye 0, 1, or 2 for the shared set; eyeIndexOnly skips constants both eyes share.
    virtual void ActivateEyeConstants(int32_t eye, bool eyeIndexOnly) = 0;
    virtual void CreateStereoConstantBuffer(int32_t block, FastPropertyName name, uint32_t size, const void* data) = 0;
    // A whole 1088-byte block, 64 bytes or 16 bytes at a byte offset of a block.
    virtual void UpdateStereoConstantBuffer(int32_t block, const void* data) = 0;
    virtual void UpdateStereoConstantMatrix(int32_t block, uint32_t offset, const Matrix4x4f* matrix) = 0;
    virtual void UpdateStereoConstantVector(int32_t block, uint32_t offset, const Vector4f* vector) = 0;
    // The device's buffer draw; doubleInstances sends twice the instance count.
    virtual void DrawBuffersImpl(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount, const DrawBuffersRange* ranges,
        int32_t rangeCount, VertexDeclaration* declaration, int32_t largestVertexCount, bool doubleInstances) = 0;

    bool usesEyeIndexArray = false;   // both eyes drawn from one draw with an array of eye indices

protected:
    ~ISinglePassStereoImpl() = default;
};

// The stereo back end of a device that has none of its own: every operation does nothing.
class DefaultGfxDeviceImpl : public ISinglePassStereoImpl
{
public:
    void ApplyViewport(const RectInt&) override {}
    void EnableScissor() override {}
    void ApplyScissorRect(const RectInt&) override {}
    void ActivateEyeConstants(int32_t, bool) override {}
    void CreateStereoConstantBuffer(int32_t, FastPropertyName, uint32_t, const void*) override {}
    void UpdateStereoConstantBuffer(int32_t, const void*) override {}
    void UpdateStereoConstantMatrix(int32_t, uint32_t, const Matrix4x4f*) override {}
    void UpdateStereoConstantVector(int32_t, uint32_t, const Vector4f*) override {}
    void DrawBuffersImpl(GfxBuffer*, const VertexStreamSource*, int32_t, const DrawBuffersRange*, int32_t, VertexDeclaration*, int32_t, bool) override {}
};
