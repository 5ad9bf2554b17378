/*
 * Gathers vertices handed over one call at a time into memory of the device's dynamic vertex
 * buffer and draws them. The attribute calls only change m_Current; Vertex adds the position and
 * copies the whole struct through m_WritePtr, which is non-null exactly while a primitive is open.
 * End releases and draws what was written, and Vertex calls it too when a chunk fills, then asks
 * for the next chunk. The GfxDevice methods at the end forward to this state.
 */
#include "Runtime/GfxDevice/Drawing/ImmediateModeState.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
VertexChannelsInfo MakeImmediateLayout()
{
    VertexChannelsInfo layout = {};
    layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat32, 3};
    layout.channels[kVertexChannelNormal] = ChannelInfo{0, 12, kChannelFormatFloat32, 3};
    layout.channels[kVertexChannelColor] = ChannelInfo{0, 24, kChannelFormatFloat32, 4};
    // The offsets follow ImmediateVertex and must change with it: units 0 to 3 start at 40, 52, 64
    // and 76, and the last ends at 76 + 12 = 88, the size of the struct.
    for (uint8_t unit = 0; unit < 4; ++unit)
        layout.channels[kVertexChannelTexCoord0 + unit] = ChannelInfo{0, static_cast<uint8_t>(40 + 12 * unit), kChannelFormatFloat32, 3};
    return layout;
}

void SetFloats(float* destination, float x, float y, float z)
{
    destination[0] = x;
    destination[1] = y;
    destination[2] = z;
}
}

const VertexChannelsInfo& ImmediateModeState::GetVertexLayout()
{
    static const VertexChannelsInfo s_Layout = MakeImmediateLayout();
    return s_Layout;
}

ImmediateModeState::ImmediateModeState(GfxDevice& device)
    : m_Device(device)
    , m_VertexFormat(NewObjectWithLabel<MeshVertexFormat>(kMemGfxDevice, GetVertexLayout()))
{
    ResetCurrentVertex();
    m_SavedVertex = m_Current;
}

ImmediateModeState::~ImmediateModeState()
{
    DeleteObjectWithLabel(m_VertexFormat, kMemGfxDevice);
}

void ImmediateModeState::ResetCurrentVertex()
{
    std::memset(&m_Current, 0, sizeof(m_Current));
    std::memset(m_ExtraTexCoords, 0, sizeof(m_ExtraTexCoords));
    for (float& component : m_Current.color)
        component = 1.0f;
}

bool ImmediateModeState::RequestChunk()
{
    DynamicVBO* vbo = m_Device.GetDynamicVBO();
    // A whole chunk is asked for up front, since the final vertex count is not known yet. On
    // refusal m_WritePtr keeps its value, which is null here because both callers run with the
    // primitive closed.
    if (vbo == nullptr || !vbo->GetChunk16(sizeof(ImmediateVertex), static_cast<uint32_t>(m_Capacity), 0, m_Primitive, &m_Chunk))
        return false;
    m_WritePtr = static_cast<uint8_t*>(m_Chunk.vbPtr);
    return m_WritePtr != nullptr;
}

void ImmediateModeState::Begin(int32_t primitive, uint32_t channels, bool noShaderCheck)
{
    if (IsPrimitiveOpen())
        return;
    m_Primitive = primitive;
    m_Channels = channels;
    m_NoShaderCheck = noShaderCheck;
    m_Chunk.Reset();
    RequestChunk();
    // Attributes set before Begin are dropped here, so a primitive starts from the defaults.
    ResetCurrentVertex();
}

void ImmediateModeState::Vertex(float x, float y, float z)
{
    if (!IsPrimitiveOpen())
        return;
    SetFloats(m_Current.position, x, y, z);
    std::memcpy(m_WritePtr, &m_Current, sizeof(m_Current));
    m_WritePtr += sizeof(m_Current);
    ++m_VertexCount;
    // With 768 vertices this keeps index 766, while m_Current still holds index 767 when the chunk
    // fills. Because 768 is even, the strip's triangles keep their winding in the next chunk.
    if (m_VertexCount == m_Capacity - 1 && m_Primitive == kPrimitiveTriangleStrip)
        m_SavedVertex = m_Current;
    if (m_VertexCount < m_Capacity)
        return;

    // A full chunk is drawn and the primitive goes on in a new one; a strip carries its last
    // two vertices over so that no triangle is lost.
    End();
    m_Chunk.Reset();
    // 768 is a multiple of 2, 3 and 4, so separate lines, triangles and quads end with the chunk
    // and carry nothing over. After a refusal the primitive stays closed and further vertices are
    // ignored until the next Begin.
    if (!RequestChunk() || m_Primitive != kPrimitiveTriangleStrip)
        return;
    std::memcpy(m_WritePtr, &m_SavedVertex, sizeof(m_SavedVertex));
    std::memcpy(m_WritePtr + sizeof(m_SavedVertex), &m_Current, sizeof(m_Current));
    m_WritePtr += 2 * sizeof(m_Current);
    m_VertexCount = 2;
}

void ImmediateModeState::Normal(float x, float y, float z)
{
    SetFloats(m_Current.normal, x, y, z);
}

void ImmediateModeState::Color(float r, float g, float b, float a)
{
    m_Current.color[0] = r;
    m_Current.color[1] = g;
    m_Current.color[2] = b;
    m_Current.color[3] = a;
}

void ImmediateModeState::TexCoordAll(float x, float y, float z)
{
    for (int32_t unit = 0; unit < 8; ++unit)
        TexCoord(unit, x, y, z);
}

void ImmediateModeState::TexCoord(int32_t unit, float x, float y, float z)
{
    if (unit >= 0 && unit < 4)
        SetFloats(m_Current.texCoords[unit], x, y, z);
    else if (unit >= 4 && unit < 8)
        SetFloats(m_ExtraTexCoords[unit - 4], x, y, z);
}

void ImmediateModeState::End()
{
    if (!IsPrimitiveOpen())
        return;
    const int32_t primitives = GetPrimitiveCount(m_Primitive, m_VertexCount);
    const bool shaderBound = m_NoShaderCheck || m_Device.IsShaderActive(1);
    if (!shaderBound)
        LogFormatted(kLogModeError, 0, __LINE__, "GL.End requires material.SetPass before!");
    VertexDeclaration* declaration = m_VertexFormat->GetVertexDeclaration(m_Device, m_Channels);
    DynamicVBO* vbo = m_Device.GetDynamicVBO();
    // The chunk is given back even when nothing will be drawn, and before the draw that reads it.
    vbo->ReleaseChunk(m_Chunk, static_cast<uint32_t>(m_VertexCount), 0);
    if (primitives > 0 && shaderBound)
        vbo->DrawChunk(m_Chunk, declaration, nullptr, 0);
    // The primitive type, channels and shader flag stay set, because Vertex continues with them
    // after a full chunk.
    m_Chunk.Reset();
    m_WritePtr = nullptr;
    m_VertexCount = 0;
}

void GfxDevice::ImmediateBegin(int32_t primitive, uint32_t channels)
{
    m_Immediate->Begin(primitive, channels, false);
}

void GfxDevice::ImmediateVertex(float x, float y, float z)
{
    m_Immediate->Vertex(x, y, z);
}

void GfxDevice::ImmediateNormal(float x, float y, float z)
{
    m_Immediate->Normal(x, y, z);
}

void GfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    m_Immediate->Color(r, g, b, a);
}

void GfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    m_Immediate->TexCoordAll(x, y, z);
}

void GfxDevice::ImmediateTexCoord(int32_t unit, float x, float y, float z)
{
    m_Immediate->TexCoord(unit, x, y, z);
}

void GfxDevice::ImmediateEnd()
{
    m_Immediate->End();
}
