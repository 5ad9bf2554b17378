/*
 * Prunes a loaded shader to the passes and sub-shaders the device can run, then picks which
 * sub-shader serves each render path. RemoveUnsupportedSubShaders comes first: it re-reads pass
 * tags and drops what fails, and PostLoad then relies on those light modes to set up the survivors
 * and choose among them. Passes are reference counted and may sit in several sub-shaders, while a
 * sub-shader belongs to one shader. Light-mode tables, the shadow-caster pass and the chosen
 * sub-shaders are plain list indices, so removing an entry means recomputing them.
 */
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Shaders/GpuPrograms/GpuProgramCreation.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tintrix/PassState.h"
#include "Runtime/Shaders/Tintrix/Program.h"
#include "Runtime/Strings/StringUtility.h"

namespace Tintrix
{
namespace
{
// Slots for PassState::GetStageProgram; a normal pass needs a program in both to be drawable.
enum
{
    kStageVertex = 1,
    kStageFragment = 2,
};

struct NamedQueue
{
    const char* name;
    int32_t queue;
};

// Names are upper case because ParseRenderQueue raises its text before comparing. No name is a
// prefix of another, so the order of entries does not matter.
const NamedQueue kNamedQueues[] = {
    { "BACKGROUND", 1000 }, { "GEOMETRY", 2000 }, { "ALPHATEST", 2450 }, { "TRANSPARENT", 3000 }, { "OVERLAY", 4000 },
};

// A whole signed decimal integer: an optional sign and at least one digit, nothing after.
bool ParseWholeInteger(const char* text, int32_t& value)
{
    // The sign is skipped for checking only; strtol later reads it from text. A lone "+" or "-"
    // leaves no digit here and is refused.
    const char* digits = (*text == '+' || *text == '-') ? text + 1 : text;
    if (*digits < '0' || *digits > '9')
        return false;
    // strtol would stop quietly at the first stray character and turn "10x" into 10, so the rest
    // of the text is checked beforehand.
    for (const char* c = digits; *c != 0; ++c)
    {
        if (*c < '0' || *c > '9')
            return false;
    }
    value = static_cast<int32_t>(std::strtol(text, nullptr, 10));
    return true;
}

// A substring match, so the tag value may hold other words around the one sought. upperText must
// be upper case, since only the tag's value is converted.
bool TagValueContains(const SerializedTagMap& tags, ShaderTagID tag, const char* upperText)
{
    const ShaderTagID value = tags.Find(tag);
    if (!value.IsValid())
        return false;
    const core::string upper = ToUpperCopy(ShaderTagID::GetName(value).c_str());
    return FindSubstring(upper.c_str(), upperText) != nullptr;
}

// These are the light modes of paths 0 and 1. RemoveUnsupportedPasses gives up the whole
// sub-shader when a pass with one of them cannot be drawn.
bool IsVertexLitLightMode(int32_t lightMode)
{
    return lightMode == kShaderLightModeVertex || lightMode == kShaderLightModeVertexLM || lightMode == kShaderLightModeVertexLMRGBM;
}

void LogUndefinedQueue(const Shader* shader, ShaderTagID value)
{
    LogFormatted(kLogModeError, shader != nullptr ? shader->GetInstanceID() : 0, __LINE__, "Shader %s uses undefined Queue: '%s'",
        shader != nullptr ? shader->GetName() : "Unknown", ShaderTagID::GetName(value).c_str());
}

// The queue of a "QUEUE" tag; fallback without one, or with an undefined one (logged).
int32_t ReadQueueTag(const SerializedTagMap& tags, const Shader* shader, int32_t fallback)
{
    const ShaderTagID value = tags.Find(ShaderTag::QUEUE);
    if (!value.IsValid())
        return fallback;
    // Preset because a failed parse leaves queue untouched, so an undefined name is logged and
    // still yields the fallback.
    int32_t queue = fallback;
    if (!ParseRenderQueue(ShaderTagID::GetName(value).c_str(), queue))
        LogUndefinedQueue(shader, value);
    return queue;
}

// No render pipeline is ever set in this player, so only sub-shaders that name none (or an
// empty one) qualify.
bool MatchesRenderPipeline(const SubShader& subShader)
{
    return !subShader.m_Tags.Find(ShaderTag::RenderPipeline).IsValid();
}

// Min/max is tested on both channels. An advanced equation, 21 to 35, must be the same for color
// and alpha: color 21 with alpha 0 fails even on a device that has advanced equations.
bool BlendOperationSupported(int32_t colorOp, int32_t alphaOp, const GraphicsCaps& caps)
{
    for (int32_t op : { colorOp, alphaOp })
    {
        if ((op == 3 || op == 4) && !caps.hasMinMaxBlending)
            return false;
    }
    if (colorOp >= 5 && colorOp <= 20 && !caps.hasLogicalBlendOps)
        return false;
    if (colorOp >= 21 && colorOp <= 35 && (!caps.hasAdvancedBlendEquations || alphaOp != colorOp))
        return false;
    // The test above covers an advanced color operation; this one catches an advanced alpha beside
    // a plain color, such as color 0 with alpha 21.
    if (alphaOp >= 21 && alphaOp <= 35 && alphaOp != colorOp)
        return false;
    return true;
}

// The operation a stored blend value draws with: saturated to an int and clamped to the known
// operations, as when the pass is applied, so a NaN or huge value converts safely and is checked as
// drawn. One read from a property is only known when drawing; it is taken as the plain addition.
int32_t ConstantBlendOperation(const StateValue& value)
{
    // A propertyId of -1 marks a constant, which needs no property sheets, hence the nulls. A
    // constant of -3 becomes 0, and 0 needs no device capability.
    return value.propertyId == -1 ? std::clamp(EvaluateStateValue(value, nullptr, nullptr), 0, kLastBlendOperation) : 0;
}

bool BlendStateSupported(const PassState& state)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (state.rtSeparateBlend && !caps.hasBlendingPerTarget)
        return false;
    // Without separate blending, target 0 speaks for all targets and the other entries are not
    // looked at.
    const int32_t targets = state.rtSeparateBlend ? PassState::kRenderTargetCount : 1;
    for (int32_t target = 0; target < targets; ++target)
    {
        const RTBlendValues& blend = state.rtBlend[target];
        if (!BlendOperationSupported(ConstantBlendOperation(blend.blendOp), ConstantBlendOperation(blend.blendOpAlpha), caps))
            return false;
    }
    return true;
}

// One stage with shadow variants is enough. Passes without a state, such as grab passes, have
// none.
bool HasShadowVariants(const PassState* state)
{
    if (state == nullptr)
        return false;
    for (int32_t stage = 0; stage < PassState::kStageCount; ++stage)
    {
        const Program* program = state->GetStageProgram(stage);
        if (program != nullptr && program->HasShadowVariants())
            return true;
    }
    return false;
}
}

// Forward base and add share path 2, and both lightmapped vertex modes share path 1. Callers must
// test for -1 before using the result as a shift count.
int32_t GetRenderPathOfLightMode(int32_t lightMode)
{
    switch (lightMode)
    {
    case kShaderLightModeVertex: return kRenderPathVertex;
    case kShaderLightModeVertexLM:
    case kShaderLightModeVertexLMRGBM: return kRenderPathVertexLightmapped;
    case kShaderLightModeForwardBase:
    case kShaderLightModeForwardAdd: return kRenderPathForward;
    case kShaderLightModePrepassBase:
    case kShaderLightModePrepassFinal: return kRenderPathPrepass;
    case kShaderLightModeDeferred: return kRenderPathDeferred;
    case kShaderLightModeMotionVectors: return kRenderPathMotionVectors;
    default: return -1;
    }
}

// Matches a queue name as a prefix and reads the remainder as an offset. "Transparent-10" becomes
// "TRANSPARENT-10", leaving "-10" and giving 3000 - 10 = 2990. The sign is optional, so
// "Geometry5" gives 2005, while "Geometry+" fails.
bool ParseRenderQueue(const char* text, int32_t& queue)
{
    if (text == nullptr)
        return false;
    const core::string upper = ToUpperCopy(text);
    for (const NamedQueue& named : kNamedQueues)
    {
        if (!BeginsWith(upper.c_str(), named.name))
            continue;
        const char* rest = upper.c_str() + strlen(named.name);
        int32_t offset = 0;
        // An empty remainder keeps the offset at 0. A bad one ends the search at once, before
        // queue is written.
        if (*rest != 0 && !ParseWholeInteger(rest, offset))
            return false;
        queue = named.queue + offset;
        return true;
    }
    return false;
}

Pass::Pass(PassKind kind)
    : SharedObject<Pass, false>(kMemShader)
    , m_Kind(kind)
{
}

// Runs when the last reference goes, so the state lives as long as some sub-shader still shares
// the pass.
Pass::~Pass()
{
    DeleteObjectWithLabel(m_State, kMemShader);
}

// Flags are rebuilt from zero, so calling this again gives the same result. IsSupported and the
// path logic read m_LightMode, so this has to run before them.
void Pass::ReadTags()
{
    m_LightMode = GetLightModeFromTags(m_Tags, kShaderLightModeAlways);
    m_Flags = 0;
    if (TagValueContains(m_Tags, ShaderTag::REQUIREOPTIONS, "SOFTVEGETATION"))
        m_Flags |= kPassFlagSoftVegetation;
    if (TagValueContains(m_Tags, ShaderTag::PASSFLAGS, "ONLYDIRECTIONAL"))
        m_Flags |= kPassFlagOnlyDirectional;
}

// The order of the tests matters: kinds and light modes that need no programs are settled before
// the state is looked at. The blend check comes last because it dereferences that state.
bool Pass::IsSupported(const RuntimeShader& shader) const
{
    if (m_Kind == kPassKindUse)
        return false;
    // Decided before the state check, since a grab pass owns no state and would otherwise be
    // refused.
    if (m_Kind == kPassKindGrab)
        return GetGraphicsCaps().nonPowerOfTwoLevel[1] > 0;
    // Accepted even without a state or programs; testing the state first would drop such a pass.
    if (m_LightMode == kShaderLightModeNeverExecuted)
        return true;
    if (m_State == nullptr)
        return false;
    if (m_State->GetStageProgram(kStageVertex) == nullptr)
    {
        PrintToConsole("WARNING: Shader ");
        PrintToConsole("Unsupported: '%s' - Pass '%s' has no vertex shader\n", shader.GetName(), m_Name.c_str());
        return false;
    }
    if (m_State->GetStageProgram(kStageFragment) == nullptr)
    {
        PrintToConsole("WARNING: Shader ");
        PrintToConsole("Unsupported: '%s' - Pass '%s' has no fragment shader\n", shader.GetName(), m_Name.c_str());
        return false;
    }
    if (m_State->HasEmptyProgram())
        return false;
    // Stages other than vertex and fragment may be absent, but a program that is present must have
    // sub-programs.
    for (int32_t stage = 0; stage < PassState::kStageCount; ++stage)
    {
        const Program* program = m_State->GetStageProgram(stage);
        if (program != nullptr && !program->HasSubPrograms())
            return false;
    }
    return BlendStateSupported(*m_State);
}

SubShader::SubShader() = default;

SubShader::~SubShader()
{
    // Gives up this sub-shader's reference only; clones that share the pass keep it alive.
    for (Pass* pass : m_Passes)
        pass->Release();
}

SubShader* SubShader::Clone() const
{
    SubShader* clone = NewObjectWithLabel<SubShader>(kMemShader);
    clone->m_Passes.reserve(m_Passes.size());
    for (Pass* pass : m_Passes)
    {
        // Both sub-shaders release the pass when destroyed, so the clone needs a reference of its
        // own.
        pass->Retain();
        clone->m_Passes.push_back(pass);
    }
    // Indices can be copied as they are, because the clone holds the same passes in the same
    // order.
    clone->m_PassByLightMode = m_PassByLightMode;
    clone->m_Tags.tags = m_Tags.tags;
    clone->m_LOD = m_LOD;
    clone->m_CastsShadows = m_CastsShadows;
    clone->m_ShadowCasterPass = m_ShadowCasterPass;
    return clone;
}

// Source must be another sub-shader, as appending to the list being walked would break the loop.
// The light-mode table is not updated here, so BuildPassByLightMode has to follow.
void SubShader::CollectPassesByName(const SubShader& source, const char* name)
{
    for (Pass* pass : source.m_Passes)
    {
        if (StrICmp(pass->m_Name.c_str(), name) != 0)
            continue;
        pass->Retain();
        m_Passes.push_back(pass);
    }
}

// Sizes the table to the largest tag value id, then stores pass indices at id - 1. With ids 7, 3
// and 7 the table has seven slots: slot 6 holds pass 0, slot 2 holds pass 1 and the rest hold -1.
void SubShader::BuildPassByLightMode()
{
    m_PassByLightMode.clear();
    const ShaderTagID untagged = GetShaderLightModeTag(kShaderLightModeSRPDefaultUnlit);
    int32_t largest = 0;
    for (const Pass* pass : m_Passes)
    {
        const ShaderTagID value = pass->m_Tags.Find(ShaderTag::LIGHTMODE);
        largest = std::max(largest, value.IsValid() ? value.id : untagged.id);
    }
    // The table stays empty, and FindPassByLightMode then answers -1 for any id.
    if (largest <= 0)
        return;
    m_PassByLightMode.resize_initialized(static_cast<size_t>(largest), int16_t(-1));
    // Walking backwards lets an earlier pass overwrite a later one with the same id, so the first
    // pass wins.
    for (size_t index = m_Passes.size(); index-- > 0;)
    {
        const ShaderTagID value = m_Passes[index]->m_Tags.Find(ShaderTag::LIGHTMODE);
        const int32_t id = value.IsValid() ? value.id : untagged.id;
        if (id > 0)
            m_PassByLightMode[static_cast<size_t>(id - 1)] = static_cast<int16_t>(index);
    }
}

// An id beyond the table belongs to no pass here, so it counts as not found rather than as an
// error.
int32_t SubShader::FindPassByLightMode(ShaderTagID lightMode) const
{
    if (lightMode.id <= 0 || static_cast<size_t>(lightMode.id) > m_PassByLightMode.size())
        return -1;
    return m_PassByLightMode[static_cast<size_t>(lightMode.id - 1)];
}

int32_t SubShader::FindShadowCasterPass() const
{
    for (size_t index = 0; index < m_Passes.size(); ++index)
    {
        if (m_Passes[index]->m_LightMode == kShaderLightModeShadowCaster)
            return static_cast<int32_t>(index);
    }
    return -1;
}

// Derives its data from the light modes as last read by ReadTags. A ForwardBase and a ForwardAdd
// pass both set bit 2, giving a mask of 4; a ShadowCaster pass adds no bit.
void SubShader::Setup(const Shader* shader)
{
    m_PathMask = 0;
    m_ForwardAddShadows = 0;
    m_HasClassicPathPass = 0;
    bool hasAlwaysPass = false;
    for (const Pass* pass : m_Passes)
    {
        const int32_t path = GetRenderPathOfLightMode(pass->m_LightMode);
        if (path >= 0)
            m_PathMask |= 1 << path;
        if (path == kRenderPathVertex || path == kRenderPathForward || path == kRenderPathPrepass)
            m_HasClassicPathPass = 1;
        // Such a pass feeds no path by itself. Only if the mask is still 0 after the loop does it
        // count, giving 1 + 4 = 5 for paths 0 and 2, with m_HasClassicPathPass left at 0.
        hasAlwaysPass |= pass->m_LightMode == kShaderLightModeAlways;
        if (pass->m_LightMode == kShaderLightModeForwardBase && (pass->m_Flags & kPassFlagOnlyDirectional) != 0)
            m_ForwardBaseOnlyDirectional = 1;
        if (pass->m_LightMode == kShaderLightModeForwardAdd)
        {
            m_HasForwardAddPass = 1;
            // Either sign is enough: a program with shadow variants, or the tag being present with
            // any valid value.
            if (HasShadowVariants(pass->m_State) || pass->m_Tags.Find(ShaderTag::SHADOWSUPPORT).IsValid())
                m_ForwardAddShadows = 1;
        }
    }
    // Passes drawn in any light mode take part in the vertex-lit and forward paths.
    if (m_PathMask == 0 && hasAlwaysPass)
        m_PathMask = (1 << kRenderPathVertex) | (1 << kRenderPathForward);
    m_ShadowCasterPass = FindShadowCasterPass();
    if (m_Tags.Find(ShaderTag::FORCENOSHADOWCASTING) == ShaderTag::True)
        m_CastsShadows = 0;
    // -1 records that the sub-shader names no usable queue, and GetSubShaderQueue then uses the
    // shader's queue.
    m_Queue = ReadQueueTag(m_Tags, shader, -1);
}

// Later passes move down by one, so a loop must not advance after calling this, and stored pass
// indices become stale. The reference is released first because erasing loses the pointer.
void SubShader::RemovePassAt(size_t index)
{
    m_Passes[index]->Release();
    m_Passes.erase(m_Passes.begin() + static_cast<std::ptrdiff_t>(index));
}

// Works in two sweeps: the first drops passes the device cannot draw, the second drops passes
// related to them. A false result may leave the list partly pruned with stale indices, so the
// caller must take the sub-shader out of use.
bool SubShader::RemoveUnsupportedPasses(const RuntimeShader& shader)
{
    if (m_Passes.empty())
        return false;
    uint32_t removedLightModes = 0;
    uint32_t removedPaths = 0;
    for (size_t index = 0; index < m_Passes.size();)
    {
        Pass* pass = m_Passes[index];
        // Both the support test and the path look-ups below use the light mode, so it is refreshed
        // first.
        pass->ReadTags();
        if (pass->IsSupported(shader))
        {
            ++index;
            continue;
        }
        // A vertex-lit or untagged pass is the sub-shader's only way of drawing.
        if (!pass->m_Tags.Find(ShaderTag::LIGHTMODE).IsValid() || IsVertexLitLightMode(pass->m_LightMode))
            return false;
        // The light mode serves as a bit number, so its values must stay within 0 to 31.
        removedLightModes |= 1u << pass->m_LightMode;
        const int32_t path = GetRenderPathOfLightMode(pass->m_LightMode);
        if (path >= 0)
            removedPaths |= 1u << path;
        RemovePassAt(index);
    }

    if (removedLightModes != 0)
    {
        // Passes of a removed light mode or path would draw half of what the shader meant.
        for (size_t index = 0; index < m_Passes.size();)
        {
            const int32_t lightMode = m_Passes[index]->m_LightMode;
            const int32_t path = GetRenderPathOfLightMode(lightMode);
            // Light-mode bits catch modes that feed no path, path bits catch relatives. Losing
            // ForwardAdd sets path bit 1 << 2, which removes ForwardBase as well.
            if ((removedLightModes & (1u << lightMode)) != 0 || (path >= 0 && (removedPaths & (1u << path)) != 0))
                RemovePassAt(index);
            else
                ++index;
        }
        // The stored index may now point at another pass or past the end. If it was -1 there is
        // nothing to find, as removal adds no passes.
        if (m_ShadowCasterPass >= 0)
            m_ShadowCasterPass = FindShadowCasterPass();
        // The table holds pass indices, which the removal shifted.
        BuildPassByLightMode();
    }

    // Only an empty list or a single grab pass falls through to the failure below.
    if (m_Passes.size() > 1 || (m_Passes.size() == 1 && m_Passes[0]->m_Kind != kPassKindGrab))
        return true;
    // A grab pass alone only copies the screen for passes that are gone.
    if (!m_Passes.empty())
        RemovePassAt(0);
    PrintToConsole("WARNING: Shader ");
    PrintToConsole("Unsupported: '%s' - All passes removed\n", shader.GetName());
    return false;
}

RuntimeShader::RuntimeShader()
{
    // The array has no initializer of its own; -1 means no sub-shader serves a path until PostLoad
    // has run.
    std::fill(m_PathSubShader, m_PathSubShader + kRenderPathCount, -1);
}

RuntimeShader::~RuntimeShader()
{
    if (m_DefaultProperties != nullptr)
        m_DefaultProperties->Release();
    for (SubShader* subShader : m_SubShaders)
        DeleteObjectWithLabel(subShader, kMemShader);
    DestroyRemovedSubShaders();
}

void RuntimeShader::DestroyRemovedSubShaders()
{
    for (SubShader* subShader : m_RemovedSubShaders)
        DeleteObjectWithLabel(subShader, kMemShader);
    // Cleared so that the list keeps no pointers to the sub-shaders just destroyed.
    m_RemovedSubShaders.clear();
}

void RuntimeShader::ResolveFallback(dynamic_array<PPtr<Shader> >& dependencies, bool baked)
{
    if (m_FallbackName.empty())
        return;
    Shader* fallback = FindShaderDependency(m_FallbackName.c_str(), dependencies, baked);
    // A fallback can be found and still have no run-time shader. That is reported differently from
    // a missing one, and nothing is appended in either case.
    const RuntimeShader* fallbackRuntime = fallback != nullptr ? fallback->GetRuntime() : nullptr;
    if (fallbackRuntime == nullptr)
    {
        if (fallback != nullptr)
            PrintToConsole("Shader '%s': failed to set fallback shader '%s'\n", m_Name.c_str(), m_FallbackName.c_str());
        else
            PrintToConsole("Shader '%s': fallback shader '%s' not found\n", m_Name.c_str(), m_FallbackName.c_str());
        return;
    }
    // Cloning is needed because each shader prunes and deletes its own sub-shaders; the passes
    // stay shared. Clones go to the end, and PostLoad searches from the front, so the shader's own
    // sub-shaders take precedence.
    for (const SubShader* subShader : fallbackRuntime->m_SubShaders)
    {
        SubShader* clone = subShader->Clone();
        clone->m_FromFallback = 1;
        m_SubShaders.push_back(clone);
    }
}

// The shaders found are not stored here; the look-ups matter for their messages and for filling
// the list when not baked.
void RuntimeShader::ResolveDependencies(dynamic_array<PPtr<Shader> >& dependencies, bool baked)
{
    for (const SerializedShaderDependency& dependency : m_Dependencies)
    {
        if (FindShaderDependency(dependency.to.c_str(), dependencies, baked) == nullptr)
            PrintToConsole("Shader '%s': dependency '%s' shader '%s' not found\n", m_Name.c_str(), dependency.from.c_str(), dependency.to.c_str());
    }
}

void RuntimeShader::RemoveUnsupportedSubShaders()
{
    // Going backwards keeps the indices still to be visited valid when an entry is erased.
    for (size_t index = m_SubShaders.size(); index-- > 0;)
    {
        SubShader* subShader = m_SubShaders[index];
        if (subShader->RemoveUnsupportedPasses(*this))
            continue;
        // Ownership moves to the removed list, which the destructor empties. Active and per-path
        // indices may now be wrong until PostLoad runs.
        m_RemovedSubShaders.push_back(subShader);
        m_SubShaders.erase(m_SubShaders.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

// May be run again after the sub-shader list or LOD limit changes, since the choices, queue and
// batching flags are computed afresh. For each path it takes the first sub-shader that has passes,
// fits the LOD limit, names no render pipeline and feeds that path.
void RuntimeShader::PostLoad(const Shader* shader)
{
    m_HasClassicPathPass = 0;
    for (SubShader* subShader : m_SubShaders)
    {
        subShader->Setup(shader);
        m_HasClassicPathPass |= subShader->m_HasClassicPathPass;
    }

    const int32_t maximumLOD = m_MaximumLOD == -1 ? GetGlobalMaximumShaderLOD() : m_MaximumLOD;
    bool activeChosen = false;
    m_ActiveSubShader = 0;
    for (int32_t path = 0; path < kRenderPathCount; ++path)
    {
        int32_t& chosen = m_PathSubShader[path];
        chosen = -1;
        for (size_t index = 0; index < m_SubShaders.size(); ++index)
        {
            const SubShader& subShader = *m_SubShaders[index];
            if (subShader.m_Passes.empty() || subShader.m_LOD > maximumLOD || !MatchesRenderPipeline(subShader))
                continue;
            // This test does not depend on the path, so the first sub-shader to pass the filter is
            // taken while path 0 is searched. If none passes, the active index stays 0.
            if (!activeChosen)
            {
                m_ActiveSubShader = static_cast<int32_t>(index);
                activeChosen = true;
            }
            if ((subShader.m_PathMask & (1 << path)) != 0)
            {
                chosen = static_cast<int32_t>(index);
                break;
            }
        }
        // A later path never takes a sub-shader after one an earlier path already draws with.
        if (path < kRenderPathForward || chosen < 0)
            continue;
        // If path 0 draws with sub-shader 0 and the forward path finds only sub-shader 1, forward
        // is reset to -1. Earlier paths holding -1 do not count, and an equal index is allowed.
        for (int32_t earlier = 0; earlier < path; ++earlier)
        {
            if (m_PathSubShader[earlier] >= 0 && m_PathSubShader[earlier] < chosen)
            {
                chosen = -1;
                break;
            }
        }
    }

    m_RenderQueue = kDefaultRenderQueue;
    m_IgnoreProjector = 0;
    m_DisableBatching = 0;
    // Returning here keeps the defaults just set; active index 0 would otherwise read from an
    // empty list.
    if (m_SubShaders.empty())
        return;
    const SerializedTagMap& tags = GetActiveSubShader().m_Tags;
    // Setup read the same tag with -1 as its fallback; here a missing or undefined queue becomes
    // 2000.
    m_RenderQueue = ReadQueueTag(tags, shader, kDefaultRenderQueue);
    m_IgnoreProjector = tags.Find(ShaderTag::IGNOREPROJECTOR) == ShaderTag::True ? 1 : 0;
    const ShaderTagID batching = tags.Find(ShaderTag::DisableBatching);
    if (batching == ShaderTag::True)
        m_DisableBatching = 1;
    else if (batching == ShaderTag::LodFading)
        m_DisableBatching = 2;
}

ShaderTagID RuntimeShader::GetTag(ShaderTagID tag, bool activeOnly) const
{
    // Guards the active look-up, whose index is 0 even when there are no sub-shaders.
    if (m_SubShaders.empty())
        return ShaderTagID();
    if (activeOnly)
        return GetActiveSubShader().m_Tags.Find(tag);
    for (const SubShader* subShader : m_SubShaders)
    {
        const ShaderTagID value = subShader->m_Tags.Find(tag);
        if (value.IsValid())
            return value;
    }
    return ShaderTagID();
}

// The shader's queue comes from the active sub-shader, or is 2000. With an active queue of 3000, a
// sub-shader without its own queue also reports 3000.
int32_t RuntimeShader::GetSubShaderQueue(int32_t index) const
{
    const int32_t queue = GetSubShader(index).m_Queue;
    return queue != -1 ? queue : m_RenderQueue;
}

// Hashes the raw bytes of the floats, so order and count matter and 0.0 differs from -0.0. Keys
// can be compared only when they come from the same property list.
int32_t RuntimeShader::HashStateValues(const dynamic_array<int32_t>& properties, const ShaderPropertySheet* materialSheet,
    const ShaderPropertySheet* contextSheet)
{
    enum { kStackValues = 64 };
    float stackValues[kStackValues];
    dynamic_array<float> heapValues(kMemTempAlloc);
    float* values = stackValues;
    // Up to 64 values stay on the stack; a longer list uses temporary memory. It can start
    // uninitialized because the loop below writes each element before hashing.
    if (properties.size() > kStackValues)
    {
        heapValues.resize_uninitialized(properties.size());
        values = heapValues.data();
    }
    for (size_t i = 0; i < properties.size(); ++i)
        values[i] = EvaluateStateFloat(StateValue { 0.0f, properties[i] }, materialSheet, contextSheet);
    return static_cast<int32_t>(XXH32(values, properties.size() * sizeof(float), VariantCache::kHashSeed));
}

// The key is passed on unchecked, so it must have been hashed from the same two sheets, or states
// would be filed under the wrong values.
void RuntimeShader::PrebuildDeviceStates(int32_t key, const ShaderPropertySheet* materialSheet, const ShaderPropertySheet* contextSheet) const
{
    for (const SubShader* subShader : m_SubShaders)
    {
        for (const Pass* pass : subShader->m_Passes)
        {
            // Passes without a state, such as grab passes, have no device states to build.
            if (pass->m_State != nullptr)
                pass->m_State->AddDeviceStates(key, materialSheet, contextSheet);
        }
    }
}
}
