/*
 * Holds the part of the graphics device that does not depend on a back end: matrices and saved
 * state, render passes, geometry jobs, shared buffers and surfaces. Setters record state and raise
 * change marks, while work that needs the graphics API goes through calls that a back end
 * supplies. A render pass is played as a series of ordinary target changes and clears, with its
 * resolves at the end. Geometry jobs write into mapped ranges or temporary memory that may be
 * given back only after their fences complete. The current and the real device are two global
 * pointers, published and torn down in a fixed order.
 */
#include "Runtime/GfxDevice/GfxDevice.h"

#include <cstddef>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/DynamicScaleSurfaceRegistry.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/Graphics/AsyncGPUReadbackManager.h"
#include "Runtime/GfxDevice/GfxThreadSharedRecord.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Drawing/ImmediateModeState.h"
#include "Runtime/GfxDevice/Drawing/Instancing.h"
#include "Runtime/GfxDevice/NativeObjectTable.h"
#include "Runtime/GfxDevice/TextureIDPool.h"
#include "Runtime/Graphics/Mesh/DynamicVBO/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/MatrixArrayJobOutput.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Misc/PlayerLoop/FramePresentation.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/NativePluginList.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Jobs/JobBatch.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/BitUtility.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Built at the first call, which C++ guards against two threads doing it at once. GetDynamicVBO
// takes it so that one thread alone creates the VBO.
Mutex& GetDeviceLayerMutex()
{
    static Mutex s_Mutex;
    return s_Mutex;
}

// The text is passed through %s, so a percent sign inside it is printed and not read as a format.
void LogDeviceError(const char* message)
{
    LogFormatted(kLogModeError, 0, __LINE__, "%s", message);
}

// Subpass indices that write an attachment as colour, and whether any subpass reads it.
struct AttachmentUse
{
    // Starts far above real subpass indices, so the first write lowers it. An attachment that no
    // subpass writes keeps this value.
    int32_t first = 134217727;
    int32_t last = 0;
    bool input = false;
};

// Turns the load action asked for the whole pass into the one for a single subpass. A cleared
// attachment written in subpasses 1 and 3 is cleared in 1 and loaded in 3, since clearing again
// would wipe what 1 drew.
int32_t DeriveLoadAction(int32_t load, int32_t firstUse, int32_t subPass)
{
    if (load == kGfxLoadActionClear)
        return firstUse >= subPass ? kGfxLoadActionClear : kGfxLoadActionLoad;
    // Contents may be undefined only up to the first write; later subpasses have to load what that
    // write left.
    if (load == kGfxLoadActionDontCare)
        return firstUse < subPass ? kGfxLoadActionLoad : kGfxLoadActionDontCare;
    return kGfxLoadActionLoad;
}

// Resolves happen at the end of the pass, so inside it a resolved attachment is stored.
int32_t DeriveStoreAction(int32_t store, const AttachmentUse& use, int32_t subPass)
{
    if (store == kGfxStoreActionResolve || store == kGfxStoreActionStoreAndResolve)
        return kGfxStoreActionStore;
    // Contents may be dropped only once no later subpass writes the attachment. The input flag
    // does not tell which subpass reads it, so one reader anywhere keeps the attachment stored in
    // each subpass. Written in 0 and 2 and never read, it is stored after 0 and dropped after 2.
    if (store == kGfxStoreActionDontCare)
        return (use.last > subPass || use.input) ? kGfxStoreActionStore : kGfxStoreActionDontCare;
    return kGfxStoreActionStore;
}
}

void BuiltinShaderParamValues::Reset()
{
    // This works only while the struct holds plain data; a member with a constructor or a virtual
    // function would have its contents overwritten.
    std::memset(this, 0, sizeof(*this));
    // These eight vectors rest at (1, 0, 0, 0), so they are set again after the zero fill.
    for (int32_t i = 8; i < 16; ++i)
        vectors[i].x = 1.0f;
    // An empty texture record has fields that are not zero, so the zero fill alone cannot stand
    // for it.
    for (BuiltinTextureRecord& texture : textures)
        texture = BuiltinTextureRecord{{0, 0, 1, 0, 0, -1}};
}

int32_t RenderPassSetup::Attachment::GetCubeFace() const
{
    // The face sits in the top four bits, with 0xF for no face: 0x20000003 gives face 2,
    // 0xF0000003 gives -1.
    uint32_t face = packedTarget >> 28;
    return face == 0xF ? -1 : static_cast<int32_t>(face);
}

// The left shift drops the 12 bits above the slice, the cube face among them, and the shift back
// copies the sign down. A field of 0x00003 gives 3 and one of 0xFFFFF gives -1.
int32_t RenderPassSetup::Attachment::GetDepthSlice() const
{
    // Sign-extend the 20-bit field.
    return static_cast<int32_t>(packedTarget << 12) >> 12;
}

uint32_t RenderPassSetup::Attachment::GetClearStencil() const
{
    // The stencil value is kept as raw bits in the green float. Copying the bytes reads it back
    // unchanged, where a cast from float would convert the number.
    uint32_t stencil;
    std::memcpy(&stencil, &clearColor.g, sizeof(stencil));
    return stencil;
}

GfxDevice::GfxDevice(MemLabelId label)
    : m_MemLabel(label)
    , m_SubPassActions(label)
    , m_PendingJobFences(label)
    , m_GeometryJobSlots(label)
    , m_GeometryJobHandles(label)
    , m_RegisteredTextureIDs(label)
{
    m_BuiltinParams.Reset();
    m_Stereo.Initialize(nullptr, this);
    // With mirroring off, SetViewMatrix and SetProjectionMatrix leave the matrices of the two eyes
    // alone.
    m_Stereo.SetMirrorMonoMatrices(false);
    m_FrameStats.InitMemoryStats();
    // Copied after the memory figures are set up, so both sets start out equal.
    m_SavedFrameStats = m_FrameStats;
    m_WorldMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    for (VertexDeclarationLRU& lru : m_VertexDeclarationLRUs)
        lru.Reset();
    // Comes last because it is handed this device, whose other members have their starting values
    // by then.
    m_Immediate = NewObjectWithLabel<ImmediateModeState>(kMemGfxDevice, *this);
}

GfxDevice::~GfxDevice()
{
    // The back end's buffer operations are gone by now: a back end ends the frame's geometry
    // jobs in its own destructor; here only their fences are completed.
    for (GeometryJobSlot& slot : m_GeometryJobSlots)
    {
        // The job may still be writing into fillMemory, so it has to finish before that block is
        // freed.
        if (slot.fence.group != nullptr)
            CompleteJobFence(slot.fence);
        // Data that was not uploaded in time is only freed, as the upload would need the back end.
        if (slot.fillMemory != nullptr)
            FreeWithLabel(slot.fillMemory, kMemTempJobAlloc);
    }
    if (m_DynamicVBOGeometryJob.fence.group != nullptr)
        CompleteJobFence(m_DynamicVBOGeometryJob.fence);
    DeleteObjectWithLabel(m_Immediate, kMemGfxDevice);
    m_Immediate = nullptr;
    ForgetMeshVertexFormatDeclarations();
    ReleaseDynamicVBO();
    // What is left in the set was never given back through FreeTextureID, which takes ids out of
    // it.
    for (TextureID id : m_RegisteredTextureIDs)
        GetTextureIDPool().Free(id);
    m_RegisteredTextureIDs.clear_dealloc();
}

void GfxDevice::InvalidateState()
{
    m_UserWindingFlip = false;
    m_CullModeOverride = -1;
    m_StateChanged = true;
    // DestroyBuiltinParamValues leaves this pointer null, and the state may still be invalidated
    // afterwards.
    if (m_Immediate != nullptr)
        m_Immediate->ResetCurrentVertex();
}

// Flips the device projection in place and does not rebuild it from m_ProjectionMatrix, which
// keeps the matrix as the caller gave it.
void GfxDevice::SetInvertProjectionMatrix(bool enable)
{
    // Needed for more than speed: the code below negates what is stored, so a second call with the
    // same value would undo the flip.
    if (enable == m_InvertProjection)
        return;
    m_InvertProjection = enable;
    m_StateChanged = true;
    m_BuiltinParams.vectors[kBuiltinVectorProjectionParams].x = enable ? -1.0f : 1.0f;
    Matrix4x4f& projection = m_BuiltinParams.matrices[kBuiltinMatrixProjection];
    projection.Get(1, 1) = -projection.Get(1, 1);
    projection.Get(1, 3) = -projection.Get(1, 3);
    // Bit 2 marks a changed projection; SetViewMatrix uses bit 1 for the view.
    m_TransformChanged |= 2;
    // The stored product still holds the projection from before the flip, so it has to be
    // multiplied again.
    UpdateViewProjectionMatrix();
}

void GfxDevice::SetWorldMatrixAndTransformFlags(const Matrix4x4f& matrix, uint32_t transformFlags)
{
    SetWorldMatrix(matrix);
    // The flag with value 4 asks for flipped winding. It is set on each call, so a matrix without
    // the flag also clears the flip of the one before.
    SetTransformWindingFlip((transformFlags & 4) != 0);
}

// Marks the world-view product as stale without computing it. GetWorldViewMatrix multiplies when
// asked, so an object whose product nobody reads costs one matrix copy.
void GfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_WorldViewDirty = true;
    m_WorldMatrix = matrix;
}

// Also resets the world matrix, so callers set the view first and the world matrix after it. The
// inverse view and the view-projection product are brought up to date here as well.
void GfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_WorldViewDirty = true;
    m_BuiltinParams.changed = 1;
    Matrix4x4f* matrices = m_BuiltinParams.matrices;
    matrices[kBuiltinMatrixView] = matrix;
    // The affine inverse is a shortcut that holds only for a matrix whose last row is (0, 0, 0,
    // 1), as a view matrix has.
    matrix.InvertAffine(&matrices[kBuiltinMatrixInverseView]);
    m_WorldMatrix.SetIdentity();
    MultiplyMatrices4x4(matrices[kBuiltinMatrixProjection], matrix, &matrices[kBuiltinMatrixViewProjection]);
    m_TransformChanged |= 1;
    // For code that draws in stereo with a single camera: both eyes receive the same view.
    if (m_Stereo.GetMirrorMonoMatrices())
    {
        SetStereoMatrix(kStereoscopicEyeLeft, kBuiltinMatrixView, matrix);
        SetStereoMatrix(kStereoscopicEyeRight, kBuiltinMatrixView, matrix);
    }
}

// Keeps two forms of the matrix: the built-in block holds the one converted for the device,
// m_ProjectionMatrix the one the caller passed. The view-projection product is not touched here; a
// later SetViewMatrix or UpdateViewProjectionMatrix renews it.
void GfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_BuiltinParams.changed = 1;
    Matrix4x4f& device = m_BuiltinParams.matrices[kBuiltinMatrixProjection];
    device = matrix;
    // When a real device is set it does the conversion, so a current device that is a different
    // object still ends up with the clip space of the real one.
    GfxDevice& converter = IsRealGfxDevice() ? GetRealGfxDevice() : *this;
    converter.CalculateDeviceProjectionMatrix(device, GetGraphicsCaps().usesOpenGLDepthRange, m_InvertProjection);
    m_ProjectionMatrix = matrix;
    m_TransformChanged |= 2;
    if (m_Stereo.GetMirrorMonoMatrices())
    {
        // The eyes are given the caller's matrix, not the converted one.
        SetStereoMatrix(kStereoscopicEyeLeft, kBuiltinMatrixProjection, matrix);
        SetStereoMatrix(kStereoscopicEyeRight, kBuiltinMatrixProjection, matrix);
    }
}

// Needed after a change to the projection alone, since the product is stored and not worked out
// when read. The view is applied first, so it stands on the right.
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

// Multiplies only if the view or world matrix was set since the last call. The result refers to a
// member, so copy it if it must outlive the next matrix change.
const Matrix4x4f& GfxDevice::GetWorldViewMatrix()
{
    if (m_WorldViewDirty)
    {
        MultiplyMatrices4x4(m_BuiltinParams.matrices[kBuiltinMatrixView], m_WorldMatrix, &m_WorldViewMatrix);
        m_WorldViewDirty = false;
    }
    return m_WorldViewMatrix;
}

// Converts a projection with OpenGL clip depth, -1 to 1, into the form the device wants, in place.
// It must therefore be given a fresh matrix: running it twice would scale the depth twice.
void GfxDevice::CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool glDepthRange, bool invertY)
{
    const bool reversedDepth = GetGraphicsCaps().usesReversedDepth;
    // With the OpenGL depth range the depth row needs no scaling, only a change of sign if the
    // depth buffer is reversed. This branch returns before invertY is looked at.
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
        // Negating the whole row turns clip y into -y for each input, including off-centre
        // projections.
        for (int32_t column = 0; column < 4; ++column)
            matrix.Get(1, column) = -matrix.Get(1, column);
    }
    // Maps clip depth -1…1 to 0…1, or to 1…0 for a reversed depth buffer.
    const float scale = reversedDepth ? -0.5f : 0.5f;
    // Adding half of the w row does the shift before the divide by w. With w = 1, depth -1 gives 0
    // and depth 1 gives 1; with the reversed scale they give 1 and 0.
    for (int32_t column = 0; column < 4; ++column)
        matrix.Get(2, column) = scale * matrix.Get(2, column) + 0.5f * matrix.Get(3, column);
}

TextureID GfxDevice::CreateTextureID()
{
    return GetTextureIDPool().Create();
}

void GfxDevice::FreeTextureID(TextureID id)
{
    // A registered id given back early leaves the set, so the destructor does not free it again.
    for (size_t index = 0; index < m_RegisteredTextureIDs.size(); ++index)
    {
        if (m_RegisteredTextureIDs[index] == id)
        {
            // The last entry fills the gap, since the order of the set has no meaning, and the pop
            // then removes its old place.
            m_RegisteredTextureIDs[index] = m_RegisteredTextureIDs.back();
            m_RegisteredTextureIDs.pop_back();
            break;
        }
    }
    GetTextureIDPool().Free(id);
}

// There is one cache for each kind, so equal channels can have a different declaration under each.
// A kind outside 0 to 3 gets null.
VertexDeclaration* GfxDevice::GetVertexDeclarationForChannels(const VertexChannelsInfo& channels, int32_t kind)
{
    if (kind < 0 || kind > 3)
        return nullptr;
    return m_VertexDeclarationLRUs[kind].Get(*this, channels);
}

void GfxDevice::RegisterNativeTexture(TextureID id, void* nativeTexture, int32_t flags)
{
    (void)flags;
    // The table is indexed by the texture id, so registering the same id again replaces the
    // earlier native texture.
    GetNativeObjectTable().UpdateResource(id.m_ID, nativeTexture);
}

void GfxDevice::UnregisterNativeTexture(TextureID id)
{
    // Null empties the entry; the id itself stays taken until FreeTextureID gives it back.
    GetNativeObjectTable().UpdateResource(id.m_ID, nullptr);
}

// The base device has no use for sharing and takes the copying path. A null sheet changes nothing.
void GfxDevice::SetShaderPropertiesShared(ShaderPropertySheet* properties)
{
    if (properties != nullptr)
        SetShaderPropertiesCopied(*properties);
}

void GfxDevice::DrawBuffersWithIndexStride(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
    const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration)
{
    // The stride of an index buffer is the size of one index. Without an index buffer the size has
    // no effect on which vertices are meant, and 2 is passed.
    const int32_t indexSize = indexBuffer != nullptr ? static_cast<int32_t>(indexBuffer->desc.stride) : 2;
    DrawBuffers(indexBuffer, indexSize, streams, streamCount, ranges, rangeCount, declaration);
}

// Ids made here belong to the device: the destructor frees them unless FreeTextureID has done so
// before.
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

// Copies a fixed list of members. The per-eye matrices, m_TransformChanged and the render pass are
// not among them. A new piece of state needs a line here and its counterpart in RestoreState, or
// CopyStateFrom will lose it.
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

// Assigns the members directly without going through the setters, so the products and flags come
// back exactly as saved and nothing is recomputed.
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

// Goes through the same record as saving and restoring, so whatever those two cover is what gets
// copied.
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

// Makes all its checks before changing anything, so a refused setup leaves the earlier targets and
// the recorded face, mip and slice in place.
void GfxDevice::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    if (setup.colorCount < 0 || setup.colorCount > kMaxColorRenderTargets)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "SetRenderTargets: Invalid color render target count %d (at most %d)", setup.colorCount, int32_t(kMaxColorRenderTargets));
        return;
    }
    for (int32_t i = 0; i < setup.colorCount; ++i)
    {
        // A null entry is allowed and leaves that slot empty.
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
    // Recorded ahead of the back end's call, so its code already sees the new values.
    m_ActiveCubeFace = setup.cubeFace;
    m_ActiveMipLevel = setup.mipLevel;
    m_ActiveDepthSlice = setup.depthSlice;
    m_StateChanged = true;
    SetRenderTargetsImpl(setup);
}

// Checks the whole description before a pass starts. The code that plays the pass indexes
// attachments without testing, so it relies on each index having been checked here.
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
        // The reference size comes from the first attachment that has one. With 0x0, 256x256 and
        // 128x128, the first is passed over, the second sets the size and the third is refused.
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
    // -1 stands for a pass without depth. The range has to be settled before the next test uses
    // the index.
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
            // The two range tests come first and keep the lookup behind them inside the array.
            if (index < 0 || index >= attachmentCount || !setup.attachments[index].surface->colorSurface)
            {
                LogDeviceError("BeginRenderPass: Cannot use depth surface as color attachment");
                return false;
            }
        }
        // Inputs may be colour or depth, so only their range is checked.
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

// A refused pass returns before m_CurrentSubPass is set, so if no pass was open, NextSubPass and
// EndRenderPass will report that there is none.
void GfxDevice::BeginRenderPass(const RenderPassSetup& setup)
{
    if (!ValidateRenderPass(setup))
        return;
    // The description is copied because later subpasses read it after this call has returned.
    // Passing m_Pass itself is allowed and skips the copy.
    if (&setup != &m_Pass)
    {
        m_Pass.attachments = setup.attachments;
        m_Pass.subPasses = setup.subPasses;
        m_Pass.depthAttachment = setup.depthAttachment;
    }
    // Must be set before the call below, which starts the first subpass by this index.
    m_CurrentSubPass = 0;
    BeginRenderPassImpl(m_Pass);
}

// Works in two sweeps: the first finds where each attachment is used, the second turns that into
// load and store actions for each subpass. One sweep would not do, as a store action depends on
// subpasses still to come.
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
            // Subpasses that write the attachment as colour widen the range from first to last:
            // uses in 1 and 3 give first 1 and last 3.
            use.first = pass < use.first ? pass : use.first;
            use.last = pass > use.last ? pass : use.last;
        }
        for (int32_t index : setup.subPasses[pass].inputs)
            uses[index].input = true;
    }
    // Depth is bound in each subpass, so its use spans the whole pass. With three subpasses and a
    // clear, it is cleared in 0 and loaded in 1 and 2.
    if (setup.depthAttachment >= 0)
    {
        uses[setup.depthAttachment].first = 0;
        uses[setup.depthAttachment].last = subPassCount - 1;
    }

    // The entries of the pass before have to go, since the loop below appends to their arrays.
    m_SubPassActions.clear_dealloc();
    m_SubPassActions.resize_initialized(subPassCount);
    for (int32_t pass = 0; pass < subPassCount; ++pass)
    {
        SubPassActions& actions = m_SubPassActions[pass];
        for (int32_t index : setup.subPasses[pass].colors)
        {
            const RenderPassSetup::Attachment& attachment = setup.attachments[index];
            // Appended in the order of the subpass's colours, so entry i belongs to colour i;
            // NextSubPassImpl depends on that.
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
    // Starts subpass 0 once all actions are known.
    NextSubPassImpl();
}

void GfxDevice::NextSubPass()
{
    // -1 means that no pass is open.
    if (m_CurrentSubPass == -1)
    {
        LogDeviceError("NextSubPass: Not inside a renderpass");
        return;
    }
    // Moves on even from the last subpass. The pass then still counts as open, and EndRenderPass
    // can close it.
    ++m_CurrentSubPass;
    if (m_CurrentSubPass < static_cast<int32_t>(m_Pass.subPasses.size()))
        NextSubPassImpl();
    else
        LogDeviceError("NextSubPass: Already at the last subpass");
}

// Plays a subpass as an ordinary change of render targets followed by a clear where one is due.
// The actions come from the table that BeginRenderPassImpl filled.
void GfxDevice::NextSubPassImpl()
{
    if (m_CurrentSubPass < 0 || m_CurrentSubPass >= static_cast<int32_t>(m_SubPassActions.size()))
        return;
    const RenderPassSetup::SubPass& subPass = m_Pass.subPasses[m_CurrentSubPass];
    const SubPassActions& actions = m_SubPassActions[m_CurrentSubPass];

    GfxRenderTargetSetup targets;
    // Lets the back end tell a change of targets inside a pass from one outside it.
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
    // The setup has one cube face, mip and slice for all its targets, and they are taken from the
    // first colour attachment.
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
        // The depth surface stays bound but is marked, so the back end can let shaders read it at
        // the same time.
        if (subPass.readOnlyDepth)
            targets.flags |= GfxRenderTargetSetup::kFlagReadOnlyDepth;
        if (actions.depthLoad == kGfxLoadActionClear)
        {
            // Depth and stencil are cleared together, since they share one load action.
            clearFlags |= kGfxClearDepth | kGfxClearStencil;
            clearDepth = depth.GetClearDepth();
            clearStencil = depth.GetClearStencil();
        }
    }
    // The targets have to be bound first, as Clear works on whatever is bound.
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
    // Reset after the resolves, so they run while the pass still counts as open.
    m_CurrentSubPass = -1;
}

// Does the resolves that the subpasses put off: DeriveStoreAction gave them a plain store in place
// of the resolve. An attachment that cannot be resolved is logged and passed over, and the others
// still get theirs.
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
        // A resolve averages several samples into one, so a surface with a single sample has
        // nothing to resolve.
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

// Returns an index buffer that draws quads as two triangles each, shared by all callers. The
// 16-bit one is made once at its full size; the 32-bit one is made for the count asked for and
// replaced when a larger count comes. Null means that the device lacks 32-bit indices or that no
// buffer could be made.
GfxBuffer* GfxDevice::GetQuadIndexBuffer(int32_t quadCount)
{
    const bool wide = quadCount > kMaxQuads16BitIndices;
    if (!wide && m_QuadIndexBuffer16 != nullptr)
        return m_QuadIndexBuffer16;
    if (wide && !GetGraphicsCaps().Supports32BitIndices())
        return nullptr;
    // A buffer made for more quads serves a smaller count too, as its first indices are the same.
    if (wide && m_QuadIndexBuffer32 != nullptr && m_QuadIndexBuffer32Quads >= quadCount)
        return m_QuadIndexBuffer32;

    const int32_t quads = wide ? quadCount : kMaxQuads16BitIndices;
    const uint32_t indexSize = wide ? 4 : 2;
    GfxBufferDesc desc;
    desc.target = GfxBufferDesc::kTargetIndex;
    desc.stride = indexSize;
    // Two triangles take six indices, so 100 quads take 1200 bytes with 16-bit indices.
    desc.size = static_cast<uint32_t>(quads) * 6 * indexSize;
    void* indices = AllocateWithLabel(desc.size, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
    for (uint32_t q = 0; q < static_cast<uint32_t>(quads); ++q)
    {
        // Each quad has four vertices in order round its edge, split along the diagonal from the
        // first to the third. Quad 1 gives 4, 5, 6 and 4, 6, 7.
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
    // The indices are temporary, so the buffer must have taken its data by the time
    // InitializeBuffer returns.
    FreeWithLabel(indices, kMemTempAlloc);

    // A failed creation stores null, so the next call tries again.
    if (!wide)
        return m_QuadIndexBuffer16 = buffer;
    if (m_QuadIndexBuffer32 != nullptr)
        DeleteBuffer(m_QuadIndexBuffer32);
    m_QuadIndexBuffer32 = buffer;
    // The count goes with the buffer: 0 after a failure keeps the size test above from accepting a
    // buffer that is not there.
    m_QuadIndexBuffer32Quads = buffer != nullptr ? quadCount : 0;
    return buffer;
}

// Creates the VBO at first use, from whichever thread asks first. Once it exists, callers take the
// quick path and never touch the mutex.
DynamicVBO* GfxDevice::GetDynamicVBO()
{
    // Pairs with the release store below: a thread that sees the pointer also sees the finished
    // object behind it.
    DynamicVBO* vbo = m_DynamicVBO.load(std::memory_order_acquire);
    if (vbo != nullptr)
        return vbo;
    ScopedMutexLock lock(GetDeviceLayerMutex());
    // Looks again because another thread may have created it while this one waited. The mutex
    // already gives the ordering, so a relaxed load is enough.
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
    // Takes the pointer out in one step, so two calls cannot both get the same object to delete.
    DynamicVBO* vbo = m_DynamicVBO.exchange(nullptr);
    DeleteObjectWithLabel(vbo, m_MemLabel);
}

// Returns a buffer of constant vertices for channels that a mesh does not supply. It grows by
// being replaced, so a pointer from an earlier call may no longer be valid after a request for
// more vertices.
GfxBuffer* GfxDevice::GetDefaultVertexBuffer(int32_t kind, int32_t vertexCount)
{
    if (kind != 0 && kind != 1)
        return nullptr;
    // A reference to the member, so the assignment further down also stores the new buffer.
    GfxBuffer*& stored = m_DefaultVertexBuffers[kind];
    // On such devices the buffer is never replaced, whatever count is asked for.
    if (GetGraphicsCaps().defaultVertexBuffersFixed)
        return stored;
    const uint32_t wanted = vertexCount > 1 ? static_cast<uint32_t>(vertexCount) : 1u;
    // Kind 1 takes seven floats, 28 bytes; kind 0 takes 16 bytes.
    const uint32_t stride = kind == 1 ? 28 : 16;
    // Multiplied in 64 bits, so a large count cannot wrap and pass for a small one.
    if (stored != nullptr && stored->desc.size >= uint64_t(wanted) * stride)
        return stored;
    if (stored != nullptr)
        DeleteBuffer(stored);

    // Rounding up saves rebuilding for each slightly larger mesh: 100 vertices make room for 128,
    // which is 2048 bytes for kind 0, and later requests up to 128 reuse them.
    const uint32_t vertices = NextPowerOfTwo(wanted);
    GfxBufferDesc desc;
    desc.target = GfxBufferDesc::kTargetVertex;
    desc.stride = stride;
    desc.size = vertices * stride;
    // A normal (0, 0, -1) and a tangent (1, 0, 0, -1); or sixteen bytes for the other channels.
    static const float kNormalTangent[7] = {0.0f, 0.0f, -1.0f, 1.0f, 0.0f, 0.0f, -1.0f};
    static const uint8_t kOtherChannels[16] = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
    const void* pattern = kind == 1 ? static_cast<const void*>(kNormalTangent) : static_cast<const void*>(kOtherChannels);
    uint8_t* data = static_cast<uint8_t*>(AllocateWithLabel(desc.size, 16, kMemTempAlloc, 0, __FILE__, __LINE__));
    // Each vertex gets the same bytes, so the shader reads one constant whatever the index.
    for (uint32_t i = 0; i < vertices; ++i)
        std::memcpy(data + i * stride, pattern, stride);
    stored = CreateBuffer(desc);
    if (stored != nullptr)
        InitializeBuffer(stored, data, 0);
    FreeWithLabel(data, kMemTempAlloc);
    return stored;
}

// Deletes the buffers made here on demand. The destructor does not do it, so this has to run while
// DeleteBuffer can still reach the back end. All pointers are left null, so a second call finds no
// buffers.
void GfxDevice::DestroyBuiltinParamValues()
{
    DeleteObjectWithLabel(m_Immediate, kMemGfxDevice);
    m_Immediate = nullptr;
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

namespace
{
// Gets from the link back to the buffer that contains it. The list head is a bare link with no
// buffer round it, so it must never be passed in.
GfxBuffer* BufferOfLink(GfxBufferLink* link)
{
    return reinterpret_cast<GfxBuffer*>(reinterpret_cast<uint8_t*>(link) - offsetof(GfxBuffer, liveLink));
}
}

GfxThreadableDevice::GfxThreadableDevice(MemLabelId label)
    : GfxDevice(label)
{
    m_IsThreadable = true;
    // The list is a ring in which the head stands for both ends. An empty list points at itself,
    // and adding or removing needs no test for null neighbours.
    m_LiveBuffers.prev = m_LiveBuffers.next = &m_LiveBuffers;
}

GfxThreadableDevice::~GfxThreadableDevice()
{
    // Takes the buffers off the list without deleting them. Their links become null, so
    // unregistering one later does not touch the head, which is gone by then.
    while (m_LiveBuffers.next != &m_LiveBuffers)
        UnregisterBuffer(BufferOfLink(m_LiveBuffers.next));
}

// Puts the buffer at the front of the list. One that is already elsewhere in the list is moved, so
// no buffer appears twice.
void GfxThreadableDevice::RegisterBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr || m_LiveBuffers.next == &buffer->liveLink)
        return;
    UnregisterBuffer(buffer);
    GfxBufferLink& link = buffer->liveLink;
    link.prev = &m_LiveBuffers;
    link.next = m_LiveBuffers.next;
    // Has to come before the head's next pointer changes, because it reaches the old first buffer
    // through it.
    m_LiveBuffers.next->prev = &link;
    m_LiveBuffers.next = &link;
}

void GfxThreadableDevice::UnregisterBuffer(GfxBuffer* buffer)
{
    // A null next pointer means that the buffer is on no list, so unregistering twice does no
    // harm.
    if (buffer == nullptr || buffer->liveLink.next == nullptr)
        return;
    GfxBufferLink& link = buffer->liveLink;
    link.prev->next = link.next;
    link.next->prev = link.prev;
    link.prev = link.next = nullptr;
}

GfxBuffer* GfxThreadableDevice::GetFirstLiveBuffer() const
{
    return m_LiveBuffers.next != &m_LiveBuffers ? BufferOfLink(m_LiveBuffers.next) : nullptr;
}

// Walks from the newest buffer to the oldest. A loop that unregisters buffers must fetch the next
// one first, since unregistering clears the link and would end the walk.
GfxBuffer* GfxThreadableDevice::GetNextLiveBuffer(const GfxBuffer* buffer) const
{
    GfxBufferLink* next = buffer->liveLink.next;
    return next != nullptr && next != &m_LiveBuffers ? BufferOfLink(next) : nullptr;
}

void GfxThreadableDevice::InitPerFrameBuffers()
{
    // One vertex fits in any buffer that exists already, so calling this again makes nothing new.
    GetDefaultVertexBuffer(0, 1);
    GetDefaultVertexBuffer(1, 1);
}

void GfxThreadableDevice::SetShadersMainThread(GpuProgram* const programs[kShaderStageCount], const ShaderPropertySheet* properties, const ShaderPropertySheet* globals)
{
    (void)programs; (void)properties; (void)globals;
    LogDeviceError("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

namespace
{
// The device that callers use and the one that drives the graphics API. They may be the same
// object, and code that deletes one has to think of the other.
GfxDevice* s_GfxDevice = nullptr;
GfxDevice* s_RealGfxDevice = nullptr;

// Clears the pointers before deleting, so code reached from the destructor sees no device:
// IsGfxDevice is false by then. A real device that is a separate object is left for
// DestroyRealGfxDevice.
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

// Call it only when IsRealGfxDevice is true, as the pointer is not tested here.
GfxDevice& GetRealGfxDevice()
{
    return *s_RealGfxDevice;
}

void SetRealGfxDevice(GfxDevice* device)
{
    s_RealGfxDevice = device;
}

// Leaves the current device pointer as it is, so it is meant for a real device that is not also
// the current one.
void DestroyRealGfxDevice()
{
    GfxDevice* device = s_RealGfxDevice;
    s_RealGfxDevice = nullptr;
    DeleteObjectWithLabel(device, kMemGfxDevice);
}

// Call it only when IsGfxDevice is true; the pointer is not tested.
GfxDevice& GetGfxDevice()
{
    return *s_GfxDevice;
}

bool IsGfxDevice()
{
    return s_GfxDevice != nullptr;
}

// For the simple case in which one object is both the current and the real device.
void InitializeGfxDevice(GfxDevice* device)
{
    PublishGfxDevice(device, device);
}

// Makes a pair of devices current and then starts what depends on them. Publishing the same
// current device again keeps it and only renews the rest.
void PublishGfxDevice(GfxDevice* current, GfxDevice* real)
{
    // The old device goes before the new pointers are set, so its destructor never finds the new
    // one in its place.
    if (s_GfxDevice != current)
        DeleteCurrentDevice();
    s_GfxDevice = current;
    s_RealGfxDevice = real;
    // The null device never instances; the flags are settled again once the caps are final.
    if (real != nullptr && real->GetRenderer() != kGfxRendererNull)
        Instancing::InitFlagsFor(GetGraphicsCaps(), real->GetRenderer());
    else
        Instancing::SetEnabled(false);
    // Runs after the pointers are set, so the manager can find the device it will work with.
    if (current != nullptr && GetGraphicsCaps().supportsGPUFence)
        CreateAsyncGPUReadbackManager();
    // Comes last, so listeners meet a device whose instancing flags and readback manager are
    // ready.
    if (current != nullptr)
        GetGlobalCallbacks().afterGfxDeviceCreated.Invoke();
}

// Order matters: whatever holds device resources goes first, then the device, then the tables it
// may use up to its end.
void DestroyGfxDevice()
{
    CleanupGlobalShaderPassContext();
    ReleaseSkyboxMeshes();
    // Pending readbacks hand their records back to the device that made them.
    DestroyAsyncGPUReadbackManager();
    // From here on GetGfxDevice may not be called.
    DeleteCurrentDevice();
    GetGraphicsCaps().ReleaseStrings();
    // Freed after the device, whose teardown can still clear entries through
    // UnregisterNativeTexture.
    GetNativeObjectTable().FreePages();
}

// Changes a rectangle between counting rows from the bottom and from the top, for surfaces stored
// top down. In a surface 100 high, y 10 with height 30 becomes y 60 with height 30. Other
// surfaces, and a null one, leave it unchanged.
void FlipRectForRenderSurface(const RenderSurfaceBase* surface, RectInt& rect)
{
    if (surface == nullptr || (!surface->backBuffer && (surface->flags & kSurfaceTopDown) == 0))
        return;
    const int32_t bottom = surface->height - rect.y;
    const int32_t top = bottom - rect.height;
    // A negative height puts the edges in the wrong order, so they are sorted before use.
    const int32_t low = top < bottom ? top : bottom;
    const int32_t high = top < bottom ? bottom : top;
    // Whatever lies below row 0 is cut off: y 80 with height 30 in a surface 100 high gives edges
    // 20 and -10, and so y 0 with height 20.
    rect.y = low > 0 ? low : 0;
    rect.height = high - rect.y > 0 ? high - rect.y : 0;
}

// Finds the largest centred rectangle with the source's shape inside the target. 1920x1080 in
// 1024x768 gives 1024x576 at y 96, which leaves equal bars above and below.
RectInt FitRectPreservingAspect(int32_t sourceWidth, int32_t sourceHeight, int32_t targetWidth, int32_t targetHeight)
{
    // 64-bit products: display sizes times each other overflow 32 bits only in theory, but
    // nothing bounds the arguments.
    const int64_t byTargetHeight = int64_t(sourceWidth) * targetHeight;
    const int64_t byTargetWidth = int64_t(sourceHeight) * targetWidth;
    // A source without width or height gives an empty rectangle instead of a division by zero.
    auto divide = [](int64_t value, int32_t divisor) -> int64_t { return divisor == 0 ? 0 : value / divisor; };
    int64_t width, height;
    // Compares the two shapes by cross products, without fractions. If the source is narrower than
    // the target, the height fills it and the bars are at the sides.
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

// Tells whether an eye is to be drawn. Outside stereo mode 1 the mask does not apply and the
// answer is yes.
bool IsEyeInSideBySideMask(const GfxDevice& device, int32_t eye, uint32_t eyeMask, bool swapped)
{
    if (device.GetSinglePassStereoMode() != 1)
        return true;
    if (eye != 0 && eye != 1)
        return false;
    // Swapping exchanges the bits: with mask 1 and swapped set, eye 0 looks at bit 1 and is left
    // out, while eye 1 looks at bit 0 and is drawn.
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
    // Kept until the next check, so callers may print it.
    static core::string s_Message;
    // Without a device the requirements are checked for the null renderer, so this may be called
    // before one is made.
    const int32_t renderer = IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNull;
    s_Message = CheckGraphicsRequirements(GetGraphicsCaps(), renderer, IsLinearColorSpaceActive());
    return s_Message.c_str();
}

void GfxDevice::SetActiveTier(int32_t tier)
{
    // The tier lives in the global caps, not in the device, so SaveState and RestoreState do not
    // carry it.
    GetGraphicsCaps().activeTier = tier;
}

void GfxDevice::UpdateStereoViewProjection(int32_t eye)
{
    m_Stereo.UpdateStereoViewProjection(eye, false);
}

// Stores the matrix first, so GetStereoMatrix returns the new value, then sends the same matrix to
// the device.
void GfxDevice::SetStereoMatrix(int32_t eye, int32_t matrixKind, const Matrix4x4f& matrix)
{
    m_Stereo.StoreStereoMatrix(eye, matrixKind, matrix);
    m_Stereo.UploadStereoMatrix(eye, matrixKind, matrix);
}

const Matrix4x4f& GfxDevice::GetStereoMatrix(int32_t eye, int32_t matrixKind)
{
    // Identity stands for the kinds and eyes the stereo state refuses.
    const Matrix4x4f* stored = m_Stereo.FindStereoMatrix(eye, matrixKind);
    return stored != nullptr ? *stored : Matrix4x4f::identity;
}

void GfxDevice::SetStereoViewport(int32_t eye, const RectInt& rect)
{
    m_Stereo.SetStereoViewport(eye, rect, false);
}

void GfxDevice::SetStereoScissorRects(const RectInt rects[2])
{
    m_Stereo.SetStereoScissorRects(rects);
}

void GfxDevice::SaveStereoConstants()
{
    m_Stereo.SaveStereoConstants();
}

void GfxDevice::RestoreStereoConstants()
{
    m_Stereo.RestoreStereoConstants();
}

void GfxDevice::RegisterStereoConstantBuffer(FastPropertyName, FastPropertyName, FastPropertyName, size_t)
{
}

// Gives the caller one block for each update to fill. ScheduleConstantBufferUpdates uploads and
// frees them, so each call here needs one there with the same count.
void GfxDevice::AllocateConstantBufferUpdates(void** out, const uint64_t*, const size_t* sizes, size_t count)
{
    // A size of 0 still gets one byte, so each entry has a block of its own to free.
    for (size_t i = 0; i < count; ++i)
        out[i] = AllocateWithLabel(sizes[i] > 0 ? sizes[i] : 1, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
}

void GfxDevice::ScheduleConstantBufferUpdates(JobFence& fence, void** data, const uint64_t* keys, const size_t* sizes, size_t count)
{
    // The fence stands for the jobs that fill the blocks, so nothing may be read from them
    // earlier.
    if (fence.group != nullptr)
        CompleteJobFence(fence);
    for (size_t i = 0; i < count; ++i)
    {
        SetConstantBufferData(keys[i], data[i], sizes[i]);
        // The pointers in the caller's array are dead after this line and must not be used again.
        FreeWithLabel(data[i], kMemTempAlloc);
    }
}

void GfxDevice::DrawBuffers(GfxBuffer*, int32_t, const VertexStreamSource*, int32_t, const DrawBuffersRange*, int32_t, VertexDeclaration*)
{
}

void GfxDevice::DrawBuffersIndirect(GfxBuffer*, const VertexStreamSource*, int32_t, VertexDeclaration*, int32_t, uint32_t, uint32_t)
{
}

// Maps the ranges that each job writes and starts the jobs. What was mapped is kept in the slot of
// the handle until EndGeometryJob or the end of the frame finishes it.
void GfxDevice::ScheduleGeometryJobs(GfxGeometryJobFunc job, const GeometryJobInstruction* instructions, int32_t count)
{
    JobBatch batch(kJobScheduleDefault, 64);
    for (int32_t i = 0; i < count; ++i)
    {
        const GeometryJobInstruction& instruction = instructions[i];
        GeometryJobOutput& output = *instruction.output;
        // Cleared first, so a job whose range cannot be mapped finds null and not a pointer from
        // an earlier use.
        output = GeometryJobOutput();
        JobFence fence;
        {
            ScopedMutexLock lock(m_GeometryJobMutex);
            GeometryJobSlot& slot = GeometryJobSlotFor(instruction.handle);
            // Taken as a copy, because the slot may move as soon as the lock is released.
            fence = slot.fence;
            output.vertexData = MapGeometryRange(instruction.vertexBuffer, instruction.vertexOffset, instruction.vertexSize, slot.vertexBuffer, slot.vertexBytes);
            output.vertexSize = instruction.vertexBuffer != nullptr ? instruction.vertexSize : 0;
            output.indexData = MapGeometryRange(instruction.indexBuffer, instruction.indexOffset, instruction.indexSize, slot.indexBuffer, slot.indexBytes);
            output.indexSize = instruction.indexBuffer != nullptr ? instruction.indexSize : 0;
        }
        // Outside the lock: adding completes the slot's earlier job and may run the new one here.
        batch.AddJobAfter(fence, job, &output, JobFence());
        // Looks the slot up again by its handle, since another thread may have grown the array in
        // between and moved the slots.
        StoreGeometryJobFence(instruction.handle, fence);
    }
}

void* GfxDevice::MapGeometryRange(GfxBuffer* buffer, uint32_t offset, uint32_t size, GfxBuffer*& mappedBuffer, uint32_t& mappedBytes)
{
    if (buffer == nullptr)
        return nullptr;
    void* data = BeginBufferWrite(buffer, offset, size);
    // The buffer goes into the slot only if mapping worked, so FinishGeometryJob ends just the
    // writes that were begun.
    if (data != nullptr)
    {
        mappedBuffer = buffer;
        mappedBytes = size;
    }
    return data;
}

// Moves a slot's contents to the caller and leaves it empty. Callers hold the mutex for this and
// do the slow finishing after releasing it. An index past the array gives an empty slot, for which
// there is nothing to finish.
GfxDevice::GeometryJobSlot GfxDevice::TakeGeometryJobSlot(uint32_t index)
{
    if (index >= m_GeometryJobSlots.size())
        return GeometryJobSlot();
    GeometryJobSlot taken = m_GeometryJobSlots[index];
    m_GeometryJobSlots[index] = GeometryJobSlot();
    return taken;
}

void GfxDevice::StoreGeometryJobFence(uint32_t handle, const JobFence& fence)
{
    ScopedMutexLock lock(m_GeometryJobMutex);
    GeometryJobSlotFor(handle).fence = fence;
}

// Ends a job's work in the order it depends on: wait for the job, end the buffer writes, then
// upload and free the fill memory. Ending a write earlier would take the memory away from a
// running job. Callers pass a slot they have taken out, so the lock is not needed.
void GfxDevice::FinishGeometryJob(GeometryJobSlot& slot)
{
    if (slot.fence.group != nullptr)
        CompleteJobFence(slot.fence);
    if (slot.vertexBuffer != nullptr)
        EndBufferWrite(slot.vertexBuffer, slot.vertexBytes);
    if (slot.indexBuffer != nullptr)
        EndBufferWrite(slot.indexBuffer, slot.indexBytes);
    if (slot.fillMemory != nullptr)
    {
        SetComputeBufferData(slot.fillTarget, slot.fillMemory, slot.fillSize, 0);
        FreeWithLabel(slot.fillMemory, kMemTempJobAlloc);
    }
    slot = GeometryJobSlot();
}

// Uses only the index bits of the handle and does not check whether the handle is still valid. The
// array grows on demand, which can move all slots, so the reference holds only while the mutex is
// held.
GfxDevice::GeometryJobSlot& GfxDevice::GeometryJobSlotFor(uint32_t handle)
{
    const uint32_t index = handle & VersionedIndexAllocator::kIndexMask;
    // Starts with 128 slots and then grows to what the index needs: index 200 asks for 201.
    const size_t wanted = index + 1 > 128 ? index + 1 : 128;
    if (m_GeometryJobSlots.size() < wanted)
        m_GeometryJobSlots.resize_initialized(wanted);
    return m_GeometryJobSlots[index];
}

// Like ScheduleGeometryJobs, but the jobs write into temporary memory, which FinishGeometryJob
// uploads to the target buffer later.
void GfxDevice::ScheduleBufferFillJobs(GfxGeometryJobFunc job, GfxBufferFillCompletion completion, const BufferFillJobInstruction* instructions, int32_t count)
{
    JobBatch batch(kJobScheduleDefault, 64);
    for (int32_t i = 0; i < count; ++i)
    {
        const BufferFillJobInstruction& instruction = instructions[i];
        BufferFillJobOutput& output = *instruction.output;
        output = BufferFillJobOutput();
        JobFence fence;
        {
            ScopedMutexLock lock(m_GeometryJobMutex);
            GeometryJobSlot& slot = GeometryJobSlotFor(instruction.handle);
            fence = slot.fence;
            // Without a target or a size the job still runs, with null data, and must be ready for
            // that.
            if (instruction.target != nullptr && instruction.size > 0)
            {
                void* memory = AllocateWithLabel(instruction.size, 16, kMemTempJobAlloc, 0, __FILE__, __LINE__);
                // If the memory could not be had, the slot records no fill, so nothing is uploaded
                // for it later.
                if (memory != nullptr)
                {
                    slot.fillTarget = instruction.target;
                    slot.fillMemory = memory;
                    slot.fillSize = instruction.size;
                    output.data = memory;
                    output.size = instruction.size;
                }
            }
        }
        batch.AddJobAfter(fence, job, &output, JobFence());
        StoreGeometryJobFence(instruction.handle, fence);
        // Called once the job is scheduled, not once it is done; the callback receives the fence
        // to wait on.
        if (completion != nullptr)
            completion(fence);
    }
}

// Puts the geometry of all records into one chunk of the dynamic VBO and fills it with one
// parallel job. Only one such job is kept at a time. Its chunk is given back in
// FinishDynamicVBOGeometryJob, so the geometry has to be written there before the chunk is drawn.
void GfxDevice::ScheduleDynamicVBOGeometryJobs(JobForEachFunction job, JobCompletionFunction jobCompletion, GfxBufferFillCompletion fenceCallback,
    DynamicVBOGeometryJobRecord* records, int32_t count, int32_t primitive, DynamicVBOChunkHandle* chunk)
{
    // Runs even if there is nothing new to schedule, because the member can hold just one job.
    FinishDynamicVBOGeometryJob();
    if (count <= 0 || records == nullptr || chunk == nullptr)
        return;
    // Each record's part starts at a multiple of its own stride within the chunk.
    auto alignTo = [](uint64_t offset, uint32_t stride) { return stride > 1 ? (offset + stride - 1) / stride * stride : offset; };
    dynamic_array<uint64_t> offsets(kMemTempAlloc);
    // Two entries for each record: the byte offset of its vertices, then that of its indices.
    offsets.resize_uninitialized(size_t(count) * 2);
    uint64_t vertexBytes = 0;
    uint64_t indexBytes = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const DynamicVBOGeometryJobRecord& record = records[i];
        // Three vertices of 12 bytes end at 36, so a next record with stride 16 starts at 48,
        // which is its vertex 3 counted from the start of the chunk.
        vertexBytes = alignTo(vertexBytes, record.vertexStride);
        offsets[size_t(i) * 2] = vertexBytes;
        vertexBytes += uint64_t(record.vertexCount) * record.vertexStride;
        indexBytes = alignTo(indexBytes, record.indexStride);
        offsets[size_t(i) * 2 + 1] = indexBytes;
        indexBytes += uint64_t(record.indexCount) * record.indexStride;
    }
    // The chunk is requested in units of the first record's strides. The fallbacks for a stride of
    // 0 keep the divisions below defined.
    const uint32_t vertexStride = records[0].vertexStride > 0 ? records[0].vertexStride : 1;
    const uint32_t indexStride = records[0].indexStride > 0 ? records[0].indexStride : 2;
    // Rounded up so the chunk covers all bytes: 80 bytes at stride 12 need 7 vertices.
    const uint64_t vertexCount = (vertexBytes + vertexStride - 1) / vertexStride;
    const uint64_t indexCount = (indexBytes + indexStride - 1) / indexStride;
    // GetChunk takes 32-bit counts, so larger totals count as not mapped and are not cut short.
    const bool fits = vertexCount <= 0xFFFFFFFFu && indexCount <= 0xFFFFFFFFu;
    DynamicVBO* dynamicVBO = GetDynamicVBO();
    const bool mapped = fits && dynamicVBO != nullptr && dynamicVBO->GetChunk(vertexStride, uint32_t(vertexCount), indexStride, uint32_t(indexCount), primitive, chunk);
    for (int32_t i = 0; i < count; ++i)
    {
        DynamicVBOGeometryJobRecord& record = records[i];
        // A record with nothing to write, or a chunk that could not be had, leaves null pointers.
        // The job runs all the same and has to test them.
        const bool hasVertices = mapped && chunk->vbPtr != nullptr && record.vertexCount > 0;
        const bool hasIndices = mapped && chunk->ibPtr != nullptr && record.indexCount > 0;
        record.vertexData = hasVertices ? static_cast<uint8_t*>(chunk->vbPtr) + offsets[size_t(i) * 2] : nullptr;
        record.indexData = hasIndices ? static_cast<uint8_t*>(chunk->ibPtr) + offsets[size_t(i) * 2 + 1] : nullptr;
    }
    JobBatch batch(kJobScheduleDefault, 1);
    JobFence fence;
    batch.AddParallelJobAfter(fence, job, records, count, jobCompletion, JobFence());
    // Submits the job before its fence is handed to the callback or stored.
    batch.Flush();
    if (fenceCallback != nullptr)
        fenceCallback(fence);
    // Kept even when nothing was mapped, so that finishing still waits for the job.
    m_DynamicVBOGeometryJob.fence = fence;
    if (mapped)
    {
        // A copy of the handle, so the chunk can be released even if the caller's own handle is
        // gone by then.
        m_DynamicVBOGeometryJob.chunk = *chunk;
        m_DynamicVBOGeometryJob.mapped = true;
        m_DynamicVBOGeometryJob.vertexCount = uint32_t(vertexCount);
        m_DynamicVBOGeometryJob.indexCount = uint32_t(indexCount);
    }
}

void GfxDevice::FinishDynamicVBOGeometryJob()
{
    // Taken out and cleared first, so a second call finds nothing and no chunk is released twice.
    DynamicVBOGeometryJob finished = m_DynamicVBOGeometryJob;
    m_DynamicVBOGeometryJob = DynamicVBOGeometryJob();
    // The job writes into the chunk, so it must be done before the chunk is released.
    if (finished.fence.group != nullptr)
        CompleteJobFence(finished.fence);
    // GetDynamicVBO would create a VBO if there were none, so it is asked only when there is a
    // chunk to give back.
    DynamicVBO* dynamicVBO = finished.mapped ? GetDynamicVBO() : nullptr;
    if (dynamicVBO != nullptr)
        dynamicVBO->ReleaseChunk(finished.chunk, finished.vertexCount, finished.indexCount);
}

// Frees the handle and finishes its job. The mutex is held only to take the slot, since waiting
// for the job under it would hold up threads that schedule others.
void GfxDevice::EndGeometryJob(uint32_t handle)
{
    GeometryJobSlot finished;
    {
        ScopedMutexLock lock(m_GeometryJobMutex);
        // A handle that is no longer valid stops here, so a late second call cannot finish a job
        // that now has the same slot.
        if (!FreeGeometryJobHandle(handle))
            return;
        finished = TakeGeometryJobSlot(handle & VersionedIndexAllocator::kIndexMask);
    }
    FinishGeometryJob(finished);
}

// Finishes the slot without checking or freeing the handle. Together with FreeGeometryJobHandle it
// does what EndGeometryJob does in one call.
void GfxDevice::EndGeometryJobSlot(uint32_t handle)
{
    GeometryJobSlot finished;
    {
        ScopedMutexLock lock(m_GeometryJobMutex);
        finished = TakeGeometryJobSlot(handle & VersionedIndexAllocator::kIndexMask);
    }
    FinishGeometryJob(finished);
}

// Takes no lock of its own; EndGeometryJob calls it with the mutex held.
bool GfxDevice::FreeGeometryJobHandle(uint32_t handle)
{
    if (!m_GeometryJobHandles.IsValid(handle))
        return false;
    m_GeometryJobHandles.FreeFromHandle(handle);
    return true;
}

void GfxDevice::ResetGeometryJobHandles()
{
    m_GeometryJobHandles.RebuildFreeList();
}

// Finishes whatever jobs the frame left open, so that no mapped range or fill memory passes into
// the next one.
void GfxDevice::EndGeometryJobFrame()
{
    dynamic_array<GeometryJobSlot> finished(kMemTempAlloc);
    {
        ScopedMutexLock lock(m_GeometryJobMutex);
        for (uint32_t index = 0; index < m_GeometryJobSlots.size(); ++index)
        {
            const GeometryJobSlot& slot = m_GeometryJobSlots[index];
            // Any one of these means there is something left to finish; slots without them are
            // passed over.
            if (slot.fence.group != nullptr || slot.vertexBuffer != nullptr || slot.indexBuffer != nullptr || slot.fillMemory != nullptr)
                finished.push_back(TakeGeometryJobSlot(index));
        }
        // Done under the same lock that emptied the slots, so no thread can get a handle while its
        // slot is still in use.
        m_GeometryJobHandles.RebuildFreeList();
    }
    // Outside the lock, as each of these may wait for a job.
    for (GeometryJobSlot& slot : finished)
        FinishGeometryJob(slot);
    FinishDynamicVBOGeometryJob();
}

void GfxDevice::SyncPendingGfxJobs()
{
    // Counts down from the size to 1 and subtracts inside, because an unsigned index would wrap
    // below 0.
    for (size_t i = m_PendingJobFences.size(); i > 0; --i)
        CompleteJobFence(m_PendingJobFences[i - 1]);
    m_PendingJobFences.clear_dealloc();
    // Each sync also gives finished readbacks a chance to be noticed.
    if (AsyncGPUReadbackManager* readbacks = GetAsyncGPUReadbackManager())
        readbacks->Update();
}

void GfxDevice::ReleaseSharedMeshData(SharedMeshData* data)
{
    if (data != nullptr)
        data->Release();
}

void GfxDevice::ReleaseSharedTextureData(SharedTextureData* data)
{
    if (data != nullptr)
        data->Release();
}

void GfxDevice::ReleaseThreadSharedObject(GfxThreadSharedRecord* object)
{
    if (object != nullptr)
        object->Release();
}

GPUSkinPoseBuffer* GfxDevice::CreateGPUSkinPoseBuffer()
{
    GPUSkinPoseBuffer* buffer = AllocGPUSkinPoseBuffer();
    InitGPUSkinPoseBuffer(buffer);
    return buffer;
}

void GfxDevice::SkinOnGPU(const VertexStreamSource*, int32_t, GPUSkinPoseBuffer*, GfxBuffer*, int32_t, int32_t, VertexDeclaration*, uint32_t, bool)
{
}

void GfxDevice::SkinOnGPUCompute(MatrixArrayJobOutput*, GfxBuffer*, GfxBuffer*, GfxBuffer*, GfxBuffer*, int32_t, int32_t, uint32_t)
{
}

// Uploads the bone matrices and drops the reference to the pose, so the caller must not use its
// pointer afterwards unless it holds another.
void GfxDevice::UpdateComputeSkinPoseBuffer(GfxBuffer* boneBuffer, MatrixArrayJobOutput* pose)
{
    if (pose == nullptr)
        return;
    // The matrices are written by a job, so they may be read only after its fence.
    CompleteJobFence(pose->GetFence());
    SetComputeBufferData(boneBuffer, pose->GetMatrices(), size_t(pose->GetCount() * sizeof(Matrix4x4f)), 0);
    pose->Release();
}

// Makes the record for a surface, sized by the back end, which may keep fields of its own behind
// the base part.
RenderSurfaceBase* GfxDevice::AllocRenderSurface(bool color)
{
    const int32_t size = GetRenderSurfaceRecordSize(color);
    // Never smaller than the base record, so a back end that reports 0 gets just that.
    const size_t bytes = size > static_cast<int32_t>(sizeof(RenderSurfaceBase)) ? static_cast<size_t>(size) : sizeof(RenderSurfaceBase);
    void* memory = AllocateWithLabel(bytes, 16, kMemGfxDevice, 0, __FILE__, __LINE__);
    // The constructor below knows only the base part, so the back end's own fields start from
    // these zeros.
    std::memset(memory, 0, bytes);
    RenderSurfaceBase* surface = new (memory) RenderSurfaceBase();
    surface->textureID = TextureID();
    surface->width = surface->height = surface->depth = surface->dimension = 0;
    surface->samples = 1;
    surface->colorSurface = color;
    return surface;
}

// No destructor is run, so a back end's record must not hold members that need one.
void GfxDevice::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    FreeWithLabel(surface, kMemGfxDevice);
}

namespace
{
// Surfaces that follow the dynamic-resolution factors: scaled, made, and for depth not excluded.
bool FollowsDynamicScale(const RenderSurfaceBase& surface)
{
    // Creating, aliasing and destroying a surface all ask this. Its flags must therefore give the
    // same answer at the end as at the start, or a registered surface would be freed without being
    // taken off the registry.
    const uint32_t flags = surface.flags;
    return (flags & kSurfaceDynamicScale) != 0 && (flags & kSurfaceCreateFailed) == 0
        && (surface.colorSurface || (flags & kSurfaceNoDepthDynamicScale) == 0);
}

RenderSurfaceBase* CreateRenderSurface(GfxDevice& device, bool color, TextureID texture, int32_t width, int32_t height, int32_t samples,
    int32_t depth, int32_t dimension, int32_t format, uint32_t flags)
{
    RenderSurfaceBase* surface = device.AllocRenderSurface(color);
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->depth = depth;
    surface->samples = samples;
    surface->flags = flags;
    surface->dimension = dimension;
    surface->backBuffer = false;
    // Set before the platform call, so the back end can already see that the contents need not be
    // kept.
    if ((flags & kSurfaceMemoryless) != 0 && GetGraphicsCaps().SupportsMemorylessSurfaces())
        surface->storeAction = kGfxStoreActionDontCare;
    const bool created = color ? device.CreateColorRenderSurfacePlatform(surface, format) : device.CreateDepthRenderSurfacePlatform(surface, format);
    // A failure still returns a surface, marked by this flag, so callers have to look at the flag
    // and not for null.
    if (!created)
        surface->flags |= kSurfaceCreateFailed;
    // Asked only now, because a surface that could not be made must not be registered.
    if (FollowsDynamicScale(*surface))
        GetDynamicScaleSurfaceRegistry().RegisterSurface(surface);
    surface->loadAction = kGfxLoadActionDontCare;
    return surface;
}
}

RenderSurfaceBase* GfxDevice::CreateRenderColorSurface(TextureID texture, int32_t width, int32_t height, int32_t samples, int32_t depth,
    int32_t dimension, int32_t format, uint32_t flags)
{
    return CreateRenderSurface(*this, true, texture, width, height, samples, depth, dimension, format, flags);
}

RenderSurfaceBase* GfxDevice::CreateRenderDepthSurface(TextureID texture, int32_t width, int32_t height, int32_t samples, int32_t depth,
    int32_t dimension, int32_t depthFormat, uint32_t flags)
{
    return CreateRenderSurface(*this, false, texture, width, height, samples, depth, dimension, depthFormat, flags);
}

// Makes a second record for the surface of another, under its own texture id. The source stays as
// it is; a null source gives null.
RenderSurfaceBase* GfxDevice::CreateRenderSurfaceAlias(TextureID id, const RenderSurfaceBase* source)
{
    if (source == nullptr)
        return nullptr;
    RenderSurfaceBase* alias = AllocRenderSurface(source->colorSurface);
    CopyRenderSurfaceDesc(alias, source);
    // The copied id is still the source's. It is kept before being replaced, because the platform
    // call needs it to find what is being aliased.
    const TextureID previous = alias->textureID;
    alias->textureID = id;
    AliasRenderSurfacePlatform(alias, previous);
    // The alias is a record of its own, so it is registered separately from its source.
    if (FollowsDynamicScale(*alias))
        GetDynamicScaleSurfaceRegistry().RegisterSurface(alias);
    return alias;
}

// Destroys the surface and sets the caller's pointer to null. Surfaces of the back buffer are
// refused, and the pointer to them stays as it was.
void GfxDevice::DestroyRenderSurface(RenderSurfaceBase*& surface)
{
    if (surface == nullptr || surface->backBuffer)
        return;
    // Pending jobs may still use the surface. While the current device is being deleted its
    // pointer is already null, and this step is left out.
    if (IsGfxDevice())
        GetGfxDevice().SyncPendingGfxJobs();
    // Must come before the memory is freed, or the registry would keep a pointer to it.
    if (FollowsDynamicScale(*surface))
        GetDynamicScaleSurfaceRegistry().UnregisterSurface(surface);
    DestroyRenderSurfacePlatform(surface);
    DeallocRenderSurface(surface);
    surface = nullptr;
}

// The caller's array needs room for as many entries as there are active targets, as the count is
// known only on return.
int32_t GfxDevice::GetActiveRenderTargets(RenderSurfaceBase** colors, RenderSurfaceBase** depth)
{
    const int32_t count = GetActiveRenderTargetCount();
    for (int32_t i = 0; i < count; ++i)
        colors[i] = GetActiveRenderColorSurface(i);
    *depth = GetActiveRenderDepthSurface();
    return count;
}

// Taken from the first colour target alone; 0 means that none is bound there.
int32_t GfxDevice::GetActiveRenderTargetWidth()
{
    const RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    return surface != nullptr ? surface->width : 0;
}

int32_t GfxDevice::GetActiveRenderTargetHeight()
{
    const RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    return surface != nullptr ? surface->height : 0;
}

bool GfxDevice::IsActiveRenderTargetBackBuffer()
{
    const RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    return surface != nullptr && surface->backBuffer;
}

// Copies into the records that exist already, so pointers to the back buffer surfaces stay good
// when it changes. A null argument leaves its side as it is.
void GfxDevice::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (m_BackBufferColor != nullptr && color != nullptr)
    {
        CopyRenderSurfaceDesc(m_BackBufferColor, color);
        // The copy has just overwritten this flag with the source's, so it is set again.
        m_BackBufferColor->backBuffer = true;
    }
    if (m_BackBufferDepth != nullptr && depth != nullptr)
    {
        CopyRenderSurfaceDesc(m_BackBufferDepth, depth);
        m_BackBufferDepth->backBuffer = true;
    }
}

void GfxDevice::SetRenderSurfaceSamplingA(RenderSurfaceBase*, int32_t, int32_t, bool, float)
{
}

void GfxDevice::SetRenderSurfaceSamplingB(RenderSurfaceBase*, bool, int32_t, int32_t, bool, float)
{
}

void GfxDevice::UpdateDynamicScaleSurface(RenderSurfaceBase*, float, float)
{
}

// Overwrites the whole record, texture id and back buffer flag included, so callers set those
// again where they differ. The size follows the source's kind, so the destination must have been
// allocated for the same kind.
void GfxDevice::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    // Copying a record onto itself is left out, since memcpy does not allow overlapping ranges.
    if (destination == nullptr || source == nullptr || destination == source)
        return;
    const int32_t size = GetRenderSurfaceRecordSize(source->colorSurface);
    std::memcpy(static_cast<void*>(destination), source, size > 0 ? static_cast<size_t>(size) : sizeof(RenderSurfaceBase));
}

bool GfxDevice::IsRenderTargetSizeSupported(int32_t width, int32_t height)
{
    const int32_t limit = GetGraphicsCaps().maxRenderTextureSize;
    return width <= limit && height <= limit;
}

void GfxDevice::UploadTexture2DArray(TextureID, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t)
{
}

void GfxDevice::UploadTextureCubeArray(TextureID, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, uint32_t)
{
}

void GfxDevice::CopyTextureElement(TextureID, int32_t, int32_t, int32_t, TextureID, int32_t, int32_t, int32_t)
{
}

void GfxDevice::CopyTextureRegion(TextureID, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, TextureID, int32_t, int32_t, int32_t,
    int32_t, int32_t)
{
}

uint64_t GfxDevice::AllocateTextureStorage(TextureID, int32_t, int32_t, int32_t, uint32_t)
{
    return (uint64_t(1) << 32) | 1u;
}

void GfxDevice::UploadTextureSubRegion(TextureID, int32_t, int32_t, int32_t, const uint8_t*, size_t, uint32_t)
{
}

void GfxDevice::BeginDynamicVBOFrame(uint32_t frame)
{
    // Reads the pointer directly, because GetDynamicVBO would create a VBO in a frame that has no
    // need of one.
    if (DynamicVBO* vbo = m_DynamicVBO.load(std::memory_order_acquire))
        vbo->NewFrame(frame);
}

void GfxDevice::ResetFrameStats()
{
    m_FrameStats.ResetCounters();
}

void GfxDevice::BeginFrameStats()
{
    m_FrameStats.BeginTiming();
}

void GfxDevice::EndFrameStats()
{
    m_FrameStats.EndTiming();
}

// There is one saved set, so saving twice before a restore loses the first.
void GfxDevice::SaveDrawStats()
{
    m_SavedFrameStats.CopyCounters(m_FrameStats);
}

void GfxDevice::RestoreDrawStats()
{
    m_FrameStats.CopyCounters(m_SavedFrameStats);
}

int32_t GfxDevice::GetDefaultRenderTextureFormat()
{
    return static_cast<int32_t>(GetRenderTextureFormat(GetGraphicsCaps().GetDefaultLDRFormat()));
}

int32_t GfxDevice::GetDefaultHDRRenderTextureFormat()
{
    return static_cast<int32_t>(GetRenderTextureFormat(GetGraphicsCaps().GetDefaultHDRFormat()));
}

void GfxDevice::ExecutePluginEventAndData(GfxPluginEventAndDataCallback callback, int32_t eventId, void* data, size_t)
{
    if (callback != nullptr)
        callback(eventId, data);
}

void GfxDevice::UpdateTextureFromPluginEvent(GfxPluginEventAndDataCallback callback, GfxTextureUpdateRecord* record)
{
    ExecutePluginEventAndData(callback, 6, record, 0);
}

// Tells the native plugins about a device event. They are given the real device's pointer, even if
// the current device is another object, and nothing is sent until both are set.
void GfxDevice::SendDeviceEventToPlugins(int32_t eventType)
{
    if (!IsGfxDevice() || !IsRealGfxDevice())
        return;
    GfxDevice& real = GetRealGfxDevice();
    const int32_t count = GetNativePluginCount();
    for (int32_t index = 0; index < count; ++index)
    {
        const NativePluginRecord* record = GetNativePlugin(index);
        // A plugin without a device callback is passed over.
        if (record == nullptr || record->deviceEvent == nullptr)
            continue;
        // Begin and end surround each plugin separately, so the back end can deal with state that
        // one has changed before the next runs.
        real.BeginPluginEvent();
        record->deviceEvent(real.GetNativeGfxDevicePointer(), real.GetRenderer(), eventType);
        real.EndPluginEvent();
    }
}

void GfxDevice::ExecutePluginEvent(GfxPluginEventCallback callback, int32_t eventId)
{
    BeginPluginEvent();
    if (callback != nullptr)
        callback(eventId);
    EndPluginEvent();
}

// Ids count up from 1, since 0 stands for no resource: a readback request with id 0 is refused.
// Only uniqueness matters here, so relaxed ordering is enough.
uint32_t GfxDevice::CreateComputeBufferID()
{
    static std::atomic<uint32_t> s_LastComputeBufferID{0};
    return s_LastComputeBufferID.fetch_add(1, std::memory_order_relaxed) + 1;
}

void GfxDevice::SetComputeBufferData(GfxBuffer*, const void*, size_t, size_t)
{
}

void GfxDevice::GetComputeBufferData(GfxBuffer*, void*, size_t, size_t)
{
}

void GfxDevice::CopyComputeBufferCount(GfxBuffer*, GfxBuffer*, uint32_t)
{
}

GfxAsyncReadbackData* GfxDevice::CreateAsyncReadbackData()
{
    // Uses the device's own memory label, and DeleteAsyncReadbackData frees with the same one, so
    // a record must go back to the device that made it.
    return NewObjectWithLabel<GfxAsyncReadbackData>(m_MemLabel);
}

void GfxDevice::DeleteAsyncReadbackData(GfxAsyncReadbackData* data)
{
    DeleteObjectWithLabel(data, m_MemLabel);
}

// The base device cannot read back, so the request fails at once and the destination is not
// written.
void GfxDevice::RequestAsyncReadback(GfxAsyncReadbackData* data, const GfxAsyncReadbackRequestDesc*)
{
    if (data == nullptr)
        return;
    LogDeviceError("This GfxDevice does not support asynchronous readback");
    // Written even though a new record starts as failed, because this one may carry the status of
    // an earlier request.
    data->status = GfxAsyncReadbackData::kStatusFailed;
}

ComputeProgramHandle GfxDevice::CreateComputeProgram(const uint8_t*, size_t, const char*)
{
    return nullptr;
}

void GfxDevice::ResolveComputeProgramResources(ComputeProgramHandle&, ComputeKernelParameters&, ComputeConstantBufferTable&, dynamic_array<ComputeParameterDesc>&, bool)
{
}

void GfxDevice::SetComputeUniform(ComputeProgramHandle&, const ComputeParameterDesc&, size_t, const void*)
{
}

void GfxDevice::UpdateComputeConstantBuffers(int32_t, ComputeBufferHandle*, uint32_t, const void*, const uint32_t*, const uint32_t*, const int32_t*)
{
}

void GfxDevice::DispatchComputeProgram(ComputeProgramHandle&, uint32_t, uint32_t, uint32_t)
{
}

void GfxDevice::DispatchComputeProgramIndirect(ComputeProgramHandle&, uint32_t, uint32_t)
{
}

void GfxDevice::DrawNullGeometryIndirect(int32_t, uint32_t, uint32_t)
{
}

void GfxDevice::DrawNullGeometryIndexed(int32_t, GfxBuffer*, int32_t, int32_t, int32_t)
{
}

void GfxDevice::DrawNullGeometryIndexedIndirect(int32_t, GfxBuffer*, uint32_t, uint32_t)
{
}

void GfxDevice::SetSinglePassStereo(int32_t mode)
{
    if (mode != m_SinglePassStereoMode)
        m_Stereo.SetSinglePassStereoMode(mode);
}

void GfxDevice::AsyncResourceUpload(int32_t timeSliceMS, int32_t bufferSizeMB)
{
    AsyncUploadManager::AsyncResourceUpload(*this, timeSliceMS, bufferSizeMB);
}

void GfxDevice::SyncAsyncResourceUpload(AsyncUploadRequest* request, void* data, int32_t value)
{
    AsyncUploadManager::SyncAsyncResourceUpload(*this, request, uint64_t(reinterpret_cast<uintptr_t>(data)), value);
}

// Runs the jobs one after another on the calling thread. Each is completed before the next begins,
// and all are done on return.
void GfxDevice::ExecuteRenderJobs(int32_t count, GfxRenderJobCallback callback, GfxRenderJob* jobs, void* userData, JobFence& dependency)
{
    // Comes before the null test, so the caller can count on the dependency being finished even if
    // there is nothing to run.
    WaitJobFence(dependency);
    if (callback == nullptr || jobs == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        GfxRenderJob& job = jobs[i];
        job.device = this;
        const int32_t result = callback(job, userData);
        // Receives what the callback returned for this job, so it can tell how the job went.
        if (job.complete != nullptr)
            job.complete(job, result);
    }
}

namespace
{
// What all jobs of one ExecuteAsync call share. It lives on that call's stack, so jobs may use it
// only until ExecuteRenderJobs returns.
struct AsyncCommandJobs
{
    GfxDeviceAsyncCommand::Function function;
    const GfxDeviceAsyncCommand::Arg* arg;
};

int32_t RunAsyncCommandJob(GfxRenderJob& job, void* userData)
{
    const AsyncCommandJobs& jobs = *static_cast<const AsyncCommandJobs*>(userData);
    GfxDeviceAsyncCommand::ArgScratch* scratch = static_cast<GfxDeviceAsyncCommand::ArgScratch*>(job.data);
    // The device is filled in by ExecuteRenderJobs just before the job runs, so it is not known
    // when the job is set up.
    scratch->device = job.device;
    jobs.function(scratch, jobs.arg);
    return 0;
}

void FinishAsyncCommandJob(GfxRenderJob& job, int32_t)
{
    // Runs after the command's function, as the last use of the scratch by these jobs.
    static_cast<GfxDeviceAsyncCommand::ArgScratch*>(job.data)->Finish();
}
}

// Wraps each scratch in a render job, so the command runs through the same path as other render
// jobs. The scratches differ from job to job, while the function and its argument are shared.
void GfxDevice::ExecuteAsync(int32_t count, GfxDeviceAsyncCommand::Function function, GfxDeviceAsyncCommand::ArgScratch** scratches, const GfxDeviceAsyncCommand::Arg* arg, const JobFence& dependency)
{
    // Waiting needs a fence it can change, and the caller's is const.
    JobFence fence = dependency;
    if (function == nullptr || scratches == nullptr || count <= 0)
    {
        // With nothing to run, the dependency is still waited for, as it would be with jobs.
        WaitJobFence(fence);
        return;
    }
    dynamic_array<GfxRenderJob> jobs(kMemTempAlloc);
    jobs.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        // Null entries are left out, so there may be fewer jobs than count: four scratches with
        // one null give three jobs.
        if (scratches[i] == nullptr)
            continue;
        GfxRenderJob job;
        job.data = scratches[i];
        job.complete = FinishAsyncCommandJob;
        jobs.push_back(job);
    }
    AsyncCommandJobs userData { function, arg };
    ExecuteRenderJobs(static_cast<int32_t>(jobs.size()), RunAsyncCommandJob, jobs.data(), &userData, fence);
}

void GfxThreadableDevice::SetShadersThreadable(GpuProgram*, GpuProgramParameters*, const uint8_t*)
{
}
