/*
 * Turns the engine's state, viewport, clear and naming requests into GL calls, sending mostly what
 * differs from the state already set. The create functions translate a description and intern the
 * result, so equal states share one pointer, and the apply functions can compare pointers first
 * and single fields next. The m_Current pointers stand for what GL holds. When other code has
 * changed GL behind them, InvalidateState has to run: it clears them and sends the default states
 * again. InitStateCache creates those defaults.
 */
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <algorithm>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Api/GLProcTypes.h"
#include "Runtime/GfxDevice/opengles/Buffers/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/Buffers/ConstantBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/Buffers/DataBufferPoolGLES.h"
#include "Runtime/GfxDevice/opengles/Programs/GLShaderOperations.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLFramebufferSet.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLTextureRecord.h"
#include "Runtime/GfxDevice/opengles/Surfaces/RenderSurfaceGLES.h"

// m_TextureUnits keeps the address of m_Api and deletes its sampler objects through it when
// destroyed, so m_Api must be declared before it in the class.
GfxDeviceGLES::GfxDeviceGLES(MemLabelId label)
    : GfxThreadableDevice(label)
    , m_TextureUnits(m_Api)
{
    m_ConstantBuffers = NewObjectWithLabel<ConstantBuffersGLES>(kMemGfxDevice, DataBufferPoolGLES::Get());
}

GfxDeviceGLES::~GfxDeviceGLES()
{
    BeginShutdown();
    // Everything that frees buffers through this device's operations goes while they exist.
    ReleaseSharedCounters();
    DestroyBuiltinParamValues();
    DeleteObjectWithLabel(m_ConstantBuffers, kMemGfxDevice);
    m_ConstantBuffers = nullptr;
    ReleaseDynamicVBO();
    m_VertexDeclarations.DestroyAll();
    EndShutdown();
}

template<class State>
const State* GfxDeviceGLES::Intern(GLStateObjectSet<State>& set, const State& state)
{
    // Returns the element already in the set when an equal one exists. The address is kept long
    // after this call, for example in the m_Current pointers, so elements must not move as the set
    // grows.
    return &*set.insert(state).first;
}

// Frees the declarations that CreateVertexDeclaration recorded in m_Created; pointers handed out
// earlier dangle afterwards.
void VertexDeclarationCacheGLES::DestroyAll()
{
    Clear();
    for (VertexDeclaration* declaration : m_Created)
        DestroyVertexDeclaration(declaration);
    m_Created.clear_dealloc();
}

VertexDeclaration* VertexDeclarationCacheGLES::CreateVertexDeclaration(const VertexChannelsInfo& channels)
{
    VertexDeclaration* declaration = NewObjectWithLabel<VertexDeclarationGLES>(kMemGfxDevice, channels);
    m_Created.push_back(declaration);
    return declaration;
}

void VertexDeclarationCacheGLES::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    // Cast back so that the object is deleted as the type it was created as.
    DeleteObjectWithLabel(static_cast<VertexDeclarationGLES*>(declaration), kMemGfxDevice);
}

// State objects.

const DeviceBlendState* GfxDeviceGLES::CreateBlendState(const BlendStateDesc& desc)
{
    // The description stays beside its GL translation because variants, such as the same state
    // with another write mask, are built from it.
    DeviceBlendStateGLES state;
    state.sourceState = desc;
    TranslateBlendState(desc, state.gl);
    return Intern(m_BlendStates, state);
}

const DeviceDepthState* GfxDeviceGLES::CreateDepthState(const DepthStateDesc& desc)
{
    DeviceDepthStateGLES state;
    state.sourceState = desc;
    state.compareFunction = GetGLCompareFunction(desc.depthFunc);
    return Intern(m_DepthStates, state);
}

const DeviceStencilState* GfxDeviceGLES::CreateStencilState(const StencilStateDesc& desc)
{
    DeviceStencilStateGLES state;
    state.sourceState = desc;
    TranslateStencilState(desc, state.gl);
    return Intern(m_StencilStates, state);
}

const DeviceRasterState* GfxDeviceGLES::CreateRasterState(const RasterStateDesc& desc)
{
    DeviceRasterState state;
    state.sourceState = desc;
    return Intern(m_RasterStates, state);
}

// Gives the state with one write mask on all its targets, and interns a variant only if some
// target differs. ClearImpl asks for 0xF, SetBlendState for 0 when the colour surface has no
// storage.
const DeviceBlendStateGLES* GfxDeviceGLES::BlendStateWithWriteMask(const DeviceBlendStateGLES* state, uint8_t writeMask)
{
    BlendStateDesc desc = state->sourceState;
    bool changed = false;
    for (BlendTargetDesc& target : desc.targets)
    {
        changed |= target.writeMask != writeMask;
        target.writeMask = writeMask;
    }
    if (!changed)
        return state;
    return static_cast<const DeviceBlendStateGLES*>(CreateBlendState(desc));
}

// Returns the state itself if it writes depth already, otherwise the interned variant that does.
const DeviceDepthStateGLES* GfxDeviceGLES::DepthStateWithWrite(const DeviceDepthStateGLES* state)
{
    if (state->sourceState.depthWrite)
        return state;
    DepthStateDesc desc = state->sourceState;
    desc.depthWrite = 1;
    return static_cast<const DeviceDepthStateGLES*>(CreateDepthState(desc));
}

const DeviceStencilStateGLES* GfxDeviceGLES::StencilStateWithWriteMask(const DeviceStencilStateGLES* state, uint8_t writeMask)
{
    if (state->sourceState.writeMask == writeMask)
        return state;
    StencilStateDesc desc = state->sourceState;
    desc.writeMask = writeMask;
    return static_cast<const DeviceStencilStateGLES*>(CreateStencilState(desc));
}

// Builds the default states and brings GL into line with them. The order matters: the feature
// flags are read while states are sent, and m_DefaultDepth must exist before
// TakeDefaultStateObjects applies it. A non-null m_DefaultDepth is also how InvalidateState knows
// that the defaults are there.
void GfxDeviceGLES::InitStateCache()
{
    DetectStateFeatures();

    DepthStateDesc noDepthWrite;
    noDepthWrite.depthWrite = 0;
    noDepthWrite.depthFunc = 8;
    m_DefaultDepth = static_cast<const DeviceDepthStateGLES*>(CreateDepthState(noDepthWrite));

    BlendStateDesc noColorWrite;
    for (BlendTargetDesc& target : noColorWrite.targets)
        target.writeMask = 0;
    m_DefaultBlend = static_cast<const DeviceBlendStateGLES*>(CreateBlendState(noColorWrite));

    TakeDefaultStateObjects();

    m_RandomWriteHighestIndex = -1;
    for (int32_t index = 0; index < kRandomWriteTargetCountGLES; ++index)
    {
        m_RandomWriteImages[index] = TextureID();
        m_RandomWriteBuffers[index] = nullptr;
    }
    for (uint64_t& stamp : m_LastBarrierStamps)
        stamp = 0;
    // Starts above the stamps, which have just been set to 0, so no stamp equals the counter yet.
    m_BarrierCounter = 1;
    m_PendingBarriers = 0;
}

void GfxDeviceGLES::DetectStateFeatures()
{
    // What is core in ES 3.0 or desktop GL is taken from the level; otherwise the extension must
    // be present. Depth clamp is core on the desktop only, so ES needs GL_EXT_depth_clamp at any
    // level.
    const bool es3 = m_Api.GetLevel() >= kGLESContextLevelES30;
    const bool desktop = IsDesktopGLLevel(m_Api.GetLevel());
    m_StateFeatures.hasMinMaxBlending = es3 || desktop || m_Api.HasGLExtension("GL_EXT_blend_minmax");
    m_StateFeatures.hasAdvancedBlending = m_Api.HasGLExtension("GL_KHR_blend_equation_advanced");
    m_StateFeatures.hasCoherentAdvancedBlending = m_Api.HasGLExtension("GL_KHR_blend_equation_advanced_coherent");
    m_StateFeatures.hasDepthClamp = desktop || m_Api.HasGLExtension("GL_EXT_depth_clamp");
    m_StateFeatures.hasCoverageBufferBit = m_Api.HasGLExtension("GL_NV_coverage_sample");
}

void GfxDeviceGLES::TakeDefaultStateObjects()
{
    // These must be cleared before the calls below. With no previous state to compare against,
    // those calls cannot take a field for already set and skip it.
    m_CurrentDepth = nullptr;
    m_CurrentBlend = nullptr;
    m_CurrentRaster = nullptr;
    m_CurrentStencil = nullptr;
    // After a reset nothing is depth-tested or written until a pass sets its depth state.
    ApplyDepthState(m_DefaultDepth);
    SetRasterState(CreateRasterState(RasterStateDesc()));
    SetStencilState(CreateStencilState(StencilStateDesc()), 0);
    ApplyBlendState(static_cast<const DeviceBlendStateGLES*>(CreateBlendState(BlendStateDesc())), 1);
}

// Setting state.

namespace
{
// A null surface gives false, so the swap to a state that writes nothing happens only for a
// surface flagged as failed.
bool SurfaceHasNoStorage(const RenderSurfaceBase* surface)
{
    return surface != nullptr && (surface->flags & kSurfaceCreateFailed) != 0;
}

// Compares the blend factors only; SendBlendTarget compares the write mask and the equations on
// their own.
bool SameBlendTarget(const GLBlendStateGL::Target& a, const GLBlendStateGL::Target& b)
{
    return a.srcColor == b.srcColor && a.dstColor == b.dstColor && a.srcAlpha == b.srcAlpha && a.dstAlpha == b.dstAlpha;
}

typedef void (*ColorMaskiProc)(GLuint, GLboolean, GLboolean, GLboolean, GLboolean);
typedef void (*BlendFuncSeparateiProc)(GLuint, GLenum, GLenum, GLenum, GLenum);
typedef void (*BlendEquationiProc)(GLuint, GLenum);
typedef void (*BlendEquationSeparateiProc)(GLuint, GLenum, GLenum);
typedef void (*BlendEquationProc)(GLenum);
typedef void (*PolygonOffsetProc)(GLfloat, GLfloat);
}

// Picks the state to use before ApplyBlendState sends it. If the first colour surface could not be
// created, all colour writes are masked off. A state whose target 0 writes nothing is replaced by
// the shared m_DefaultBlend. Null leaves the current state in force.
void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state)
{
    const DeviceBlendStateGLES* blend = static_cast<const DeviceBlendStateGLES*>(state);
    if (blend == nullptr)
        return;
    const RenderSurfaceBase* firstColor = m_FramebufferSet != nullptr ? m_FramebufferSet->GetCurrentTargets().color[0] : nullptr;
    if (SurfaceHasNoStorage(firstColor))
        blend = BlendStateWithWriteMask(blend, 0);
    else if (blend->sourceState.targets[0].writeMask == 0)
        blend = m_DefaultBlend;
    ApplyBlendState(blend, GetActiveRenderTargetCount());
}

// Sends the write mask, factors and equation of one target, each only if it changed or resendAll
// is set. previous may be null only together with resendAll, since the comparisons read through
// it.
void GfxDeviceGLES::SendBlendTarget(int32_t target, const DeviceBlendStateGLES& next, const DeviceBlendStateGLES* previous, bool resendAll, bool perTarget)
{
    const BlendTargetDesc& desc = next.sourceState.targets[target];
    const GLBlendStateGL::Target& gl = next.gl.targets[target];
    const BlendTargetDesc* oldDesc = previous != nullptr ? &previous->sourceState.targets[target] : nullptr;
    const GLBlendStateGL::Target* oldGL = previous != nullptr ? &previous->gl.targets[target] : nullptr;

    if (resendAll || oldDesc->writeMask != desc.writeMask)
        SendColorMask(target, desc.writeMask, perTarget);
    if (resendAll || !SameBlendTarget(*oldGL, gl))
    {
        if (perTarget)
            CallGL<BlendFuncSeparateiProc>(m_Api.gl.glBlendFuncSeparatei, GLuint(target), GLenum(gl.srcColor), GLenum(gl.dstColor), GLenum(gl.srcAlpha), GLenum(gl.dstAlpha));
        else if (m_Api.gl.glBlendFuncSeparate)
            m_Api.gl.glBlendFuncSeparate(gl.srcColor, gl.dstColor, gl.srcAlpha, gl.dstAlpha);
    }
    if (!resendAll && oldGL->colorOp == gl.colorOp && oldGL->alphaOp == gl.alphaOp)
        return;
    // Bit 1 of opClass marks an advanced equation and bit 0 a min/max one. Where the context lacks
    // support the equation is not sent, as GL would reject the value; the mask and factors have
    // gone out by then.
    const bool advanced = (gl.opClass & 2) != 0;
    if (advanced && !m_StateFeatures.hasAdvancedBlending)
        return;
    if ((gl.opClass & 1) != 0 && !m_StateFeatures.hasMinMaxBlending)
        return;
    if (perTarget)
    {
        // An advanced equation covers colour and alpha together, so it needs the call that takes a
        // single equation; the separate form does not accept it.
        if (advanced)
            CallGL<BlendEquationiProc>(m_Api.gl.glBlendEquationi, GLuint(target), GLenum(gl.colorOp));
        else
            CallGL<BlendEquationSeparateiProc>(m_Api.gl.glBlendEquationSeparatei, GLuint(target), GLenum(gl.colorOp), GLenum(gl.alphaOp));
    }
    else if (advanced)
        CallGL<BlendEquationProc>(m_Api.gl.glBlendEquation, GLenum(gl.colorOp));
    else if (m_Api.gl.glBlendEquationSeparate)
        m_Api.gl.glBlendEquationSeparate(gl.colorOp, gl.alphaOp);
}

void GfxDeviceGLES::SendColorMask(int32_t target, uint8_t mask, bool perTarget)
{
    // Bit 3 is red, bit 2 green, bit 1 blue and bit 0 alpha: 0xE writes colour but not alpha, 0xF
    // writes all four.
    const GLboolean r = (mask >> 3) & 1, g = (mask >> 2) & 1, b = (mask >> 1) & 1, a = mask & 1;
    if (perTarget)
        CallGL<ColorMaskiProc>(m_Api.gl.glColorMaski, GLuint(target), r, g, b, a);
    else if (m_Api.gl.glColorMask)
        m_Api.gl.glColorMask(r, g, b, a);
}

// Moves GL from m_CurrentBlend to the given state. activeTargets counts only when the state has
// separate targets; otherwise one global call covers them all.
void GfxDeviceGLES::ApplyBlendState(const DeviceBlendStateGLES* state, int32_t activeTargets)
{
    if (state == nullptr || state == m_CurrentBlend)
        return;
    const DeviceBlendStateGLES* previous = m_CurrentBlend;
    m_CurrentBlend = state;

    const bool perTarget = state->sourceState.separateTargets != 0;
    // True when there is no previous state as well, which is why the write-mask test further down
    // can read previous without checking for null.
    const bool flagChanged = previous == nullptr || previous->sourceState.separateTargets != state->sourceState.separateTargets;
    const bool wasBlending = previous != nullptr && previous->gl.blendingNeeded != 0;
    if (state->gl.blendingNeeded)
    {
        if (!wasBlending)
            m_Api.Enable(kGLBlend);
        // While blending is off only the colour mask is sent, so previous says nothing about the
        // factors and equations GL holds, and turning blending on has to send them all. Switching
        // between global and per-target calls needs the same.
        const bool resendAll = !wasBlending || flagChanged;
        // Keeps the count between 1 and kMaxColorRenderTargets, so target 0 is sent even with no
        // active target.
        const int32_t targets = perTarget ? std::max(1, std::min<int32_t>(activeTargets, kMaxColorRenderTargets)) : 1;
        for (int32_t target = 0; target < targets; ++target)
            SendBlendTarget(target, *state, previous, resendAll, perTarget);
    }
    else
    {
        // With no previous state GL's own setting is unknown, so the disable is sent even if
        // blending may already be off.
        if (wasBlending || previous == nullptr)
            m_Api.Disable(kGLBlend);
        if (flagChanged || previous->sourceState.targets[0].writeMask != state->sourceState.targets[0].writeMask)
            SendColorMask(0, state->sourceState.targets[0].writeMask, false);
    }

    if (state->sourceState.alphaToMask)
        m_Api.Enable(kGLSampleAlphaToCoverage);
    else
        m_Api.Disable(kGLSampleAlphaToCoverage);
}

// Folds the device-wide overrides into the requested state, then sends the fields that differ from
// the previous one. The global depth bias is added first and the cull override applied second.
// Each result is interned, so the pointer comparison that follows works for overridden states too.
void GfxDeviceGLES::SetRasterState(const DeviceRasterState* state)
{
    if (state == nullptr)
        state = m_CurrentRaster;
    if (state == nullptr)
        return;
    if (m_GlobalDepthBias != 0.0f || m_GlobalSlopeDepthBias != 0.0f)
    {
        DeviceRasterState biased = *state;
        // The sum is cut to a whole number: a global bias of 1.5 on a state's own 2 gives 3.
        biased.sourceState.depthBias = int32_t(m_GlobalDepthBias + float(state->sourceState.depthBias));
        biased.sourceState.slopeScaledDepthBias = m_GlobalSlopeDepthBias + state->sourceState.slopeScaledDepthBias;
        state = Intern(m_RasterStates, biased);
    }
    if (m_CullModeOverride != -1)
    {
        DeviceRasterState culled = *state;
        culled.sourceState.cullMode = m_CullModeOverride;
        state = Intern(m_RasterStates, culled);
    }
    if (state == m_CurrentRaster)
        return;

    const DeviceRasterState* previous = m_CurrentRaster;
    m_CurrentRaster = state;
    const RasterStateDesc& desc = state->sourceState;
    if (previous == nullptr || previous->sourceState.cullMode != desc.cullMode)
        m_Api.SetCullMode(desc.cullMode);
    // Clamping is the opposite of clipping, so a state that clips turns GL_DEPTH_CLAMP off.
    if (m_StateFeatures.hasDepthClamp && (previous == nullptr || previous->sourceState.depthClip != desc.depthClip))
    {
        if (desc.depthClip)
            m_Api.Disable(kGLDepthClamp);
        else
            m_Api.Enable(kGLDepthClamp);
    }
    // Slope and constant bias travel in one GL call, so a change in either sends both. The polygon
    // offset is enabled unless both are 0.
    if (previous == nullptr || previous->sourceState.slopeScaledDepthBias != desc.slopeScaledDepthBias
        || float(previous->sourceState.depthBias) != float(desc.depthBias))
    {
        CallGL<PolygonOffsetProc>(m_Api.gl.glPolygonOffset, desc.slopeScaledDepthBias, float(desc.depthBias));
        if (desc.slopeScaledDepthBias == 0.0f && desc.depthBias == 0)
            m_Api.Disable(kGLPolygonOffsetFill);
        else
            m_Api.Enable(kGLPolygonOffsetFill);
    }
}

// A depth surface that could not be created gets m_DefaultDepth, which writes no depth, whatever
// state was asked for.
void GfxDeviceGLES::SetDepthState(const DeviceDepthState* state)
{
    const DeviceDepthStateGLES* depth = static_cast<const DeviceDepthStateGLES*>(state);
    const RenderSurfaceBase* depthSurface = m_FramebufferSet != nullptr ? m_FramebufferSet->GetCurrentTargets().depth : nullptr;
    if (SurfaceHasNoStorage(depthSurface))
        depth = m_DefaultDepth;
    ApplyDepthState(depth);
}

// Comparison and write flag are checked separately, so two states that differ in one of them cost
// one GL call. Null leaves the current state in force.
void GfxDeviceGLES::ApplyDepthState(const DeviceDepthStateGLES* state)
{
    if (state == nullptr || state == m_CurrentDepth)
        return;
    const DeviceDepthStateGLES* previous = m_CurrentDepth;
    m_CurrentDepth = state;
    if ((previous == nullptr || previous->compareFunction != state->compareFunction) && m_Api.gl.glDepthFunc)
        m_Api.gl.glDepthFunc(state->compareFunction);
    if ((previous == nullptr || previous->sourceState.depthWrite != state->sourceState.depthWrite) && m_Api.gl.glDepthMask)
        m_Api.gl.glDepthMask(state->sourceState.depthWrite ? 1 : 0);
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    const DeviceStencilStateGLES* stencil = static_cast<const DeviceStencilStateGLES*>(state);
    // The reference value is not part of the interned state and is compared on its own: the same
    // state with a new reference still has to be sent.
    if (stencil == nullptr || (stencil == m_CurrentStencil && stencilRef == m_CurrentStencilRef))
        return;
    m_Api.SetStencilState(&stencil->gl, stencilRef);
    m_CurrentStencil = stencil;
    m_CurrentStencilRef = stencilRef;
}

// Front face and culling.

void GfxDeviceGLES::ApplyFrontFace()
{
    // Two flips cancel out: with neither or both flags set the front face is GL_CW, with exactly
    // one it is GL_CCW.
    if (m_Api.gl.glFrontFace)
        m_Api.gl.glFrontFace(m_OddNegativeScale == m_UserWindingFlip ? GL_CW : GL_CCW);
}

// An unchanged flag sends nothing, which is why InvalidateState calls ApplyFrontFace directly.
void GfxDeviceGLES::SetTransformWindingFlip(bool flip)
{
    if (flip == m_OddNegativeScale)
        return;
    m_OddNegativeScale = flip;
    ApplyFrontFace();
}

void GfxDeviceGLES::SetUserWindingFlip(bool flip)
{
    if (flip == m_UserWindingFlip)
        return;
    m_UserWindingFlip = flip;
    m_StateChanged = true;
    ApplyFrontFace();
}

void GfxDeviceGLES::SetCullModeOverride(int32_t cullMode)
{
    if (cullMode == m_CullModeOverride)
        return;
    m_CullModeOverride = cullMode;
    m_StateChanged = true;
    SetRasterState(nullptr);
}

// Viewport and scissor.

void GfxDeviceGLES::SetViewport(const RectInt& rect)
{
    // The rectangle is recorded even when it is not passed on. ApplyViewport does the reverse: it
    // passes a rectangle on without recording it.
    m_Viewport = rect;
    if (m_SinglePassStereoMode != 1 && m_FramebufferSet != nullptr)
        m_FramebufferSet->SetViewport(rect);
}

void GfxDeviceGLES::SetScissorRect(const RectInt& rect)
{
    // Setting a rectangle implies scissoring, so callers need not enable the test themselves.
    EnableScissor();
    m_ScissorRect = rect;
    if (m_FramebufferSet != nullptr)
        m_FramebufferSet->SetScissor(rect);
}

void GfxDeviceGLES::ApplyViewport(const RectInt& rect)
{
    if (m_FramebufferSet != nullptr)
        m_FramebufferSet->SetViewport(rect);
}

// The flag and the GL test go together, so a later scissor rectangle is applied.
void GfxDeviceGLES::EnableScissor()
{
    if (m_ScissorEnabled)
        return;
    m_Api.Enable(kGLScissorTest);
    m_ScissorEnabled = true;
}

// Passes the rectangle on without recording it in m_ScissorRect or turning the test on.
void GfxDeviceGLES::ApplyScissorRect(const RectInt& rect)
{
    if (m_FramebufferSet != nullptr)
        m_FramebufferSet->SetScissor(rect);
}

void GfxDeviceGLES::DisableScissor()
{
    if (!m_ScissorEnabled)
        return;
    m_Api.Disable(kGLScissorTest);
    m_ScissorEnabled = false;
}

// Clears.

void GfxDeviceGLES::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    ClearImpl(clearFlags & kGfxClearAll, rgba, depth, int32_t(stencil));
}

// GL clears obey the write masks, so for each buffer to be cleared the current state is first
// swapped for a variant that writes it fully. The variants stay current afterwards: nothing is put
// back here, and setting the earlier state again is seen as a change and sent.
void GfxDeviceGLES::ClearImpl(uint32_t flags, const float color[4], float depth, int32_t stencil)
{
    if (m_FramebufferSet == nullptr)
        return;
    // Goes straight to ApplyBlendState, past the substitutions that SetBlendState makes for
    // missing storage and masked targets.
    if ((flags & kGfxClearColor) && m_CurrentBlend != nullptr)
        ApplyBlendState(BlendStateWithWriteMask(m_CurrentBlend, 0xF), 1);
    if ((flags & kGfxClearDepth) && m_CurrentDepth != nullptr)
        ApplyDepthState(DepthStateWithWrite(m_CurrentDepth));
    if ((flags & kGfxClearStencil) && m_CurrentStencil != nullptr)
        SetStencilState(StencilStateWithWriteMask(m_CurrentStencil, 255), m_CurrentStencilRef);
    m_FramebufferSet->Clear(flags, color, depth, stencil);
}

// Invalidation and plug-in events.

void GfxDeviceGLES::InvalidateState()
{
    GfxThreadableDevice::InvalidateState();
    m_WorldMatrixChanged = true;
    m_TextureUnits.Reset();
    // Before InitStateCache there are no default states to send, so this step is skipped.
    if (m_DefaultDepth != nullptr)
        TakeDefaultStateObjects();
    // Sent without a comparison: the winding flags are still right, but the front face GL holds
    // may not be.
    ApplyFrontFace();
    if (m_FramebufferSet != nullptr)
        m_FramebufferSet->ResetTargets();
}

// Binds the pending render target so that the plug-in finds it in place. The error check here and
// the one in EndPluginEvent bracket the plug-in's own GL calls.
void GfxDeviceGLES::BeginPluginEvent()
{
    if (m_FramebufferSet != nullptr)
        m_FramebufferSet->BindPendingTarget(false);
    CheckGLErrors(m_Api, "OPENGL NATIVE PLUG-IN ERROR", "Runtime/GfxDevice/opengles/GfxDeviceGLES", 338);
}

void GfxDeviceGLES::EndPluginEvent()
{
    // Has to come before InvalidateState, whose own GL calls could otherwise raise errors that
    // look like the plug-in's.
    CheckGLErrors(m_Api, "OPENGL NATIVE PLUG-IN ERROR", "Runtime/GfxDevice/opengles/GfxDeviceGLES", 343);
    // The plug-in may have changed GL state directly, so the recorded state no longer holds and is
    // sent afresh.
    InvalidateState();
}

int32_t GfxDeviceGLES::GetDeviceLevel()
{
    return GetGraphicsCaps().gles.level;
}

// Debug names and native objects.

void GfxDeviceGLES::SetTextureName(TextureID texture, const char* name)
{
    if (!m_Api.GetFeatures().hasObjectLabels)
        return;
    // A texture with no record, or with name 0, has no GL object to label and is passed over.
    const GLTextureRecord* record = GetGLTextureRecord(texture);
    if (record != nullptr && record->name != 0)
        m_Api.SetObjectLabel(7, record->name, name);
}

void GfxDeviceGLES::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    if (!m_Api.GetFeatures().hasObjectLabels || surface == nullptr || SurfaceHasNoStorage(surface))
        return;
    // A surface without a texture is labelled through its colour renderbuffer; otherwise the name
    // goes to the texture.
    if (!surface->textureID.IsValid())
    {
        m_Api.SetObjectLabel(8, static_cast<RenderSurfaceGLES*>(surface)->colorRenderbuffer, name);
        return;
    }
    SetTextureName(surface->textureID, name);
}

void GfxDeviceGLES::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (m_Api.GetFeatures().hasObjectLabels && buffer != nullptr)
        m_Api.SetObjectLabel(0, static_cast<BufferGLES*>(buffer)->GetGLName(), name);
}

void* GfxDeviceGLES::GetNativeTexturePointer(TextureID texture)
{
    const GLTextureRecord* record = GetGLTextureRecord(texture);
    // The pointer carries the GL name as a number and must not be dereferenced. A texture without
    // a record gives null.
    return reinterpret_cast<void*>(uintptr_t(record != nullptr ? record->name : 0));
}
