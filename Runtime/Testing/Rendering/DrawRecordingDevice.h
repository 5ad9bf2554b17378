/*
 * Turns draw calls into records that a test can inspect after the code under test has run. Buffer
 * draws become Draw entries in call order, and null-geometry draws become text lines in a separate
 * list, so the order between the two kinds is not kept. The world matrix is read at the moment of
 * the draw, so it must be set before it. Declarations handed out by the device stay owned by it,
 * and recorded draws only point at them.
 */
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/Vertices/VertexDeclaration.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/DynamicVBO/DynamicVBO.h"
#include "Runtime/Strings/StringUtility.h"

// A null device that keeps what each draw was given: the ranges, the indices and the first
// stream's bytes (copied at the call, as dynamic geometry is reused), the declaration and the
// world matrix. Declarations it hands out remember their layout.
class DrawRecordingDevice : public GfxDeviceNull
{
public:
    struct LayoutDeclaration : VertexDeclaration
    {
        explicit LayoutDeclaration(const VertexChannelsInfo& channels) : VertexDeclaration(channels), layout(channels) {}
        VertexChannelsInfo layout;
    };

    struct Draw
    {
        std::vector<DrawBuffersRange> ranges;
        std::vector<uint32_t> indices;      // the whole index buffer, empty without one
        std::vector<uint8_t> vertices;      // the whole first stream
        uint32_t stride = 0;
        int32_t streamCount = 0;
        int32_t indexSize = 0;
        // Borrowed from the caller; one made by GetVertexDeclaration lives as long as its entry in
        // the device's declarations, and can be cast to LayoutDeclaration to read its layout.
        VertexDeclaration* declaration = nullptr;
        Matrix4x4f world;

        // Index counts from the start of the copied stream, with nothing from the ranges added:
        // stride 20, index 2 and byteOffset 12 give byte 52. There is no bounds check, and the
        // pointer lasts only while vertices is unchanged.
        const float* Vertex(int32_t index, int32_t byteOffset = 0) const
        {
            return reinterpret_cast<const float*>(vertices.data() + size_t(index) * stride + byteOffset);
        }
    };

    DrawRecordingDevice() : GfxDeviceNull(true) {}

    void DrawBuffers(GfxBuffer* indexBuffer, int32_t indexSize, const VertexStreamSource* streams, int32_t streamCount,
        const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration) override
    {
        Draw draw;
        draw.ranges.assign(ranges, ranges + rangeCount);
        draw.indexSize = indexSize;
        draw.streamCount = streamCount;
        draw.declaration = declaration;
        draw.world = GetWorldMatrix();
        if (const uint8_t* bytes = GetBufferData(indexBuffer))
        {
            // The bound drops a partial index at the end: 7 bytes of 2-byte indices are read at 0,
            // 2 and 4, and offset 6 stops the loop. The index size must be 1 to 4, to advance the
            // loop and to fit in index.
            for (uint32_t offset = 0; offset + indexSize <= indexBuffer->desc.size; offset += indexSize)
            {
                uint32_t index = 0;
                // Copying into a zeroed 32-bit value widens 16-bit indices on a little-endian
                // machine.
                std::memcpy(&index, bytes + offset, indexSize);
                draw.indices.push_back(index);
            }
        }
        if (streamCount > 0 && streams[0].buffer != nullptr)
        {
            const uint8_t* bytes = GetBufferData(streams[0].buffer);
            draw.vertices.assign(bytes, bytes + streams[0].buffer->desc.size);
            draw.stride = streams[0].stride;
        }
        draws.push_back(std::move(draw));
    }

    void DrawNullGeometry(int32_t topology, int32_t vertexCount, int32_t instanceCount) override
    {
        nullDraws.push_back(FormatString("DrawNullGeometry %d %d %d", topology, vertexCount, instanceCount).c_str());
    }
    void DrawNullGeometryIndexed(int32_t topology, GfxBuffer* indexBuffer, int32_t indexCount, int32_t instanceCount, int32_t baseVertex) override
    {
        // The second number is the index buffer's stride, or 0 without a buffer.
        nullDraws.push_back(FormatString("DrawNullGeometryIndexed %d %u %d %d %d", topology, indexBuffer != nullptr ? indexBuffer->desc.stride : 0u, indexCount, instanceCount, baseVertex).c_str());
    }
    void DrawNullGeometryIndirect(int32_t topology, uint32_t argumentsBufferID, uint32_t argumentOffset) override
    {
        nullDraws.push_back(FormatString("DrawNullGeometryIndirect %d %u %u", topology, argumentsBufferID, argumentOffset).c_str());
    }
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override
    {
        // Keeps the address, not the values, so a sheet changed later shows its new contents here.
        boundSheets.push_back(&properties);
    }
    bool IsShaderActive(int32_t stage) override
    {
        return stage >= 0 && stage < kShaderStageCount && activeStages[stage];
    }
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override
    {
        // Equal channels still give a new declaration per call, so compare layouts, not pointers.
        // The unique_ptr keeps addresses stable as the vector grows.
        declarations.push_back(std::make_unique<LayoutDeclaration>(channels));
        return declarations.back().get();
    }

    // Without granted geometry every chunk request fails.
    DynamicVBO* CreateDynamicVBO() override
    {
        // The flag is read at creation, so set it before the geometry is first asked for.
        if (grantGeometry)
            return GfxDeviceNull::CreateDynamicVBO();
        return NewObjectWithLabel<DynamicVBO>(m_MemLabel);
    }

    void SetRenderer(int32_t renderer) { m_Renderer = renderer; }

    std::vector<Draw> draws;
    std::vector<std::string> nullDraws;
    std::vector<const ShaderPropertySheet*> boundSheets;
    bool grantGeometry = true;
    bool activeStages[kShaderStageCount] = {false, true, false, false, false, false};
    std::vector<std::unique_ptr<LayoutDeclaration>> declarations;
};
