#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/ThreadSharedObject.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"

class Camera;
class Shader;
class ShadowMapCache;
class SharedRendererScene;

// One drawn (node, material slot) pair of a camera render, with what sorting it needs.
struct ObjectListEntry
{
    Shader* shader;                 // the replacement shader when one is set, else the material's
    uint32_t materialKey;           // material id's low 12 bits in bits 20-31; custom-property hash in 0-19
    uint32_t nodeIndex;
    int16_t renderQueue;
    uint16_t subMeshIndex;
    int16_t subShaderIndex;         // -1 without replacement
    uint16_t materialIndexAndFlag;  // material index in bits 1-15
    float sortDistance;             // larger is nearer
    float viewDepth;                // camera-space depth, positive in front of the camera
    uint32_t instancingKey;         // (mesh key << 16) | sub-mesh with instancing, else 0
    int32_t sortingKey;
    uint32_t sortingGroup;          // group index in bits 12-31 (0xFFFFF none), order in 0-11
};

enum RenderLoopSortMode : int32_t
{
    kSortPerspective = 1,   // by distance from the camera position
    kSortOrthographic = 2,  // by depth along the view direction
    kSortCustomAxis = 3,
};

// A sorting group as the object lists read it: its members sort with its bounds and key.
struct SortingGroupSortData
{
    AABB bounds;
    int32_t sortingKey;
};

enum : int32_t
{
    kLastOpaqueRenderQueue = 2500,   // queues above it draw as transparent
};

// The camera-space z of a point (negative in front of the camera): the matrix's third row.
inline float GetCameraSpaceDepth(const Matrix4x4f& worldToCamera, const Vector3f& point)
{
    return worldToCamera.Get(2, 0) * point.x + worldToCamera.Get(2, 1) * point.y + worldToCamera.Get(2, 2) * point.z + worldToCamera.Get(2, 3);
}

// The sub-mesh a node draws for a material slot: the slot's index past the node's first
// sub-mesh, limited to the last sub-mesh of a static batch.
uint32_t GetNodeSubMeshIndex(const RenderNode& node, int32_t materialIndex);

// The render queue of a shader's sub-shader (negative: of the shader itself); the default queue
// without a shader.
int32_t GetShaderRenderQueue(const Shader* shader, int32_t subShader);

// What every render loop of one camera render shares: the camera's sorting data and the opaque
// and transparent object lists built from the render nodes. Render jobs hold references; the
// last release frees it. Made per camera render in "TempJobAlloc" memory.
class RenderLoopContext : public ThreadSharedObject<RenderLoopContext>
{
public:
    // The context of one render over the queue's nodes, stored in slot (cleared again when the
    // context dies).
    static RenderLoopContext* Create(Camera& camera, RenderNodeQueue& nodeQueue, RenderNodeQueue* commandBufferQueue, RenderLoopContext** slot);

    explicit RenderLoopContext(MemLabelId label);
    ~RenderLoopContext() override;

    // The camera's matrix, rectangle, position, type and transparency sorting (the graphics
    // settings' when the camera uses the default).
    void SetupCameraData(const Camera& camera);
    // Sort values of a bounds centre with the node's sort bias.
    void CalculateSortValues(const Vector3f& center, float sortBias, float& sortDistance, float& viewDepth) const;
    // The lists of the prepared nodes: one entry per drawn material slot, queues up to 2500
    // opaque, the rest transparent. Shadow-only nodes and slots without a loaded material draw
    // nothing; with a replacement shader a slot without a matching sub-shader draws nothing.
    void BuildObjectLists(const ShaderReplaceData& replace);
    // Holds a reference to the scene of the render (dropping the one held before) and reads its
    // node queues when none were given.
    void SetScene(SharedRendererScene* scene);

    Camera* m_Camera = nullptr;
    Matrix4x4f m_WorldToCamera = Matrix4x4f::identity;   // third row: camera-space depth
    float m_CameraRect[4] = {};
    Vector3f m_CameraPosition = Vector3f::zero;
    Vector3f m_SortAxis = Vector3f(0, 0, 1);
    int32_t m_CameraType = 1;
    int32_t m_SortMode = kSortPerspective;
    int32_t m_OpaqueSortMode = 0;   // 0 the device's choice, 1 front to back, 2 no distance sort
    uint8_t m_Flag = 0;
    uint8_t m_HasReplacementShader = 0;
    int32_t m_StackMode = 2;
    SharedRendererScene* m_Scene = nullptr;   // one reference held; may be null
    ShadowMapCache* m_ShadowMapCache = nullptr;
    RenderNodeQueue* m_NodeQueue = nullptr;
    RenderNodeQueue* m_CommandBufferQueue = nullptr;
    const SortingGroupSortData* m_SortingGroups = nullptr;
    uint32_t m_SortingGroupCount = 0;
    dynamic_array<ObjectListEntry> m_OpaqueObjects { kMemTempJobAlloc };
    dynamic_array<ObjectListEntry> m_TransparentObjects { kMemTempJobAlloc };
    ShaderReplaceData m_NoReplacement;
    RenderLoopContext** m_OwnerSlot = nullptr;
};
