/*
 * Keeps a list of light halos and draws the visible ones as glowing squares that face the camera.
 * RenderHalos moves each halo into view space, culls it, and copies the survivors into blocks; one
 * BuildHaloGeometry job per block writes the vertices, and a single strip draw covers them all.
 * The jobs may run after RenderHalos has returned, so they read only their own allocation, which
 * FreeHaloJobData releases at the end. The one manager instance exists between CreateHaloManager
 * and DestroyHaloManager.
 */
#include "Runtime/Camera/Lighting/HaloManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/DynamicVBO/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"

namespace
{
HaloManager* s_HaloManager = nullptr;

// The member order and the 24-byte size (12 + 4 + 8) must match the position, colour and texture
// coordinate channels that RenderHalos declares for the draw.
struct HaloVertex
{
    Vector3f position;
    PackedColorRGBA color;
    Vector2f uv;
};
static_assert(sizeof(HaloVertex) == 24);

// What one geometry job draws: up to 64 halos, seen from the camera at cameraPosition.
struct HaloJobBlock
{
    // Copies rather than pointers, because the manager's list can change while the render thread
    // still reads the block.
    HaloRecord halos[HaloManager::kHalosPerJob];
    Vector3f cameraPosition;
    int32_t count;
    bool stereo;
};

// Leads the job data, so a job reaches its block from the geometry records it is given.
struct alignas(32) HaloJobHeader
{
    HaloJobBlock* blocks;
    bool linear;
};
// BuildHaloGeometry finds the header by stepping back one header size from the first record, so
// the header fills exactly one record's place.
static_assert(sizeof(HaloJobHeader) == sizeof(DynamicVBOGeometryJobRecord));

uint8_t ToLinear(uint8_t value)
{
    const float linear = GammaToLinearSpace(float(value) / 255.0f);
    return uint8_t(std::clamp(linear * 255.0f + 0.5f, 0.0f, 255.0f));
}

// Full colour from twice its size away, fading to nearly black at its size.
PackedColorRGBA HaloColor(const HaloRecord& halo, bool linear)
{
    PackedColorRGBA color = halo.color;
    const float z = halo.viewPosition.z;
    if (z > -2.0f * halo.size)
    {
        // The factor e runs from 1 at the halo's size to 256 at twice its size. At z = -1.5 and
        // size 1 it is floor(382.5 - 255 + 0.5) + 1 = 129, so a red of 200 becomes 200 x 129 / 256
        // = 100. A size of 0 does not reach this division: culling leaves only z <= 0, which fails
        // the test above.
        const int32_t e = std::clamp(int32_t(std::floor(-255.0f * z / halo.size - 255.0f + 0.5f)) + 1, 0, 256);
        color.r = uint8_t(color.r * e / 256);
        color.g = uint8_t(color.g * e / 256);
        color.b = uint8_t(color.b * e / 256);
        color.a = uint8_t(color.a * e / 256);
    }
    if (linear)
    {
        color.r = ToLinear(color.r);
        color.g = ToLinear(color.g);
        color.b = ToLinear(color.b);
    }
    return color;
}

// One strip per halo: the centre, a little towards the camera, alternating with the nine
// points of a square ring around the halo, the centre repeated at both ends so consecutive halos
// join through degenerate triangles.
void BuildHaloGeometry(void* data, uint32_t index)
{
    const DynamicVBOGeometryJobRecord& record = static_cast<const DynamicVBOGeometryJobRecord*>(data)[index];
    const HaloJobHeader& header = *reinterpret_cast<const HaloJobHeader*>(static_cast<const uint8_t*>(data) - sizeof(HaloJobHeader));
    const HaloJobBlock& block = header.blocks[index];
    HaloVertex* out = static_cast<HaloVertex*>(record.vertexData);
    if (out == nullptr)
        return;
    // The first point is repeated as the ninth to close the ring. The texture coordinates are
    // (ring + 1) / 2, in the same order.
    static const float kRing[9][2] = { {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0} };
    static const float kRingUV[9][2] = { {0, 0.5f}, {0, 0}, {0.5f, 0}, {1, 0}, {1, 0.5f}, {1, 1}, {0.5f, 1}, {0, 1}, {0, 0.5f} };
    for (int32_t h = 0; h < block.count; ++h)
    {
        const HaloRecord& halo = block.halos[h];
        const PackedColorRGBA color = HaloColor(halo, header.linear);
        const float s = halo.size;
        const Vector3f& v = halo.viewPosition;
        // View space looks down -z, so adding to z moves the centre nearer: at z = -10 and size 1
        // it is at -9.667.
        const HaloVertex centre { Vector3f(v.x, v.y, v.z + 0.333f * s), color, Vector2f(0.5f, 0.5f) };
        *out++ = centre;
        // One centre, nine centre and ring pairs, and two closing centres make 1 + 18 + 2 = 21
        // vertices. That must equal kVerticesPerHalo, since RenderHalos sizes the vertex memory
        // with it.
        for (int32_t i = 0; i < 9; ++i)
        {
            *out++ = centre;
            *out++ = HaloVertex { Vector3f(v.x + kRing[i][0] * s, v.y + kRing[i][1] * s, v.z), color, Vector2f(kRingUV[i][0], kRingUV[i][1]) };
        }
        *out++ = centre;
        *out++ = centre;
    }
}

// The job data belong to the jobs: a threaded device runs them later, on the render thread, so
// the data are freed when the last job is done, not when the render returns.
void FreeHaloJobData(void* records)
{
    FreeWithLabel(static_cast<uint8_t*>(records) - sizeof(HaloJobHeader), kMemTempJobAlloc);
}
}

void CreateHaloManager()
{
    if (s_HaloManager == nullptr)
        s_HaloManager = NewObjectWithLabel<HaloManager>(kMemRenderer);
}

void DestroyHaloManager()
{
    HaloManager* manager = s_HaloManager;
    s_HaloManager = nullptr;
    if (manager != nullptr)
        DeleteObjectWithLabel(manager, kMemRenderer);
}

HaloManager* GetHaloManagerPtr()
{
    return s_HaloManager;
}

HaloManager& GetHaloManager()
{
    return *s_HaloManager;
}

// The new record has no transform, so RenderHalos skips it until UpdateHalo gives it one.
// Appending the last handle plus one keeps the list in ascending order.
int32_t HaloManager::AddHalo()
{
    HaloRecord record;
    record.color = PackedColorRGBA(0, 0, 0, 255);
    record.handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    m_Halos.push_back(record);
    return record.handle;
}

void HaloManager::UpdateHalo(int32_t handle, Transform* transform, PackedColorRGBA color, int32_t layerBit, const Light* light, float size)
{
    for (HaloRecord& record : m_Halos)
    {
        if (record.handle != handle)
            continue;
        // The pointers are kept, not owned. RenderHalos reads the transform at each render, so the
        // halo must be deleted or updated before its transform goes away.
        record.transform = transform;
        record.color = color;
        record.layerBit = layerBit;
        record.light = light;
        record.size = size;
        return;
    }
}

void HaloManager::DeleteHalo(int32_t handle)
{
    for (size_t i = 0; i < m_Halos.size(); ++i)
    {
        if (m_Halos[i].handle == handle)
        {
            m_Halos.erase(m_Halos.begin() + i);
            return;
        }
    }
}

const HaloRecord* HaloManager::FindHalo(int32_t handle) const
{
    for (const HaloRecord& record : m_Halos)
        if (record.handle == handle)
            return &record;
    return nullptr;
}

bool HaloManager::HasHalosToRender(const RenderLoopContext* context) const
{
    return !m_Halos.empty() && (context == nullptr || context->m_HasReplacementShader == 0);
}

void HaloManager::RenderHalos(const Camera& camera, ShaderPassContext& context, const Matrix4x4f& worldToCamera)
{
    // A material still on an earlier shader is not drawn with.
    bool current = m_Material != nullptr;
    if (GraphicsSettings* settings = GetGraphicsSettings())
        current = GetBuiltinShaderMaterial(settings->GetBuiltinShaderSettings(kBuiltinShaderLightHalo), m_Material, 1);
    if (!current || m_Halos.empty() || !IsGfxDevice())
        return;
    Shader* shader = m_Material->GetShader();
    const int32_t subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : -1;

    // Rounded up and sized for the whole list before culling: 65 halos give (65 + 63) / 64 = 2
    // blocks, though fewer may be filled.
    const size_t jobCount = (m_Halos.size() + kHalosPerJob - 1) / kHalosPerJob;
    uint8_t* jobData = static_cast<uint8_t*>(AllocateWithLabel(sizeof(HaloJobHeader) + jobCount * (sizeof(DynamicVBOGeometryJobRecord) + sizeof(HaloJobBlock)),
        alignof(HaloJobHeader), kMemTempJobAlloc, 0, __FILE__, __LINE__));
    HaloJobHeader& header = *new (jobData) HaloJobHeader();
    DynamicVBOGeometryJobRecord* records = reinterpret_cast<DynamicVBOGeometryJobRecord*>(jobData + sizeof(HaloJobHeader));
    header.blocks = reinterpret_cast<HaloJobBlock*>(records + jobCount);
    header.linear = GetActiveColorSpace() == 1;

    // Stereo rendering is not in this engine: halos are always built in view space.
    const Vector3f cameraPosition = camera.GetPosition();
    const uint32_t cullingMask = camera.GetCullingMask();
    int32_t blockCount = 0;
    HaloJobBlock* block = nullptr;
    for (HaloRecord& halo : m_Halos)
    {
        if (halo.transform == nullptr)
            continue;
        halo.worldPosition = halo.transform->GetPosition();
        halo.viewPosition = MultiplyPoint3(worldToCamera, halo.worldPosition);
        // Drops halos behind the camera or closer than their size: at size 2, z = -1.99 is dropped
        // and z = -2 is kept.
        if (halo.viewPosition.z > -halo.size || (uint32_t(halo.layerBit) & cullingMask) == 0)
            continue;
        // A block is opened only for a halo that survived culling, so no scheduled block is empty.
        // The block memory is not constructed, so its fields are set here.
        if (block == nullptr || block->count == kHalosPerJob)
        {
            records[blockCount] = DynamicVBOGeometryJobRecord();
            block = &header.blocks[blockCount++];
            block->cameraPosition = cameraPosition;
            block->count = 0;
            block->stereo = false;
        }
        block->halos[block->count++] = halo;
    }
    if (blockCount == 0)
    {
        // Nothing was scheduled, so no job will free the data.
        FreeWithLabel(jobData, kMemTempJobAlloc);
        return;
    }
    // The draw names its vertices itself: the records may be filled later, on the render thread,
    // and the jobs free them.
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangleStrip;
    for (int32_t i = 0; i < blockCount; ++i)
    {
        range.vertexCount += int32_t(header.blocks[i].count * kVerticesPerHalo);
        records[i].vertexCount = uint32_t(header.blocks[i].count * kVerticesPerHalo);
        records[i].vertexStride = sizeof(HaloVertex);
        records[i].indexStride = 2;
    }

    GfxDevice& device = GetGfxDevice();
    DynamicVBOChunkHandle chunk;
    // From here on the job data belong to the jobs and may already be freed, so the rest uses only
    // locals such as range.
    device.ScheduleDynamicVBOGeometryJobs(BuildHaloGeometry, FreeHaloJobData, nullptr, records, blockCount, kPrimitiveTriangleStrip, &chunk);
    DynamicVBO* vbo = device.GetDynamicVBO();
    if (vbo == nullptr || chunk.chunkId == DynamicVBOChunkHandle::kInvalidChunk)
        return;

    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // The vertices are already in view space, so both matrices must be identity; they are restored
    // even when the pass fails to apply.
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    if (m_Material->SetPass(0, context, subShader) >= 0)
    {
        VertexDeclaration* declaration = GetGUIVertexFormat().GetVertexDeclaration(device,
            (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0));
        vbo->DrawChunk(chunk, declaration, &range, 1);
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}
