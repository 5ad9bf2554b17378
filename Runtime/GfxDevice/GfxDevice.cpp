#include "Runtime/GfxDevice/GfxDevice.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NativeObjectTable.h"
#include "Runtime/GfxDevice/TextureIDPool.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
Mutex& GetDeviceLayerMutex()
{
    static Mutex s_Mutex;
    return s_Mutex;
}

void LogDeviceError(const char* message)
{
    LogFormatted(kLogModeError, 0, __LINE__, "%s", message);
}

// Subpass indices that write an attachment as colour, and whether any subpass reads it.
struct AttachmentUse
{
    int32_t first = 134217727;
    int32_t last = 0;
    bool input = false;
};

int32_t DeriveLoadAction(int32_t load, int32_t firstUse, int32_t subPass)
{
    if (load == kGfxLoadActionClear)
        return firstUse >= subPass ? kGfxLoadActionClear : kGfxLoadActionLoad;
    if (load == kGfxLoadActionDontCare)
        return firstUse < subPass ? kGfxLoadActionLoad : kGfxLoadActionDontCare;
    return kGfxLoadActionLoad;
}

// Resolves happen at the end of the pass, so inside it a resolved attachment is stored.
int32_t DeriveStoreAction(int32_t store, const AttachmentUse& use, int32_t subPass)
{
    if (store == kGfxStoreActionResolve || store == kGfxStoreActionStoreAndResolve)
        return kGfxStoreActionStore;
    if (store == kGfxStoreActionDontCare)
        return (use.last > subPass || use.input) ? kGfxStoreActionStore : kGfxStoreActionDontCare;
    return kGfxStoreActionStore;
}
}

void BuiltinShaderParamValues::Reset()
{
    std::memset(this, 0, sizeof(*this));
    for (int32_t i = 8; i < 16; ++i)
        vectors[i].x = 1.0f;
    for (BuiltinTextureRecord& texture : textures)
        texture = BuiltinTextureRecord{{0, 0, 1, 0, 0, -1}};
}

int32_t RenderPassSetup::Attachment::GetCubeFace() const
{
    uint32_t face = packedTarget >> 28;
    return face == 0xF ? -1 : static_cast<int32_t>(face);
}

int32_t RenderPassSetup::Attachment::GetDepthSlice() const
{
    // Sign-extend the 20-bit field.
    return static_cast<int32_t>(packedTarget << 12) >> 12;
}

uint32_t RenderPassSetup::Attachment::GetClearStencil() const
{
    uint32_t stencil;
    std::memcpy(&stencil, &clearColor.g, sizeof(stencil));
    return stencil;
}

GfxDevice::GfxDevice(MemLabelId label)
    : m_MemLabel(label)
    , m_SubPassActions(label)
    , m_RegisteredTextureIDs(label)
{
    m_BuiltinParams.Reset();
    m_WorldMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    for (VertexDeclarationLRU& lru : m_VertexDeclarationLRUs)
        lru.Reset();
}

GfxDevice::~GfxDevice()
{
    ReleaseDynamicVBO();
    for (TextureID id : m_RegisteredTextureIDs)
        GetTextureIDPool().Free(id);
    m_RegisteredTextureIDs.clear_dealloc();
}

void GfxDevice::InvalidateState()
{
    m_UserWindingFlip = false;
    m_CullModeOverride = -1;
    m_StateChanged = true;
}

void GfxDevice::SetInvertProjectionMatrix(bool enable)
{
    if (enable == m_InvertProjection)
        return;
    m_InvertProjection = enable;
    m_StateChanged = true;
    m_BuiltinParams.vectors[kBuiltinVectorProjectionParams].x = enable ? -1.0f : 1.0f;
    Matrix4x4f& projection = m_BuiltinParams.matrices[kBuiltinMatrixProjection];
    projection.Get(1, 1) = -projection.Get(1, 1);
    projection.Get(1, 3) = -projection.Get(1, 3);
    m_TransformChanged |= 2;
    UpdateViewProjectionMatrix();
}

void GfxDevice::SetWorldMatrixAndTransformFlags(const Matrix4x4f& matrix, uint32_t transformFlags)
{
    SetWorldMatrix(matrix);
    SetTransformWindingFlip((transformFlags & 4) != 0);
}

void GfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_WorldViewDirty = true;
    m_WorldMatrix = matrix;
}

void GfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_WorldViewDirty = true;
    m_BuiltinParams.changed = 1;
    Matrix4x4f* matrices = m_BuiltinParams.matrices;
    matrices[kBuiltinMatrixView] = matrix;
    matrix.InvertAffine(&matrices[kBuiltinMatrixInverseView]);
    m_WorldMatrix.SetIdentity();
    MultiplyMatrices4x4(matrices[kBuiltinMatrixProjection], matrix, &matrices[kBuiltinMatrixViewProjection]);
    m_TransformChanged |= 1;
}

void GfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_BuiltinParams.changed = 1;
    Matrix4x4f& device = m_BuiltinParams.matrices[kBuiltinMatrixProjection];
    device = matrix;
    GfxDevice& converter = IsRealGfxDevice() ? GetRealGfxDevice() : *this;
    converter.CalculateDeviceProjectionMatrix(device, GetGraphicsCaps().usesOpenGLDepthRange, m_InvertProjection);
    m_ProjectionMatrix = matrix;
    m_TransformChanged |= 2;
}

void GfxDevice::UpdateViewProjectionMatrix()
{
    m_BuiltinParams.changed = 1;
    Matrix4x4f* matrices = m_BuiltinParams.matrices;
    MultiplyMatrices4x4(matrices[kBuiltinMatrixProjection], matrices[kBuiltinMatrixView], &matrices[kBuiltinMatrixViewProjection]);
}

void GfxDevice::SetStereoActiveEyes(int32_t eyeMask)
{
    m_ActiveStereoEyes = eyeMask;
    m_StateChanged = true;
}

const Matrix4x4f& GfxDevice::GetWorldViewMatrix()
{
    if (m_WorldViewDirty)
    {
        MultiplyMatrices4x4(m_BuiltinParams.matrices[kBuiltinMatrixView], m_WorldMatrix, &m_WorldViewMatrix);
        m_WorldViewDirty = false;
    }
    return m_WorldViewMatrix;
}

void GfxDevice::CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool glDepthRange, bool invertY)
{
    const bool reversedDepth = GetGraphicsCaps().usesReversedDepth;
    if (glDepthRange)
    {
        if (reversedDepth)
        {
            for (int32_t column = 0; column < 4; ++column)
                matrix.Get(2, column) = -matrix.Get(2, column);
        }
        return;
    }
    if (invertY)
    {
        for (int32_t column = 0; column < 4; ++column)
            matrix.Get(1, column) = -matrix.Get(1, column);
    }
    // Maps clip depth -1…1 to 0…1, or to 1…0 for a reversed depth buffer.
    const float scale = reversedDepth ? -0.5f : 0.5f;
    for (int32_t column = 0; column < 4; ++column)
        matrix.Get(2, column) = scale * matrix.Get(2, column) + 0.5f * matrix.Get(3, column);
}

TextureID GfxDevice::CreateTextureID()
{
    return GetTextureIDPool().Create();
}

void GfxDevice::FreeTextureID(TextureID id)
{
    GetTextureIDPool().Free(id);
}

VertexDeclaration* GfxDevice::GetVertexDeclarationForChannels(const VertexChannelsInfo& channels, int32_t kind)
{
    if (kind < 0 || kind > 3)
        return nullptr;
    return m_VertexDeclarationLRUs[kind].Get(*this, channels);
}

void GfxDevice::RegisterNativeTexture(TextureID id, void* nativeTexture, int32_t flags)
{
    (void)flags;
    GetNativeObjectTable().UpdateResource(id.m_ID, nativeTexture);
}

void GfxDevice::UnregisterNativeTexture(TextureID id)
{
    GetNativeObjectTable().UpdateResource(id.m_ID, nullptr);
}

TextureID GfxDevice::CreateTextureIDAndRegister()
{
    TextureID id = CreateTextureID();
    m_RegisteredTextureIDs.push_back(id);
    return id;
}

void GfxDevice::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_GlobalDepthBias = bias;
    m_GlobalSlopeDepthBias = slopeBias;
    m_StateChanged = true;
}

void GfxDevice::GetGlobalDepthBias(float* bias, float* slopeBias)
{
    *bias = m_GlobalDepthBias;
    *slopeBias = m_GlobalSlopeDepthBias;
}

void GfxDevice::SaveState(GfxDeviceState& state)
{
    state.builtinParams = m_BuiltinParams;
    state.worldMatrix = m_WorldMatrix;
    state.projectionMatrix = m_ProjectionMatrix;
    state.worldViewMatrix = m_WorldViewMatrix;
    state.worldViewDirty = m_WorldViewDirty;
    state.insideFrame = m_InsideFrame;
    state.activeCubeFace = m_ActiveCubeFace;
    state.activeMipLevel = m_ActiveMipLevel;
    state.activeDepthSlice = m_ActiveDepthSlice;
    state.singlePassStereoMode = m_SinglePassStereoMode;
    state.activeStereoEyes = m_ActiveStereoEyes;
    state.invertProjection = m_InvertProjection;
    state.userWindingFlip = m_UserWindingFlip;
    state.cullModeOverride = m_CullModeOverride;
    state.globalDepthBias = m_GlobalDepthBias;
    state.globalSlopeDepthBias = m_GlobalSlopeDepthBias;
    state.stateChanged = m_StateChanged;
}

void GfxDevice::RestoreState(const GfxDeviceState& state)
{
    m_BuiltinParams = state.builtinParams;
    m_WorldMatrix = state.worldMatrix;
    m_ProjectionMatrix = state.projectionMatrix;
    m_WorldViewMatrix = state.worldViewMatrix;
    m_WorldViewDirty = state.worldViewDirty;
    m_InsideFrame = state.insideFrame;
    m_ActiveCubeFace = state.activeCubeFace;
    m_ActiveMipLevel = state.activeMipLevel;
    m_ActiveDepthSlice = state.activeDepthSlice;
    m_SinglePassStereoMode = state.singlePassStereoMode;
    m_ActiveStereoEyes = state.activeStereoEyes;
    m_InvertProjection = state.invertProjection;
    m_UserWindingFlip = state.userWindingFlip;
    m_CullModeOverride = state.cullModeOverride;
    m_GlobalDepthBias = state.globalDepthBias;
    m_GlobalSlopeDepthBias = state.globalSlopeDepthBias;
    m_StateChanged = state.stateChanged;
}

void GfxDevice::CopyStateFrom(GfxDevice& other)
{
    // The record is large (the built-in block alone is several kilobytes), so it lives on the
    // heap rather than the stack.
    GfxDeviceState* state = NewObjectWithLabel<GfxDeviceState>(kMemTempAlloc);
    state->builtinParams.Reset();
    other.SaveState(*state);
    RestoreState(*state);
    DeleteObjectWithLabel(state, kMemTempAlloc);
}

void GfxDevice::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    if (setup.colorCount < 0 || setup.colorCount > kMaxColorRenderTargets)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "SetRenderTargets: Invalid color render target count %d (at most %d)", setup.colorCount, int32_t(kMaxColorRenderTargets));
        return;
    }
    for (int32_t i = 0; i < setup.colorCount; ++i)
    {
        if (setup.color[i] != nullptr && !setup.color[i]->colorSurface)
        {
            LogDeviceError("SetRenderTargets: Cannot set a depth surface as a color render target");
            return;
        }
    }
    if (setup.depth != nullptr && setup.depth->colorSurface)
    {
        LogDeviceError("SetRenderTargets: Cannot set a color surface as a depth render target");
        return;
    }
    m_ActiveCubeFace = setup.cubeFace;
    m_ActiveMipLevel = setup.mipLevel;
    m_ActiveDepthSlice = setup.depthSlice;
    m_StateChanged = true;
    SetRenderTargetsImpl(setup);
}

bool GfxDevice::ValidateRenderPass(const RenderPassSetup& setup) const
{
    if (setup.attachments.empty())
    {
        LogDeviceError("BeginRenderPass: No attachments specified");
        return false;
    }
    if (setup.subPasses.empty())
    {
        LogDeviceError("BeginRenderPass: No subpasses specified");
        return false;
    }
    int32_t width = 0, height = 0, samples = 0;
    for (size_t i = 0; i < setup.attachments.size(); ++i)
    {
        const RenderSurfaceBase* surface = setup.attachments[i].surface;
        if (surface == nullptr)
        {
            LogDeviceError("BeginRenderPass: Attachment surface == NULL");
            return false;
        }
        if (i == 0 || width == 0 || height == 0)
        {
            width = surface->width;
            height = surface->height;
            samples = surface->samples;
        }
        if (surface->width == 0 || surface->height == 0)
            continue;
        if (surface->width != width || surface->height != height)
        {
            LogFormatted(kLogModeError, 0, __LINE__, "BeginRenderPass: Attachment resolutions must match: (%dx%d) vs (%dx%d) in attachment %d",
                width, height, surface->width, surface->height, int32_t(i));
            return false;
        }
        if (surface->samples != samples)
        {
            LogDeviceError("BeginRenderPass: Attachment AA sample counts must match");
            return false;
        }
    }
    const int32_t attachmentCount = static_cast<int32_t>(setup.attachments.size());
    if (setup.depthAttachment >= attachmentCount || setup.depthAttachment < -1)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "BeginRenderPass: Depth attachment index %d out of range", setup.depthAttachment);
        return false;
    }
    if (setup.depthAttachment >= 0 && setup.attachments[setup.depthAttachment].surface->colorSurface)
    {
        LogDeviceError("BeginRenderPass: Cannot use color surface as depth attachment");
        return false;
    }
    for (size_t pass = 0; pass < setup.subPasses.size(); ++pass)
    {
        const RenderPassSetup::SubPass& subPass = setup.subPasses[pass];
        if (subPass.colors.size() > kMaxColorRenderTargets)
        {
            LogFormatted(kLogModeError, 0, __LINE__, "BeginRenderPass: Too many color attachments in subpass %d (%d, at most %d)",
                int32_t(pass), int32_t(subPass.colors.size()), int32_t(kMaxColorRenderTargets));
            return false;
        }
        for (int32_t index : subPass.colors)
        {
            if (index < 0 || index >= attachmentCount || !setup.attachments[index].surface->colorSurface)
            {
                LogDeviceError("BeginRenderPass: Cannot use depth surface as color attachment");
                return false;
            }
        }
        for (int32_t index : subPass.inputs)
        {
            if (index < 0 || index >= attachmentCount)
            {
                LogFormatted(kLogModeError, 0, __LINE__, "BeginRenderPass: Input attachment index %d out of range", index);
                return false;
            }
        }
    }
    return true;
}

void GfxDevice::BeginRenderPass(const RenderPassSetup& setup)
{
    if (!ValidateRenderPass(setup))
        return;
    if (&setup != &m_Pass)
    {
        m_Pass.attachments = setup.attachments;
        m_Pass.subPasses = setup.subPasses;
        m_Pass.depthAttachment = setup.depthAttachment;
    }
    m_CurrentSubPass = 0;
    BeginRenderPassImpl(m_Pass);
}

void GfxDevice::BeginRenderPassImpl(const RenderPassSetup& setup)
{
    const size_t attachmentCount = setup.attachments.size();
    const int32_t subPassCount = static_cast<int32_t>(setup.subPasses.size());
    dynamic_array<AttachmentUse> uses(kMemTempAlloc);
    uses.resize_initialized(attachmentCount);
    for (int32_t pass = 0; pass < subPassCount; ++pass)
    {
        for (int32_t index : setup.subPasses[pass].colors)
        {
            AttachmentUse& use = uses[index];
            use.first = pass < use.first ? pass : use.first;
            use.last = pass > use.last ? pass : use.last;
        }
        for (int32_t index : setup.subPasses[pass].inputs)
            uses[index].input = true;
    }
    if (setup.depthAttachment >= 0)
    {
        uses[setup.depthAttachment].first = 0;
        uses[setup.depthAttachment].last = subPassCount - 1;
    }

    m_SubPassActions.clear_dealloc();
    m_SubPassActions.resize_initialized(subPassCount);
    for (int32_t pass = 0; pass < subPassCount; ++pass)
    {
        SubPassActions& actions = m_SubPassActions[pass];
        for (int32_t index : setup.subPasses[pass].colors)
        {
            const RenderPassSetup::Attachment& attachment = setup.attachments[index];
            actions.colorLoad.push_back(DeriveLoadAction(attachment.loadAction, uses[index].first, pass));
            actions.colorStore.push_back(DeriveStoreAction(attachment.storeAction, uses[index], pass));
        }
        if (setup.depthAttachment >= 0)
        {
            const RenderPassSetup::Attachment& depth = setup.attachments[setup.depthAttachment];
            actions.depthLoad = DeriveLoadAction(depth.loadAction, uses[setup.depthAttachment].first, pass);
            actions.depthStore = DeriveStoreAction(depth.storeAction, uses[setup.depthAttachment], pass);
        }
    }
    NextSubPassImpl();
}

void GfxDevice::NextSubPass()
{
    if (m_CurrentSubPass == -1)
    {
        LogDeviceError("NextSubPass: Not inside a renderpass");
        return;
    }
    ++m_CurrentSubPass;
    if (m_CurrentSubPass < static_cast<int32_t>(m_Pass.subPasses.size()))
        NextSubPassImpl();
    else
        LogDeviceError("NextSubPass: Already at the last subpass");
}

void GfxDevice::NextSubPassImpl()
{
    if (m_CurrentSubPass < 0 || m_CurrentSubPass >= static_cast<int32_t>(m_SubPassActions.size()))
        return;
    const RenderPassSetup::SubPass& subPass = m_Pass.subPasses[m_CurrentSubPass];
    const SubPassActions& actions = m_SubPassActions[m_CurrentSubPass];

    GfxRenderTargetSetup targets;
    targets.flags = GfxRenderTargetSetup::kFlagSubPass;
    targets.colorCount = static_cast<int32_t>(subPass.colors.size());
    uint32_t clearFlags = 0;
    ColorRGBAf clearColor(0.0f, 0.0f, 0.0f, 0.0f);
    float clearDepth = 1.0f;
    uint32_t clearStencil = 0;
    for (int32_t i = 0; i < targets.colorCount; ++i)
    {
        const RenderPassSetup::Attachment& attachment = m_Pass.attachments[subPass.colors[i]];
        targets.color[i] = attachment.surface;
        targets.colorLoadAction[i] = static_cast<uint8_t>(actions.colorLoad[i]);
        targets.colorStoreAction[i] = static_cast<uint8_t>(actions.colorStore[i]);
        if (actions.colorLoad[i] == kGfxLoadActionClear)
        {
            clearFlags |= kGfxClearColor;
            clearColor = attachment.clearColor;
        }
    }
    if (targets.colorCount > 0)
    {
        const RenderPassSetup::Attachment& first = m_Pass.attachments[subPass.colors[0]];
        targets.cubeFace = first.GetCubeFace();
        targets.mipLevel = first.GetMipLevel();
        targets.depthSlice = first.GetDepthSlice();
    }
    if (m_Pass.depthAttachment >= 0)
    {
        const RenderPassSetup::Attachment& depth = m_Pass.attachments[m_Pass.depthAttachment];
        targets.depth = depth.surface;
        targets.depthLoadAction = static_cast<uint8_t>(actions.depthLoad);
        targets.depthStoreAction = static_cast<uint8_t>(actions.depthStore);
        if (subPass.readOnlyDepth)
            targets.flags |= GfxRenderTargetSetup::kFlagReadOnlyDepth;
        if (actions.depthLoad == kGfxLoadActionClear)
        {
            clearFlags |= kGfxClearDepth | kGfxClearStencil;
            clearDepth = depth.GetClearDepth();
            clearStencil = depth.GetClearStencil();
        }
    }
    SetRenderTargets(targets);
    if (clearFlags != 0)
        Clear(clearFlags, clearColor, clearDepth, clearStencil);
}

void GfxDevice::EndRenderPass()
{
    if (m_CurrentSubPass == -1)
    {
        LogDeviceError("EndRenderPass: Not inside a renderpass");
        return;
    }
    EndRenderPassImpl();
    m_CurrentSubPass = -1;
}

void GfxDevice::EndRenderPassImpl()
{
    for (const RenderPassSetup::Attachment& attachment : m_Pass.attachments)
    {
        if (attachment.storeAction != kGfxStoreActionResolve && attachment.storeAction != kGfxStoreActionStoreAndResolve)
            continue;
        RenderSurfaceBase* surface = attachment.surface;
        if (surface == nullptr || surface->resolveSurface == nullptr)
        {
            LogDeviceError("Error: Attempting to resolve render surface with no resolve target specified.");
            continue;
        }
        if (surface->samples <= 1)
        {
            LogDeviceError("Error: Attempting to resolve a render surface that isn't antialiased.");
            continue;
        }
        if (surface->colorSurface)
            ResolveColorSurface(surface, surface->resolveSurface);
        else
            ResolveDepthSurface(surface, surface->resolveSurface);
    }
}

GfxBuffer* GfxDevice::GetQuadIndexBuffer(int32_t quadCount)
{
    const bool wide = quadCount > kMaxQuads16BitIndices;
    if (!wide && m_QuadIndexBuffer16 != nullptr)
        return m_QuadIndexBuffer16;
    if (wide && !GetGraphicsCaps().Supports32BitIndices())
        return nullptr;
    if (wide && m_QuadIndexBuffer32 != nullptr && m_QuadIndexBuffer32Quads >= quadCount)
        return m_QuadIndexBuffer32;

    const int32_t quads = wide ? quadCount : kMaxQuads16BitIndices;
    const uint32_t indexSize = wide ? 4 : 2;
    GfxBufferDesc desc;
    desc.target = GfxBufferDesc::kTargetIndex;
    desc.stride = indexSize;
    desc.size = static_cast<uint32_t>(quads) * 6 * indexSize;
    void* indices = AllocateWithLabel(desc.size, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
    for (uint32_t q = 0; q < static_cast<uint32_t>(quads); ++q)
    {
        const uint32_t quad[6] = {4 * q, 4 * q + 1, 4 * q + 2, 4 * q, 4 * q + 2, 4 * q + 3};
        for (int32_t k = 0; k < 6; ++k)
        {
            if (wide)
                static_cast<uint32_t*>(indices)[6 * q + k] = quad[k];
            else
                static_cast<uint16_t*>(indices)[6 * q + k] = static_cast<uint16_t>(quad[k]);
        }
    }
    GfxBuffer* buffer = CreateBuffer(desc);
    if (buffer != nullptr)
        InitializeBuffer(buffer, indices, 0);
    FreeWithLabel(indices, kMemTempAlloc);

    if (!wide)
        return m_QuadIndexBuffer16 = buffer;
    if (m_QuadIndexBuffer32 != nullptr)
        DeleteBuffer(m_QuadIndexBuffer32);
    m_QuadIndexBuffer32 = buffer;
    m_QuadIndexBuffer32Quads = buffer != nullptr ? quadCount : 0;
    return buffer;
}

DynamicVBO* GfxDevice::GetDynamicVBO()
{
    DynamicVBO* vbo = m_DynamicVBO.load(std::memory_order_acquire);
    if (vbo != nullptr)
        return vbo;
    ScopedMutexLock lock(GetDeviceLayerMutex());
    vbo = m_DynamicVBO.load(std::memory_order_relaxed);
    if (vbo == nullptr)
    {
        vbo = CreateDynamicVBO();
        m_DynamicVBO.store(vbo, std::memory_order_release);
    }
    return vbo;
}

void GfxDevice::ReleaseDynamicVBO()
{
    DynamicVBO* vbo = m_DynamicVBO.exchange(nullptr);
    DeleteObjectWithLabel(vbo, m_MemLabel);
}

GfxBuffer* GfxDevice::GetDefaultVertexBuffer(int32_t kind, int32_t vertexCount)
{
    if (kind != 0 && kind != 1)
        return nullptr;
    GfxBuffer*& stored = m_DefaultVertexBuffers[kind];
    if (GetGraphicsCaps().defaultVertexBuffersFixed)
        return stored;
    const uint32_t wanted = vertexCount > 1 ? static_cast<uint32_t>(vertexCount) : 1u;
    const uint32_t stride = kind == 1 ? 28 : 16;
    if (stored != nullptr && stored->desc.size >= uint64_t(wanted) * stride)
        return stored;
    if (stored != nullptr)
        DeleteBuffer(stored);

    uint32_t vertices = 1;
    while (vertices < wanted)
        vertices *= 2;
    GfxBufferDesc desc;
    desc.target = GfxBufferDesc::kTargetVertex;
    desc.stride = stride;
    desc.size = vertices * stride;
    // A normal (0, 0, -1) and a tangent (1, 0, 0, -1); or sixteen bytes for the other channels.
    static const float kNormalTangent[7] = {0.0f, 0.0f, -1.0f, 1.0f, 0.0f, 0.0f, -1.0f};
    static const uint8_t kOtherChannels[16] = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
    const void* pattern = kind == 1 ? static_cast<const void*>(kNormalTangent) : static_cast<const void*>(kOtherChannels);
    uint8_t* data = static_cast<uint8_t*>(AllocateWithLabel(desc.size, 16, kMemTempAlloc, 0, __FILE__, __LINE__));
    for (uint32_t i = 0; i < vertices; ++i)
        std::memcpy(data + i * stride, pattern, stride);
    stored = CreateBuffer(desc);
    if (stored != nullptr)
        InitializeBuffer(stored, data, 0);
    FreeWithLabel(data, kMemTempAlloc);
    return stored;
}

void GfxDevice::DestroyBuiltinParamValues()
{
    for (GfxBuffer*& buffer : m_DefaultVertexBuffers)
    {
        if (buffer != nullptr)
            DeleteBuffer(buffer);
        buffer = nullptr;
    }
    if (m_QuadIndexBuffer16 != nullptr)
        DeleteBuffer(m_QuadIndexBuffer16);
    if (m_QuadIndexBuffer32 != nullptr)
        DeleteBuffer(m_QuadIndexBuffer32);
    m_QuadIndexBuffer16 = nullptr;
    m_QuadIndexBuffer32 = nullptr;
    m_QuadIndexBuffer32Quads = 0;
}

void GfxThreadableDevice::SetShadersMainThread(GpuProgram* const programs[kShaderStageCount], const ShaderPropertySheet* properties, const ShaderPropertySheet* globals)
{
    (void)programs; (void)properties; (void)globals;
    LogDeviceError("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

namespace
{
GfxDevice* s_GfxDevice = nullptr;
GfxDevice* s_RealGfxDevice = nullptr;

void DeleteCurrentDevice()
{
    GfxDevice* device = s_GfxDevice;
    s_GfxDevice = nullptr;
    if (s_RealGfxDevice == device)
        s_RealGfxDevice = nullptr;
    DeleteObjectWithLabel(device, kMemGfxDevice);
}
}

bool IsRealGfxDevice()
{
    return s_RealGfxDevice != nullptr;
}

GfxDevice& GetRealGfxDevice()
{
    return *s_RealGfxDevice;
}

void SetRealGfxDevice(GfxDevice* device)
{
    s_RealGfxDevice = device;
}

void DestroyRealGfxDevice()
{
    GfxDevice* device = s_RealGfxDevice;
    s_RealGfxDevice = nullptr;
    DeleteObjectWithLabel(device, kMemGfxDevice);
}

GfxDevice& GetGfxDevice()
{
    return *s_GfxDevice;
}

bool IsGfxDevice()
{
    return s_GfxDevice != nullptr;
}

void InitializeGfxDevice(GfxDevice* device)
{
    PublishGfxDevice(device, device);
}

void PublishGfxDevice(GfxDevice* current, GfxDevice* real)
{
    if (s_GfxDevice != current)
        DeleteCurrentDevice();
    s_GfxDevice = current;
    s_RealGfxDevice = real;
    if (current != nullptr)
        GetGlobalCallbacks().afterGfxDeviceCreated.Invoke();
}

void DestroyGfxDevice()
{
    DeleteCurrentDevice();
    GetGraphicsCaps().ReleaseStrings();
    GetNativeObjectTable().FreePages();
}

void FlipRectForRenderSurface(const RenderSurfaceBase* surface, RectInt& rect)
{
    if (surface == nullptr || (!surface->backBuffer && (surface->flags & kSurfaceTopDown) == 0))
        return;
    const int32_t bottom = surface->height - rect.y;
    const int32_t top = bottom - rect.height;
    const int32_t low = top < bottom ? top : bottom;
    const int32_t high = top < bottom ? bottom : top;
    rect.y = low > 0 ? low : 0;
    rect.height = high - rect.y > 0 ? high - rect.y : 0;
}

RectInt FitRectPreservingAspect(int32_t sourceWidth, int32_t sourceHeight, int32_t targetWidth, int32_t targetHeight)
{
    // 64-bit products: display sizes times each other overflow 32 bits only in theory, but
    // nothing bounds the arguments.
    const int64_t byTargetHeight = int64_t(sourceWidth) * targetHeight;
    const int64_t byTargetWidth = int64_t(sourceHeight) * targetWidth;
    auto divide = [](int64_t value, int32_t divisor) -> int64_t { return divisor == 0 ? 0 : value / divisor; };
    int64_t width, height;
    if (byTargetHeight < byTargetWidth)
    {
        height = targetHeight;
        width = divide(byTargetHeight, sourceHeight);
    }
    else
    {
        width = targetWidth;
        height = divide(byTargetWidth, sourceWidth);
    }
    return RectInt(static_cast<int32_t>((targetWidth - width) / 2), static_cast<int32_t>((targetHeight - height) / 2),
        static_cast<int32_t>(width), static_cast<int32_t>(height));
}

bool IsEyeInSideBySideMask(const GfxDevice& device, int32_t eye, uint32_t eyeMask, bool swapped)
{
    if (device.GetSinglePassStereoMode() != 1)
        return true;
    if (eye != 0 && eye != 1)
        return false;
    const int32_t bit = swapped ? 1 - eye : eye;
    return (eyeMask >> bit) & 1u;
}

void WaitForPendingGfxJobs()
{
}

void InitializeGfxCapabilities()
{
    GetGlobalCallbacks().graphicsCapsKnown.Invoke();
}

const char* CheckGPUSupport()
{
    return "";
}
