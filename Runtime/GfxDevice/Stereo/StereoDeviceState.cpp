/*
 * Keeps the viewports, scissor rectangles, matrices and constant blocks of both eyes and drives a
 * back end that draws them in one pass. Matrices live in two places: eyeMatrices, which callers
 * read back, and the byte blocks, which mirror what the GPU buffers hold; StoreStereoMatrix fills
 * the first and UploadStereoMatrix the second. Initialize must run before drawing, because it
 * creates the GPU buffers and links the owning device, whose stereo mode and active-eye bits steer
 * each draw. BeforeDrawCall and AfterDrawCall form a pair around a draw, hiding a switched-off eye
 * and then bringing it back.
 */
#include "Runtime/GfxDevice/Stereo/StereoDeviceState.h"

#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Stereo/ISinglePassStereoImpl.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Vector4f.h"

namespace
{
// The built-in matrix kinds the stereo state keeps per eye.
enum
{
    kKindProjection = 0,
    kKindView = 1,
    // Derived from the view during an upload. Storing, uploading or reading this kind directly
    // logs an error.
    kKindInverseView = 2,
    kKindViewProjection = 3,
    kKindWorldToCamera = 4,
    kKindCameraToWorld = 5,
    kKindCameraProjection = 16,
    kKindCameraInverseProjection = 17,
};

// The stereo mode numbers the device stores.
enum
{
    kModeNone = 0,
    kModeSideBySide = 1,
    kModeInstancing = 2,
    kModeMultiview = 3,
};

// Stands in until Initialize supplies a back end, so impl is not null and calls through it need no
// check.
DefaultGfxDeviceImpl s_DefaultImpl;

// Indexed by StereoConstantBufferKind together with the sizes below, so the order of both arrays
// must follow that enum.
const char* const kStereoBufferNames[kStereoConstantBufferKindCount] = {
    "VorelStereoGlobals", "VorelStereoGlobals_LeftRight", "VorelStereoEyeIndex", "VorelEyeIndex_Left",
    "VorelEyeIndex_Right", "VorelStereoEyeIndices", "VorelStereoEyeIndices_LeftRight", "VorelDrawCallInfo",
};
// Sizes in bytes. 1088 fits what is written to a block: eight matrix kinds of 64 bytes for two
// slots make 1024, and two camera positions and two scale-offset vectors of 16 bytes add 64.
const uint32_t kStereoBufferSizes[kStereoConstantBufferKindCount] = {1088, 1088, 16, 16, 16, 32, 32, 16};

struct StereoConstantBufferTable
{
    StereoConstantBufferDesc descs[kStereoConstantBufferKindCount];

    StereoConstantBufferTable()
    {
        for (int32_t i = 0; i < kStereoConstantBufferKindCount; ++i)
        {
            descs[i].name.Init(kStereoBufferNames[i]);
            descs[i].size = kStereoBufferSizes[i];
        }
    }
};

// Where a supported kind lives among an eye's matrices; -1 for kinds the state does not keep.
int32_t EyeMatrixOf(int32_t kind)
{
    // View-projection can be read through this mapping but not set by a caller, as it is computed
    // from the projection and the view. Inverse view falls to the default.
    switch (kind)
    {
        case kKindProjection: return StereoDeviceState::kEyeProjection;
        case kKindView: return StereoDeviceState::kEyeView;
        case kKindViewProjection: return StereoDeviceState::kEyeViewProjection;
        case kKindWorldToCamera: return StereoDeviceState::kEyeWorldToCamera;
        case kKindCameraToWorld: return StereoDeviceState::kEyeCameraToWorld;
        case kKindCameraProjection: return StereoDeviceState::kEyeCameraProjection;
        case kKindCameraInverseProjection: return StereoDeviceState::kEyeCameraInverseProjection;
        default: return -1;
    }
}

bool IsViewportEye(int32_t eye)
{
    if (eye == 0 || eye == 1)
        return true;
    LogFormatted(kLogModeError, 0, __LINE__, "Stereo eye (%i) out of range for a viewport", eye);
    return false;
}

// Unlike viewports, matrices also have a shared set, so kSharedEye passes here while IsViewportEye
// rejects it.
bool IsMatrixEye(int32_t eye)
{
    if (eye >= 0 && eye <= StereoDeviceState::kSharedEye)
        return true;
    LogFormatted(kLogModeError, 0, __LINE__, "Stereo eye (%i) out of range for a stereo matrix", eye);
    return false;
}

// Render plug-ins could take over a side-by-side draw of both eyes; none register here, so the
// query (event 8, "any answers true") never answers true.
bool RenderPluginsDrawBothEyes()
{
    return false;
}
}

const StereoConstantBufferDesc& GetStereoConstantBufferDesc(StereoConstantBufferKind kind)
{
    // Built on the first call, not at program start. A kind outside the enum gets the descriptor
    // of kStereoGlobals.
    static const StereoConstantBufferTable s_Table;
    return s_Table.descs[kind >= 0 && kind < kStereoConstantBufferKindCount ? kind : kStereoGlobals];
}

StereoDeviceState::StereoDeviceState()
    : impl(&s_DefaultImpl)
{
    // The blocks start as zeros but the matrices as identity, so a view-projection computed before
    // both factors are stored is still well defined.
    std::memset(blocks, 0, sizeof(blocks));
    std::memset(savedBlock, 0, sizeof(savedBlock));
    for (int32_t eye = 0; eye < kEyeCount; ++eye)
    {
        eyeViewports[eye] = RectInt(0, 0, 0, 0);
        eyeScissorRects[eye] = RectInt(0, 0, 0, 0);
        for (Matrix4x4f& matrix : eyeMatrices[eye])
            matrix.SetIdentity();
        givenProjections[eye].SetIdentity();
    }
}

void StereoDeviceState::Initialize(ISinglePassStereoImpl* backEnd, GfxDevice* owner)
{
    // A null back end keeps the one already set, which is the do-nothing default after
    // construction.
    if (backEnd != nullptr)
        impl = backEnd;
    device = owner;

    // Scale in the first two numbers, offset in the last two. The right eye maps x from 0..1 to
    // 0.5..1 (x * 0.5 + 0.5), the left eye to 0..0.5, and the shared block covers the full width
    // in both slots.
    const float full[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    const float left[4] = {0.5f, 1.0f, 0.0f, 0.0f};
    const float right[4] = {0.5f, 1.0f, 0.5f, 0.0f};
    WriteBlockVector(0, kOffsetScaleOffset, full);
    WriteBlockVector(0, kOffsetScaleOffset + 16, full);
    WriteBlockVector(1, kOffsetScaleOffset, left);
    WriteBlockVector(1, kOffsetScaleOffset + 16, right);
    const StereoConstantBufferDesc& shared = GetStereoConstantBufferDesc(kStereoGlobals);
    const StereoConstantBufferDesc& both = GetStereoConstantBufferDesc(kStereoGlobalsLeftRight);
    // The vectors above must be written first, because the buffers are created with the current
    // contents of the blocks.
    impl->CreateStereoConstantBuffer(0, shared.name, kBlockSize, blocks[0]);
    impl->CreateStereoConstantBuffer(1, both.name, kBlockSize, blocks[1]);
    if (device == nullptr)
        return;
    // Shaders reading the shared block get the eyes' block while an eye is current.
    device->RegisterStereoConstantBuffer(both.name, both.name, shared.name, kBlockSize);

    // Size in the high 32 bits, name index in the low 32: size 16 with index 7 gives 0x1000000007.
    // The cast to uint32_t keeps a negative index from spreading its sign into the size.
    auto keyOf = [](const StereoConstantBufferDesc& desc) { return (uint64_t(desc.size) << 32) | uint32_t(desc.name.index); };
    if (impl->usesEyeIndexArray)
    {
        const StereoConstantBufferDesc& indices = GetStereoConstantBufferDesc(kStereoEyeIndices);
        const StereoConstantBufferDesc& indicesBoth = GetStereoConstantBufferDesc(kStereoEyeIndicesLeftRight);
        const float zeros[8] = {};
        // One 16-byte vector for each eye, filled with that eye's index as floats. Both eyes share
        // this buffer, so its name is registered for left and right alike.
        const float eyes[8] = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
        device->SetConstantBufferData(keyOf(indices), zeros, sizeof(zeros));
        device->SetConstantBufferData(keyOf(indicesBoth), zeros, sizeof(zeros));
        device->SetConstantBufferData(keyOf(indicesBoth), eyes, sizeof(eyes));
        device->RegisterStereoConstantBuffer(indicesBoth.name, indicesBoth.name, indices.name, indices.size);
    }
    else
    {
        const StereoConstantBufferDesc& index = GetStereoConstantBufferDesc(kStereoEyeIndex);
        const StereoConstantBufferDesc& leftIndex = GetStereoConstantBufferDesc(kStereoEyeIndexLeft);
        const StereoConstantBufferDesc& rightIndex = GetStereoConstantBufferDesc(kStereoEyeIndexRight);
        // Without the array each eye has its own 16-byte buffer with an integer index in the first
        // word, and the registration names a different buffer for left and right.
        const int32_t zeros[4] = {0, 0, 0, 0};
        const int32_t leftWords[4] = {0, 0, 0, 0};
        const int32_t rightWords[4] = {1, 0, 0, 0};
        device->SetConstantBufferData(keyOf(index), zeros, sizeof(zeros));
        device->SetConstantBufferData(keyOf(leftIndex), leftWords, sizeof(leftWords));
        device->SetConstantBufferData(keyOf(rightIndex), rightWords, sizeof(rightWords));
        device->RegisterStereoConstantBuffer(leftIndex.name, rightIndex.name, index.name, index.size);
    }
    device->SetSinglePassStereo(kModeNone);
    currentEye = kSharedEye;
    // Bit 0 is the left eye and bit 1 the right, so 3 switches both on.
    device->SetStereoActiveEyes(3);
    constantsSaved = false;
}

void StereoDeviceState::SetSinglePassStereoMode(int32_t mode)
{
    // Must be read before the new mode is stored below, since it decides whether the mono viewport
    // has to come back.
    const int32_t previous = device != nullptr ? device->GetSinglePassStereoMode() : kModeNone;
    if (mode == kModeNone)
    {
        // Side-by-side is the mode that puts an eye's viewport in place on entry, so leaving it is
        // the case that restores the mono one.
        if (previous == kModeSideBySide && device != nullptr)
            impl->ApplyViewport(device->GetMonoViewport());
        currentEye = kSharedEye;
    }
    else
    {
        if (mode == kModeSideBySide)
            impl->ApplyViewport(eyeViewports[0]);
        currentEye = 0;
    }
    if (device != nullptr)
    {
        device->m_SinglePassStereoMode = mode;
        // Marks the device's built-in parameters as changed along with the mode.
        device->m_BuiltinParams.changed = 1;
    }
}

void StereoDeviceState::ConvertToDeviceProjection(Matrix4x4f& matrix) const
{
    // The real device does the conversion when there is one, but the invert flag still comes from
    // the owner. With neither device the matrix stays as given.
    GfxDevice* converter = IsRealGfxDevice() ? &GetRealGfxDevice() : device;
    if (converter == nullptr)
        return;
    const bool invert = device != nullptr && device->GetInvertProjectionMatrix();
    converter->CalculateDeviceProjectionMatrix(matrix, GetGraphicsCaps().usesOpenGLDepthRange, invert);
}

void StereoDeviceState::StoreStereoMatrix(int32_t eye, int32_t kind, const Matrix4x4f& matrix)
{
    if (!IsMatrixEye(eye))
        return;
    const int32_t slot = SlotOf(eye);
    switch (kind)
    {
        case kKindProjection:
            // The matrix is kept as given for FindStereoMatrix, while the converted copy goes into
            // the view-projection product. That product isn't refreshed here; storing a view
            // afterwards, or calling UpdateStereoViewProjection, does it.
            givenProjections[slot] = matrix;
            eyeMatrices[slot][kEyeProjection] = matrix;
            ConvertToDeviceProjection(eyeMatrices[slot][kEyeProjection]);
            break;
        case kKindView:
            eyeMatrices[slot][kEyeView] = matrix;
            UpdateStereoViewProjection(eye, false);
            break;
        case kKindWorldToCamera:
        case kKindCameraToWorld:
        case kKindCameraProjection:
        case kKindCameraInverseProjection:
            eyeMatrices[slot][EyeMatrixOf(kind)] = matrix;
            break;
        default:
            LogFormatted(kLogModeError, 0, __LINE__, "Trying to set an unsupported stereo matrix.");
            break;
    }
    if (eye == kSharedEye && mirrorMonoMatrices)
    {
        for (int32_t each = 0; each < kEyeCount; ++each)
        {
            eyeMatrices[each][kEyeView] = matrix;
            UpdateStereoViewProjection(each, false);
        }
    }
}

// Writes an eye's constants to its block and to the GPU. Apart from the view-projection, which the
// view case recomputes, the matrices callers read back stay untouched; those are set by
// StoreStereoMatrix.
void StereoDeviceState::UploadStereoMatrix(int32_t eye, int32_t kind, const Matrix4x4f& matrix)
{
    if (!IsMatrixEye(eye))
        return;
    const int32_t block = BlockOf(eye);
    const uint32_t slot = uint32_t(SlotOf(eye));
    switch (kind)
    {
        case kKindProjection:
        {
            // Converts a copy, as the caller's matrix is const. The block's view-projection keeps
            // its old value until a view is uploaded, so upload the projection first.
            Matrix4x4f converted = matrix;
            ConvertToDeviceProjection(converted);
            SetBlockMatrix(block, kOffsetProjection + 64 * slot, converted);
            break;
        }
        case kKindView:
        {
            Matrix4x4f inverse;
            matrix.InvertAffine(&inverse);
            WriteBlockMatrix(block, kOffsetView + 64 * slot, matrix);
            WriteBlockMatrix(block, kOffsetInverseView + 64 * slot, inverse);
            UploadBlockMatrix(block, kOffsetView + 64 * slot);
            UploadBlockMatrix(block, kOffsetInverseView + 64 * slot);
            UploadBlockMatrix(block, kOffsetViewProjection + 64 * slot);
            // Comes after the view is in the block, because the product is read from there. It
            // also sends the new view-projection, replacing the one sent just above.
            UpdateStereoViewProjection(eye, false);
            break;
        }
        case kKindCameraProjection:
        case kKindCameraInverseProjection:
        case kKindWorldToCamera:
        {
            const uint32_t offset = kind == kKindCameraProjection ? kOffsetCameraProjection
                : kind == kKindCameraInverseProjection           ? kOffsetCameraInverseProjection
                                                                 : kOffsetWorldToCamera;
            SetBlockMatrix(block, offset + 64 * slot, matrix);
            break;
        }
        case kKindCameraToWorld:
        {
            SetBlockMatrix(block, kOffsetCameraToWorld + 64 * slot, matrix);
            // Elements 12 to 14 of the column-major matrix are its translation, which for
            // camera-to-world is the camera's position. Positions are 16 bytes apart, not 64,
            // hence the separate offset.
            const float position[4] = {matrix.m_Data[12], matrix.m_Data[13], matrix.m_Data[14], 1.0f};
            const uint32_t offset = kOffsetCameraPosition + 16 * slot;
            WriteBlockVector(block, offset, position);
            Vector4f vector(position[0], position[1], position[2], position[3]);
            impl->UpdateStereoConstantVector(block, offset, &vector);
            break;
        }
        default:
            LogFormatted(kLogModeError, 0, __LINE__, "Invalid param to SetStereoMatrix()");
            break;
    }
}

// Leaves *out untouched when the eye or the kind is refused, so a caller should give it a value
// beforehand.
void StereoDeviceState::GetStereoMatrix(int32_t eye, int32_t kind, Matrix4x4f* out) const
{
    const Matrix4x4f* stored = FindStereoMatrix(eye, kind);
    if (out != nullptr && stored != nullptr)
        *out = *stored;
}

// The pointer leads into this object: it is valid as long as the state lives and shows later
// stores. A projection comes back as the caller gave it, not in the device's form.
const Matrix4x4f* StereoDeviceState::FindStereoMatrix(int32_t eye, int32_t kind) const
{
    if (!IsMatrixEye(eye))
        return nullptr;
    const int32_t slot = SlotOf(eye);
    if (kind == kKindProjection)
        return &givenProjections[slot];
    const int32_t index = EyeMatrixOf(kind);
    if (index < 0)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Trying to get an unsupported stereo matrix.");
        return nullptr;
    }
    return &eyeMatrices[slot][index];
}

void StereoDeviceState::UpdateStereoViewProjection(int32_t eye, bool storeOnly)
{
    if (!IsMatrixEye(eye))
        return;
    const int32_t slot = SlotOf(eye);
    // Two products are made because the stored matrices and the block are filled by different
    // calls and may differ. This one serves readers; the one below serves shaders and is skipped
    // when storeOnly is set.
    MultiplyMatrices4x4(eyeMatrices[slot][kEyeProjection], eyeMatrices[slot][kEyeView], &eyeMatrices[slot][kEyeViewProjection]);
    if (storeOnly)
        return;
    const int32_t block = BlockOf(eye);
    Matrix4x4f projection, view, viewProjection;
    std::memcpy(&projection, blocks[block] + kOffsetProjection + 64 * slot, sizeof(Matrix4x4f));
    std::memcpy(&view, blocks[block] + kOffsetView + 64 * slot, sizeof(Matrix4x4f));
    MultiplyMatrices4x4(projection, view, &viewProjection);
    SetBlockMatrix(block, kOffsetViewProjection + 64 * slot, viewProjection);
}

void StereoDeviceState::SetStereoViewport(int32_t eye, const RectInt& rect, bool storeOnly)
{
    if (!IsViewportEye(eye))
        return;
    eyeViewports[eye] = rect;
    // The rectangle reaches the back end at once only when this eye is being drawn side by side.
    // Otherwise it waits until ApplyEyeRects or a mode change uses it.
    if (!storeOnly && device != nullptr && device->GetSinglePassStereoMode() == kModeSideBySide && currentEye == eye)
        impl->ApplyViewport(rect);
}

RectInt StereoDeviceState::GetStereoViewport(int32_t eye) const
{
    if (!IsViewportEye(eye))
        return RectInt(0, 0, 0, 0);
    return eyeViewports[eye];
}

void StereoDeviceState::SetStereoScissorRects(const RectInt rects[2])
{
    if (rects == nullptr)
        return;
    impl->EnableScissor();
    eyeScissorRects[0] = rects[0];
    eyeScissorRects[1] = rects[1];
    // With the shared set current, the left eye's rectangle is used.
    impl->ApplyScissorRect(eyeScissorRects[currentEye == 1 ? 1 : 0]);
}

void StereoDeviceState::SaveStereoConstants()
{
    // Holds one copy of the per-eye block, so a second save replaces the first. The shared block
    // and the matrices in eyeMatrices are not included.
    std::memcpy(savedBlock, blocks[1], kBlockSize);
    constantsSaved = true;
}

void StereoDeviceState::RestoreStereoConstants()
{
    // Doesn't test constantsSaved, so call it after SaveStereoConstants. The block is sent whole,
    // because any part of it may have changed since the save.
    std::memcpy(blocks[1], savedBlock, kBlockSize);
    impl->UpdateStereoConstantBuffer(1, blocks[1]);
    constantsSaved = false;
}

const uint8_t* StereoDeviceState::GetConstantBlock(int32_t block) const
{
    return block == 0 || block == 1 ? blocks[block] : nullptr;
}

void StereoDeviceState::UploadMonoProjection()
{
    if (device == nullptr)
        return;
    // Goes to the first slot of the shared block as the device holds it, with no further
    // projection conversion.
    SetBlockMatrix(0, kOffsetProjection, device->GetBuiltinParamValues().matrices[kBuiltinMatrixProjection]);
}

void StereoDeviceState::UploadMonoViewMatrices()
{
    if (device == nullptr)
        return;
    const Matrix4x4f* matrices = device->GetBuiltinParamValues().matrices;
    WriteBlockMatrix(0, kOffsetView, matrices[kBuiltinMatrixView]);
    WriteBlockMatrix(0, kOffsetInverseView, matrices[kBuiltinMatrixInverseView]);
    WriteBlockMatrix(0, kOffsetViewProjection, matrices[kBuiltinMatrixViewProjection]);
    UploadBlockMatrix(0, kOffsetView);
    UploadBlockMatrix(0, kOffsetInverseView);
    UploadBlockMatrix(0, kOffsetViewProjection);
}

void StereoDeviceState::UploadMonoViewProjection()
{
    if (device == nullptr)
        return;
    SetBlockMatrix(0, kOffsetViewProjection, device->GetBuiltinParamValues().matrices[kBuiltinMatrixViewProjection]);
}

void StereoDeviceState::UploadMonoProjectionAndViewProjection()
{
    UploadMonoProjection();
    UploadMonoViewProjection();
}

// The index of the one eye to hide in an instanced or multiview draw, or -1 when nothing needs
// hiding.
int32_t StereoDeviceState::SwitchedOffEye() const
{
    if (device == nullptr)
        return -1;
    const int32_t active = device->GetActiveStereoEyes();
    const int32_t mode = device->GetSinglePassStereoMode();
    if (active == 3 || (mode != kModeInstancing && mode != kModeMultiview))
        return -1;
    // The eye that is off is the opposite of the active bit: 1 (left only) gives 1, 2 (right only)
    // gives 0.
    return active & 1;
}

void StereoDeviceState::BeforeDrawCall()
{
    const int32_t off = SwitchedOffEye();
    if (off >= 0)
    {
        const int32_t active = device->GetActiveStereoEyes();
        // Left only can draw single instances. Right only must stay doubled, because the right eye
        // is served by the second half of the instances.
        doubleInstances = active != 1;
        const Matrix4x4f zero = {};
        const uint32_t slot = uint32_t(off);
        // Zero matrices collapse the hidden eye's geometry so that nothing of it is rasterised.
        // They go to the GPU alone; the block keeps the real values, which AfterDrawCall needs.
        impl->UpdateStereoConstantMatrix(1, kOffsetProjection + 64 * slot, &zero);
        impl->UpdateStereoConstantMatrix(1, kOffsetViewProjection + 64 * slot, &zero);
        // With the left eye hidden, the right eye's viewport and scissor take over until
        // AfterDrawCall puts the left ones back.
        if (active == 2)
            ApplyEyeRects(1);
    }
    impl->ActivateEyeConstants(currentEye, false);
}

// Works out the hidden eye again instead of remembering it, so the mode and the active eyes must
// not change between BeforeDrawCall and this call.
void StereoDeviceState::AfterDrawCall()
{
    // Only the draw that had one eye switched off goes undoubled.
    const int32_t off = SwitchedOffEye();
    if (off < 0)
        return;
    const int32_t active = device->GetActiveStereoEyes();
    doubleInstances = true;
    const uint32_t slot = uint32_t(off);
    // Sends the real matrices again from the block, undoing the zeros.
    UploadBlockMatrix(1, kOffsetProjection + 64 * slot);
    UploadBlockMatrix(1, kOffsetViewProjection + 64 * slot);
    if (active == 2)
        ApplyEyeRects(0);
}

void StereoDeviceState::SwitchEye()
{
    currentEye = currentEye == 0 ? 1 : 0;
    ApplyEyeRects(currentEye);
    // The full set was made current by BeforeDrawCall, so between eyes the back end is asked for
    // the index-only update.
    impl->ActivateEyeConstants(currentEye, true);
}

void StereoDeviceState::DrawBuffersStereo(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount, const DrawBuffersRange* ranges,
    int32_t rangeCount, VertexDeclaration* declaration, int32_t largestVertexCount)
{
    const int32_t mode = device != nullptr ? device->GetSinglePassStereoMode() : kModeNone;
    auto draw = [&](bool doubled) { impl->DrawBuffersImpl(indexBuffer, streams, streamCount, ranges, rangeCount, declaration, largestVertexCount, doubled); };
    // Mode numbers above multiview draw nothing.
    if (mode > kModeMultiview)
        return;
    if (mode == kModeNone || mode == kModeMultiview)
        return draw(false);
    if (mode == kModeInstancing)
    {
        // Back ends that run their per-draw set-up inside the buffer draw reach here before it.
        if (SwitchedOffEye() >= 0)
            doubleInstances = device->GetActiveStereoEyes() != 1;
        return draw(doubleInstances);
    }
    // The mode is side-by-side from here on, which also means device is not null.
    const int32_t active = device->GetActiveStereoEyes();
    if (active == 3 && RenderPluginsDrawBothEyes())
        return draw(false);
    // The current eye goes first, saving a switch. With both eyes active and the left current, the
    // bit is 1: left is drawn, then 3 - 1 = 2 selects right. The right eye stays current, so the
    // next draw runs right, then left.
    const int32_t currentBit = currentEye == 1 ? 2 : 1;
    if ((active & currentBit) != 0)
        draw(false);
    if ((active & (3 - currentBit)) != 0)
    {
        SwitchEye();
        draw(false);
    }
}

// Takes 0 or 1, as there are no rectangles for the shared set. The scissor is left alone while the
// device has it disabled.
void StereoDeviceState::ApplyEyeRects(int32_t eye)
{
    impl->ApplyViewport(eyeViewports[eye]);
    if (device != nullptr && device->IsScissorEnabled())
        impl->ApplyScissorRect(eyeScissorRects[eye]);
}

// Changes the block in memory only. The GPU copy is stale until UploadBlockMatrix or another
// update sends the same offset.
void StereoDeviceState::WriteBlockMatrix(int32_t block, uint32_t offset, const Matrix4x4f& matrix)
{
    std::memcpy(blocks[block] + offset, matrix.m_Data, sizeof(matrix.m_Data));
}

void StereoDeviceState::WriteBlockVector(int32_t block, uint32_t offset, const float (&vector)[4])
{
    std::memcpy(blocks[block] + offset, vector, sizeof(vector));
}

// Keeps block and GPU in step, which later products and AfterDrawCall rely on when they read the
// block back.
void StereoDeviceState::SetBlockMatrix(int32_t block, uint32_t offset, const Matrix4x4f& matrix)
{
    WriteBlockMatrix(block, offset, matrix);
    impl->UpdateStereoConstantMatrix(block, offset, &matrix);
}

void StereoDeviceState::UploadBlockMatrix(int32_t block, uint32_t offset)
{
    Matrix4x4f matrix;
    std::memcpy(matrix.m_Data, blocks[block] + offset, sizeof(matrix.m_Data));
    impl->UpdateStereoConstantMatrix(block, offset, &matrix);
}
