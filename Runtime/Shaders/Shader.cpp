/*
 * Turns a loaded shader asset into the run-time shader that draws, and supplies a shared default
 * when a shader has none of its own. Reading fills the parsed form and the program blob and marks
 * the shader; AwakeFromLoad then builds the run-time shader, frees that source data and looks up
 * the shadow-caster pass. The default comes from the error shader, whose run-time shader
 * GetErrorShader takes over for the process. Shaders whose passes fail while drawing are queued by
 * instance id and dealt with later in ProcessPendingShaders, which may send them back to the
 * default.
 */
#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <climits>
#include <string_view>

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/Resources/BuiltinResourceManager.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/SerializedData/TransferMap.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/GpuPrograms/ShaderProgramBlob.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"

namespace
{
const char* const kErrorShaderName = "Hidden/InternalErrorShader";
const char* const kErrorShaderResourceName = "Internal-ErrorShader.shader";
const char* const kClearShaderResourceName = "Internal-Clear.shader";
const uint32_t kHideAndDontSave = 61;

PPtr<Shader> s_ErrorShader;
PPtr<Shader> s_ClearShader;
// Set by GetErrorShader and deleted only by ReleaseDefaultShaders. Shaders reach it through
// GetRuntime and must not delete it.
Tintrix::RuntimeShader* s_DefaultRuntime = nullptr;
// Instance ids queued by pass application, handled by ProcessPendingShaders.
dynamic_array<InstanceID> s_PendingReset(kMemDynamicArray);
// Handled before the reset queue, because a recheck can itself queue a reset.
dynamic_array<InstanceID> s_PendingRecheck(kMemDynamicArray);

// Prefers the built-in resource; if that is not there or does not load, it makes an empty shader
// object under the error shader's name. Null is returned only when that object cannot be created
// either.
Shader* LoadOrCreateErrorShader()
{
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    if (resources.GetResourceInstanceID(&Shader::s_TypeRecord, kErrorShaderResourceName) != 0)
    {
        if (Object* builtin = resources.GetResource(&Shader::s_TypeRecord, kErrorShaderResourceName))
            return static_cast<Shader*>(builtin);
    }
    Object* produced = Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault);
    if (produced == nullptr)
        return nullptr;
    produced->SetName(kErrorShaderName);
    produced->SetHideFlags(kHideAndDontSave);
    return static_cast<Shader*>(produced);
}
}

TypeRecord Shader::s_TypeRecord {};

template<class TransferFunction>
void ShaderNonModifiableTexture::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(first, "first");
    transfer.Transfer(second, "second");
}

// The template's body is visible only in this source file, so other files that write with
// BinaryStreamWrite need this instantiation to link.
template void ShaderNonModifiableTexture::Transfer<BinaryStreamWrite>(BinaryStreamWrite&);

namespace
{
// Compares by length and bytes. TextureNameEqual has to agree with this order, because std::unique
// removes only neighbours.
bool TextureNameLess(const ShaderNonModifiableTexture& a, const ShaderNonModifiableTexture& b)
{
    return std::string_view(a.first.data(), a.first.size()) < std::string_view(b.first.data(), b.first.size());
}

bool TextureNameEqual(const ShaderNonModifiableTexture& a, const ShaderNonModifiableTexture& b)
{
    return std::string_view(a.first.data(), a.first.size()) == std::string_view(b.first.data(), b.first.size());
}

// Without a real device the null renderer is reported, and the program blob is then chosen for
// that.
int32_t GetDeviceRenderer()
{
    return IsRealGfxDevice() ? GetRealGfxDevice().GetRenderer() : static_cast<int32_t>(kGfxRendererNull);
}
}

Shader::Shader(MemLabelId label)
    : NamedObject(label)
    , m_Runtime(nullptr)
    , m_ShadowCasterPass(nullptr)
    , m_ShadowCasterPassIndex(0)
    , m_NeedsRuntime(false)
    , m_ParsedForm(NewObjectWithLabel<SerializedShader>(kMemShader))
    , m_ProgramBlob(kMemDynamicArray)
    , m_Dependencies(kMemShader)
    , m_NonModifiableTextures(kMemShader)
    , m_ShaderIsBaked(false)
{
    // A shader that has not been loaded yet already uses the shared default if there is one, so
    // its shadow-caster pass is looked up there.
    m_ShadowCasterPass = FindShadowCasterPass(GetRuntime(), m_ShadowCasterPassIndex);
}

Shader::~Shader()
{
    // Compares ids and does not resolve the reference, so destroying a shader cannot trigger a
    // load.
    if (s_ErrorShader.GetInstanceID() == GetInstanceID())
        s_ErrorShader = PPtr<Shader>();
    DeleteObjectWithLabel(m_Runtime, kMemShader);
    DeleteObjectWithLabel(m_ParsedForm, kMemShader);
}

void Shader::CleanupBeforeDestroy()
{
    DeleteObjectWithLabel(m_Runtime, kMemShader);
    // Set to null because the destructor deletes the same member again, and because GetRuntime
    // returns the shared default from here on.
    m_Runtime = nullptr;
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    DeleteObjectWithLabel(m_ParsedForm, kMemShader);
    m_ParsedForm = nullptr;
    ScriptMapper::RemoveShader(GetInstanceID());
    // Runs after the shader's own run-time shader is gone, so a material that asks this shader
    // again gets the default.
    Material::ReplaceShaderInAllMaterials(this);
    Super::CleanupBeforeDestroy();
}

// Builds when fresh data was read, or when there is neither an own nor a default run-time shader.
// The second case lets the very first shader build one before any default exists.
void Shader::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    if (!m_NeedsRuntime && GetRuntime() != nullptr)
        return;
    CreateRuntimeShader();
    PostLoadSetup();
}

void Shader::SetName(const char* name)
{
    m_ScriptName = name != nullptr ? name : "";
}

// The parsed form's name wins while that form exists. CreateRuntimeShader copies it into
// m_ScriptName before freeing the form, so the name survives. The returned pointer belongs to one
// of these strings and is valid only while that string is unchanged.
const char* Shader::GetScriptName() const
{
    if (m_ParsedForm != nullptr && !m_ParsedForm->m_Name.empty())
        return m_ParsedForm->m_Name.c_str();
    return m_ScriptName.c_str();
}

// Replaces the shader's own run-time shader and uses up the parsed form. When no sub-shader is
// usable, m_Runtime stays null and GetRuntime falls back to the shared default.
void Shader::CreateRuntimeShader()
{
    m_NeedsRuntime = false;
    DeleteObjectWithLabel(m_Runtime, kMemShader);
    m_Runtime = nullptr;
    if (m_ParsedForm == nullptr)
        m_ParsedForm = NewObjectWithLabel<SerializedShader>(kMemShader);
    if (!m_ParsedForm->m_Name.empty())
        m_ScriptName = m_ParsedForm->m_Name;
    // Kept separately because the parsed form is freed further down.
    m_ParsedFlags = m_ParsedForm->m_DisableNoSubshadersMessage ? 1u : 0u;

    // Has to come before ReleaseSourceData, which frees the form passed here and empties the blob
    // behind GetSubProgramData.
    Tintrix::RuntimeShader* runtime = Tintrix::RuntimeShader::CreateFromSerialized(*m_ParsedForm, m_Dependencies, m_ShaderIsBaked, this);
    if (runtime->GetSubShaderCount() == 0)
    {
        // The flag silences only this error; the warning at the end is still printed.
        if (!m_ParsedForm->m_DisableNoSubshadersMessage)
        {
            PrintToConsole("ERROR: Shader ");
            PrintToConsole("%s", "Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)");
        }
        DeleteObjectWithLabel(runtime, kMemShader);
        runtime = nullptr;
    }
    m_Runtime = runtime;

    ReleaseSourceData();
    // The cached pass may point into the run-time shader deleted above. PostLoadSetup finds it
    // again.
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    if (m_Runtime != nullptr)
        return;
    PrintToConsole("WARNING: Shader ");
    PrintToConsole("Unsupported: '%s' - Setting to default shader.\n", m_ScriptName.c_str());
}

// Must run again whenever sub-shaders are built or removed, since both the chosen sub-shaders and
// the cached shadow-caster pass depend on them.
void Shader::PostLoadSetup()
{
    Tintrix::RuntimeShader* runtime = GetRuntime();
    if (runtime == nullptr)
    {
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterPassIndex = 0;
        return;
    }
    runtime->PostLoad(this);
    m_ShadowCasterPass = FindShadowCasterPass(runtime, m_ShadowCasterPassIndex);
}

// Can be null before the error shader has supplied a default and after ReleaseDefaultShaders, so
// callers have to check.
Tintrix::RuntimeShader* Shader::GetRuntime() const
{
    return m_Runtime != nullptr ? m_Runtime : s_DefaultRuntime;
}

// Takes the first sub-shader that has such a pass. The index counts passes within that sub-shader
// and does not say which sub-shader it was; 0 together with a null result means none was found.
Tintrix::Pass* Shader::FindShadowCasterPass(const Tintrix::RuntimeShader* runtime, int32_t& index)
{
    index = 0;
    if (runtime == nullptr)
        return nullptr;
    for (const Tintrix::SubShader* subShader : runtime->m_SubShaders)
    {
        const int32_t found = subShader->FindShadowCasterPass();
        if (found >= 0)
        {
            index = found;
            return subShader->GetPass(found);
        }
    }
    return nullptr;
}

Tintrix::Pass* Shader::GetShadowCasterPass(int32_t subShaderIndex, int32_t& index) const
{
    index = 0;
    const Tintrix::RuntimeShader* runtime = GetRuntime();
    if (runtime == nullptr || subShaderIndex < 0 || subShaderIndex >= runtime->GetSubShaderCount())
        return nullptr;
    const Tintrix::SubShader& subShader = runtime->GetSubShader(subShaderIndex);
    if (!subShader.m_CastsShadows)
        return nullptr;
    if (subShader.m_ShadowCasterPass >= 0)
    {
        index = subShader.m_ShadowCasterPass;
        return subShader.GetPass(index);
    }
    // The sub-shader casts shadows but has no pass for it, so the shader-wide one is used. That
    // pass may belong to another sub-shader, and the index then counts within that one.
    index = m_ShadowCasterPassIndex;
    return m_ShadowCasterPass;
}

bool Shader::HasOwnRuntime() const
{
    return m_Runtime != nullptr;
}

// Without any run-time shader this gives 0, so the result alone does not prove that a sub-shader
// exists.
int32_t Shader::GetActiveSubShaderIndex() const
{
    const Tintrix::RuntimeShader* runtime = GetRuntime();
    return runtime != nullptr ? runtime->m_ActiveSubShader : 0;
}

int32_t Shader::FindSubShaderWithTagValue(ShaderTagID tag, ShaderTagID value) const
{
    const Tintrix::RuntimeShader* runtime = GetRuntime();
    if (runtime == nullptr)
        return -1;
    for (int32_t index = 0; index < runtime->GetSubShaderCount(); ++index)
    {
        if (runtime->GetSubShader(index).m_Tags.Find(tag) == value)
            return index;
    }
    return -1;
}

// Does not set m_NeedsRuntime, so while a default exists AwakeFromLoad will not rebuild the shader
// until its data is read again.
void Shader::ResetToDefaultRuntime()
{
    if (m_Runtime == nullptr)
        return;
    DeleteObjectWithLabel(m_Runtime, kMemShader);
    m_Runtime = nullptr;
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
}

// Only the id is kept, so a shader destroyed before the queue is handled can be recognised. A null
// shader is queued as 0 and skipped later.
void Shader::ScheduleReset(Shader* shader)
{
    s_PendingReset.push_back(shader != nullptr ? shader->GetInstanceID() : 0);
}

void Shader::ScheduleRecheck(Shader* shader)
{
    s_PendingRecheck.push_back(shader != nullptr ? shader->GetInstanceID() : 0);
}

// Works through the rechecks first and then the resets, including those queued by the rechecks. A
// shader queued twice for reset does no harm, as the second call finds no run-time shader and
// returns.
void Shader::ProcessPendingShaders()
{
    if (s_PendingReset.empty() && s_PendingRecheck.empty())
        return;
    for (InstanceID id : s_PendingRecheck)
    {
        Shader* shader = id != 0 ? static_cast<Shader*>(PPtr<Shader>(id)) : nullptr;
        if (shader == nullptr || !shader->HasOwnRuntime())
            continue;
        Tintrix::RuntimeShader& runtime = *shader->m_Runtime;
        // The vertex-lit and forward choices: what every camera path draws with in the end.
        int32_t drawnBefore[Tintrix::kRenderPathPrepass];
        // Copied before the removal, because the choices are updated afterwards and the comparison
        // below needs the old ones.
        std::copy(runtime.m_PathSubShader, runtime.m_PathSubShader + Tintrix::kRenderPathPrepass, drawnBefore);
        runtime.RemoveUnsupportedSubShaders();
        // Nothing is left to draw with, so the shader goes straight to the reset queue and the
        // choices are not worked out again.
        if (runtime.GetSubShaderCount() == 0)
        {
            ScheduleReset(shader);
            continue;
        }
        // The chosen sub-shaders and the shadow-caster pass are indices into what was removed.
        shader->PostLoadSetup();
        // A forward or vertex-lit choice whose passes failed, with no later or fallback sub-shader
        // to take over, falls back to the error shader for good, as its objects drew while the
        // failure was pending: a sub-shader kept alive by its deferred or pre-pass passes alone
        // must not leave them undrawn (the deferred paths send such objects forward).
        for (int32_t path = 0; path < Tintrix::kRenderPathPrepass; ++path)
        {
            // Only a lost choice counts: a path that went from 1 to -1 causes a reset, while one
            // that was already -1 had nothing to lose.
            if (drawnBefore[path] >= 0 && runtime.m_PathSubShader[path] < 0)
            {
                ScheduleReset(shader);
                break;
            }
        }
    }
    s_PendingRecheck.clear_dealloc();
    for (InstanceID id : s_PendingReset)
    {
        Shader* shader = id != 0 ? static_cast<Shader*>(PPtr<Shader>(id)) : nullptr;
        if (shader != nullptr)
            shader->ResetToDefaultRuntime();
    }
    s_PendingReset.clear_dealloc();
    // Built materials may hold state keys and variants of a run-time shader that changed.
    Material::ReplaceShaderInAllMaterials(nullptr);
}

void Shader::ReleaseDefaultShaders()
{
    Tintrix::RuntimeShader* defaultRuntime = s_DefaultRuntime;
    // Cleared before the deletion so that GetRuntime cannot hand out a run-time shader that is
    // being destroyed.
    s_DefaultRuntime = nullptr;
    if (Shader* errorShader = GetErrorShaderIfLoaded())
    {
        // The error shader's cached pass points into the default, because that run-time shader was
        // taken over from it.
        errorShader->m_ShadowCasterPass = nullptr;
        errorShader->m_ShadowCasterPassIndex = 0;
    }
    DeleteObjectWithLabel(defaultRuntime, kMemShader);
    s_ClearShader = PPtr<Shader>();
}

bool Shader::GetSubProgramData(uint32_t index, const uint8_t*& data, uint32_t& size) const
{
    return GetProgramBlobEntry(m_ProgramBlob, index, data, size);
}

// After this GetSubProgramData has only an empty blob to search, and writing the shader has no
// parsed form to draw on.
void Shader::ReleaseSourceData()
{
    DeleteObjectWithLabel(m_ParsedForm, kMemShader);
    m_ParsedForm = nullptr;
    m_ProgramBlob.clear_dealloc();
}

template<class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The parsed form holds texts and numbers but no object references, so a pass that only remaps
    // references can skip it.
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        if (m_ParsedForm == nullptr)
        {
            if constexpr (TransferFunction::IsWriting())
            {
                LogFormatted(kLogModeError, GetInstanceID(), __LINE__,
                    "Trying to clone shader (%s) at runtime.\nAs we unload shader source data after loading it, we cannot create a copy, so error shader will be used instead.",
                    GetName());
            }
            // Reading needs a form to fill, since the previous one was freed after building.
            // Writing uses an empty one so that the field is still present in the stream.
            m_ParsedForm = NewObjectWithLabel<SerializedShader>(kMemShader);
        }
        transfer.Transfer(*m_ParsedForm, "m_ParsedForm");
    }
    if constexpr (TransferFunction::IsReading())
    {
        // Loaded data waits for AwakeFromLoad to become a run-time shader of its own.
        if (m_Runtime == nullptr)
        {
            // With no run-time shader of its own, the cached pass can only point into the shared
            // default. A shader that has its own keeps drawing with it until AwakeFromLoad
            // replaces it.
            m_ShadowCasterPass = nullptr;
            m_ShadowCasterPassIndex = 0;
        }
        m_NeedsRuntime = true;
    }

    // Compiled programs are kept only as the device platform's decompressed blob, so a written
    // shader carries none.
    ShaderCompressedBlobs stored(kMemTempAlloc);
    stored.TransferFields(transfer);
    if constexpr (TransferFunction::IsReading())
        DecompressDevicePlatformBlob(GetDeviceRenderer(), stored, m_ProgramBlob);

    transfer.Transfer(m_Dependencies, "m_Dependencies");
    transfer.Align();
    TransferMap(transfer, m_NonModifiableTextures, "m_NonModifiableTextures");
    if constexpr (TransferFunction::IsReading())
    {
        // Kept in name order; a repeated name keeps its first texture.
        std::stable_sort(m_NonModifiableTextures.begin(), m_NonModifiableTextures.end(), TextureNameLess);
        // Needs the sorted order from above to bring equal names together. The sort is stable, so
        // the first of each group is the one stored first.
        auto last = std::unique(m_NonModifiableTextures.begin(), m_NonModifiableTextures.end(), TextureNameEqual);
        m_NonModifiableTextures.erase(last, m_NonModifiableTextures.end());
    }

    // Writing stores true whatever the member holds, and goes through a local so that the shader
    // being written is not changed.
    bool baked = TransferFunction::IsWriting() ? true : m_ShaderIsBaked;
    transfer.Transfer(baked, "m_ShaderIsBaked");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        m_ShaderIsBaked = baked;
}

IMPLEMENT_OBJECT_SERIALIZE(Shader)

void RegisterShaderType()
{
    RegisterObjectClass<Shader>({ "Shader", "", "Core", 48, kConcreteClass });
}

Shader* GetErrorShader()
{
    Shader* shader = s_ErrorShader;
    if (shader != nullptr)
        return shader;
    shader = LoadOrCreateErrorShader();
    // Recorded before the run-time shader is built, so a call made during the build finds this
    // shader and does not load another.
    s_ErrorShader = shader;
    if (shader == nullptr)
        return nullptr;
    // The error shader loads before any default exists, so it builds its own, which becomes the
    // default: owned by the process from then on, never by a shader.
    if (shader->NeedsRuntime())
        shader->AwakeFromLoad(0);
    if (s_DefaultRuntime == nullptr)
    {
        s_DefaultRuntime = shader->m_Runtime;
        // Ownership passes to the process here; if the pointer stayed, the shader's destructor
        // would delete the default that other shaders use. The cached shadow-caster pass stays
        // valid because the object itself does not move.
        shader->m_Runtime = nullptr;
    }
    return shader;
}

Shader* GetErrorShaderIfLoaded()
{
    // A look-up among the registered objects, never a read: a shader's destruction asks this
    // with the object-creation lock held, which must not reach the persistent manager's locks.
    const InstanceID id = s_ErrorShader.GetInstanceID();
    if (id == 0)
        return nullptr;
    Object* object = Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad | kIDToPointerLiveOnly);
    // The type is checked before the cast, because the look-up returns a plain Object.
    return object != nullptr && object->IsDerivedFrom(&Shader::s_TypeRecord) ? static_cast<Shader*>(object) : nullptr;
}

// A failed load leaves the reference empty, so the next call tries again.
Shader* GetClearShader()
{
    Shader* shader = s_ClearShader.GetInstanceID() != 0 ? static_cast<Shader*>(s_ClearShader) : nullptr;
    if (shader != nullptr)
        return shader;
    shader = static_cast<Shader*>(GetBuiltinResourceManager().GetResource(&Shader::s_TypeRecord, kClearShaderResourceName));
    s_ClearShader = shader;
    return shader;
}

// May be null until GetErrorShader has run; the caller does not own the result.
Tintrix::RuntimeShader* GetDefaultRuntimeShader()
{
    return s_DefaultRuntime;
}

int32_t GetGlobalMaximumShaderLOD()
{
    // The largest int, so no sub-shader's LOD value can exceed the limit.
    return INT_MAX;
}
