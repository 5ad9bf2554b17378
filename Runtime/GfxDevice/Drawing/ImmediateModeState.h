#pragma once

#include <cstdint>

#include "Runtime/Graphics/Mesh/DynamicVBO/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Vertices/VertexChannelsInfo.h"

class GfxDevice;
class MeshVertexFormat;

// One vertex of immediate-mode drawing as it goes into dynamic geometry: position, normal,
// colour and texture coordinates 0 to 3, all floats, 88 bytes.
struct ImmediateVertex
{
    float position[3];
    float normal[3];
    float color[4];
    float texCoords[4][3];
};
static_assert(sizeof(ImmediateVertex) == 88);

// Vertices given one call at a time between Begin and End, collected into chunks of the
// device's dynamic geometry and drawn at End or whenever a chunk fills.
class ImmediateModeState
{
public:
    enum { kChunkVertices = 768 };

    explicit ImmediateModeState(GfxDevice& device);
    ~ImmediateModeState();
    ImmediateModeState(const ImmediateModeState&) = delete;
    ImmediateModeState& operator=(const ImmediateModeState&) = delete;

    // Ignored while a primitive is open. noShaderCheck draws even without a bound program.
    void Begin(int32_t primitive, uint32_t channels, bool noShaderCheck);
    void Vertex(float x, float y, float z);
    void Normal(float x, float y, float z);
    void Color(float r, float g, float b, float a);
    void TexCoordAll(float x, float y, float z);
    void TexCoord(int32_t unit, float x, float y, float z);
    void End();
    // Position and normal 0, colour white, texture coordinates 0.
    void ResetCurrentVertex();

    bool IsPrimitiveOpen() const { return m_WritePtr != nullptr; }
    // The layout of ImmediateVertex, for the declaration of a channel mask.
    static const VertexChannelsInfo& GetVertexLayout();

private:
    bool RequestChunk();

    GfxDevice& m_Device;
    uint32_t m_Channels = 0;
    MeshVertexFormat* m_VertexFormat;    // owned
    uint8_t* m_WritePtr = nullptr;       // null while no primitive is open
    DynamicVBOChunkHandle m_Chunk;
    ImmediateVertex m_Current;
    float m_ExtraTexCoords[4][3];        // units 4 to 7: kept, never drawn
    ImmediateVertex m_SavedVertex;       // continues a strip in the next chunk
    int32_t m_VertexCount = 0;
    int32_t m_Primitive = 0;
    int32_t m_Capacity = kChunkVertices;
    bool m_NoShaderCheck = false;
};
