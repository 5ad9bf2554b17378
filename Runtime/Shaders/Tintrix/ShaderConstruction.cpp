/*
 * Builds a runtime shader from its serialized record: default properties first, then sub-shaders
 * with their passes, states and GPU programs. CreateFromSerialized drives the work and runs the
 * fallback, dependency and support steps once the shader's own sub-shaders exist. Use-passes pull
 * passes out of other shaders through FindShaderDependency, which may first set up the shader it
 * finds. The dependency list is shared by these steps: a baked build only searches it, while other
 * builds clear it at the start and add what they find. A null pass is skipped, but an unresolved
 * use-pass discards its whole sub-shader.
 */
#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Programs/GpuProgramParameters.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tintrix/PassState.h"
#include "Runtime/Shaders/Tintrix/Program.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"

// Turns a shader's stored parsed form into its run-time objects.
namespace Tintrix
{
namespace
{
// The two property flags are bits tested against the stored m_Flags, so their values must stay in
// step with the serialized data.
enum : uint32_t
{
    kPropertyFlagGamma = 0x10,   // the colour is given in linear space (with kPropertyFlagHDR: gamma)
    kPropertyFlagHDR = 0x20,
    kMaxUsePassShaderNameLength = 255,
};

// These numbers are compared with the stored m_Type, so renumbering them would make existing
// records read as the wrong kind of property.
enum SerializedPropertyType
{
    kPropertyColor = 0,
    kPropertyVector = 1,
    kPropertyFloat = 2,
    kPropertyRange = 3,
    kPropertyTexture = 4,
};

// Fills a new sheet from the stored defaults, one entry per property of a known type. The caller
// takes over the sheet.
ShaderPropertySheet* CreateDefaultProperties(const SerializedProperties& properties)
{
    ShaderPropertySheet* sheet = NewObjectWithLabel<ShaderPropertySheet>(kMemShader, kMemShader);
    for (const SerializedProperty& property : properties.m_Props)
    {
        const bool hdr = (property.m_Flags & kPropertyFlagHDR) != 0;
        // Vectors and floats are flagged as gamma only when they are marked HDR. Colours follow
        // their own rule below.
        const uint32_t gammaIfHDR = hdr ? uint32_t(kShaderPropertyFlagGamma) : 0u;
        FastPropertyName name;
        switch (property.m_Type)
        {
        case kPropertyColor:
        {
            name.Init(property.m_Name.c_str());
            // A colour is gamma unless it carries the gamma flag without HDR: flags 0x10 give 0,
            // while 0x00, 0x20 and 0x30 give kShaderPropertyFlagGamma.
            const bool linear = (property.m_Flags & kPropertyFlagGamma) != 0 && !hdr;
            sheet->SetVector(name.index, property.m_DefValue, linear ? 0u : uint32_t(kShaderPropertyFlagGamma));
            break;
        }
        case kPropertyVector:
            name.Init(property.m_Name.c_str());
            sheet->SetVector(name.index, property.m_DefValue, gammaIfHDR);
            break;
        case kPropertyFloat:
        // A range stores its default like a float, in the first component of m_DefValue. The
        // remaining components are not read here.
        case kPropertyRange:
            name.Init(property.m_Name.c_str());
            sheet->SetFloat(name.index, property.m_DefValue[0], gammaIfHDR);
            break;
        case kPropertyTexture:
        {
            ShaderTexturePropertyName textureName;
            textureName.Init(property.m_Name.c_str());
            // The description is a local that borrows the name's characters from the record, so
            // its pointer is good only while the record's string is unchanged.
            const ShaderTextureDefault description { property.m_DefTexture.m_DefaultName.c_str(), property.m_DefTexture.m_TexDim };
            sheet->AddTextureProperty(textureName, &description);
            break;
        }
        // A property of an unknown type is skipped and gets no entry in the sheet.
        default:
            break;
        }
    }
    return sheet;
}

// A name of -1 means the value is a literal and not driven by a property. The comparison is exact,
// so 1.0001 does not count as 1.
bool IsConstant(const SerializedShaderFloatValue& value, float constant)
{
    return value.name == -1 && value.val == constant;
}

// The stored state's values, with the shadow-caster offsets and the stencil reference's property
// settled, and the device states of the global values built as the first set.
void InitPassState(PassState& state, const SerializedShaderState& record, GpuProgramParameters::NameSet& programProperties)
{
    state.SetValuesFromSerialized(record);
    state.SetGpuProgramID(record.gpuProgramID);
    // Shadow casters are biased by the shadow code; the customary "Offset 1, 1" would bias twice.
    if (IsConstant(record.offsetUnits, 1.0f) && IsConstant(record.offsetFactor, 1.0f)
        && record.m_Tags.Find(ShaderTag::LIGHTMODE) == ShaderTag::SHADOWCASTER)
    {
        // Both offsets must be the literal 1 before either is cleared; "Offset 1, 2" or a
        // property-driven offset is kept. This has to precede AddDeviceStates below, which would
        // otherwise build the device state with the old bias.
        state.offsetUnits = StateValue { 0.0f, -1 };
        state.offsetFactor = StateValue { 0.0f, -1 };
    }
    // A stencil reference driven by a property joins the names the pass's programs use, although
    // no program may mention it.
    if (record.stencilRef.name != -1)
        InsertPropertyName(&programProperties, record.stencilRef.name);
    // Without a graphics device the pass keeps its values but gets no device states here. The
    // global properties are optional, so null is passed when there is no global context.
    if (IsGfxDevice())
    {
        const ShaderPassContext* globals = GetGlobalShaderPassContext();
        state.AddDeviceStates(0, nullptr, globals != nullptr ? &globals->properties : nullptr);
    }
}

// The stage's variants that the blob holds for this device; the first gets its GPU program now.
Program* CreateProgram(const SerializedProgram& record, int32_t stage, int32_t gpuProgramID, Pass& pass, Shader* shader)
{
    Program* program = NewObjectWithLabel<Program>(kMemShader, kMemShader, static_cast<int32_t>(record.m_SubPrograms.size()), stage);
    program->SetGpuProgramID(gpuProgramID);
    bool first = true;
    for (const SerializedSubProgram& subProgramRecord : record.m_SubPrograms)
    {
        // The variant adds its parameter names to the pass's shared set. A null result means there
        // is nothing to use for this record, and the loop goes on.
        SubProgram* subProgram = Shader::CreateGpuProgramsFromBlob(subProgramRecord, &pass.m_ProgramProperties, shader);
        if (subProgram == nullptr)
            continue;
        subProgram->SetPassName(&pass.m_Name);
        if (first)
            subProgram->EnsureGpuProgram();
        // Cleared only after a variant was really created, so if records 0 and 1 yield null,
        // record 2 is the one whose GPU program is made at once.
        first = false;
        program->AddSubProgram(subProgram);
    }
    return program;
}

// Builds state, tags and name before the programs, because CreateProgram uses the pass's property
// set and name. Returns null for a pass that is not wanted on this device.
Pass* CreateNormalPass(const SerializedPass& record, Shader* shader)
{
    const SerializedShaderState& state = record.m_State;
    // A deferred pass is dropped before anything is allocated when the device lacks deferred
    // shading, so there is nothing to undo. The caller then leaves it out of the sub-shader.
    if (!GetGraphicsCaps().hasDeferredShading && state.m_Tags.Find(ShaderTag::LIGHTMODE) == GetShaderLightModeTag(kShaderLightModeDeferred))
        return nullptr;

    Pass* pass = NewObjectWithLabel<Pass>(kMemShader, kPassKindNormal);
    pass->m_State = NewObjectWithLabel<PassState>(kMemShader);
    InitPassState(*pass->m_State, state, pass->m_ProgramProperties);
    pass->m_Tags.tags = state.m_Tags.tags;
    // Fixed-function lighting without a light mode is drawn by the vertex-lit path.
    if (state.lighting)
        pass->m_Tags.Add(ShaderTag::LIGHTMODE, ShaderTag::Vertex);
    pass->m_HasInstancingVariant = record.m_HasInstancingVariant;
    pass->m_HasProceduralInstancingVariant = record.m_HasProceduralInstancingVariant;
    pass->m_Name = state.m_Name;
    // Must follow the tag changes above, since the light mode handed to the state on the next line
    // comes from the pass after its tags are read.
    pass->ReadTags();
    pass->m_State->SetLightMode(pass->m_LightMode);
    for (int32_t stage = 0; stage < kSerializedProgramSlotCount; ++stage)
    {
        // Bit n of the mask selects m_Programs[n]: a mask of 5 selects slots 0 and 2, and the
        // other slots are left without a program.
        if ((record.m_ProgramMask & (1u << stage)) == 0)
            continue;
        Program* program = CreateProgram(record.m_Programs[stage], stage, state.gpuProgramID, *pass, shader);
        pass->m_State->SetStageProgram(stage, program);
        // Gives up the reference held since creation; from here the pass state is the program's
        // holder.
        program->Release();
    }
    // Runs after the loop so that the variants of each stage are already in place when unsupported
    // ones are taken out.
    pass->m_State->RemoveUnsupportedVariants();
    return pass;
}

// A grab pass gets a name, tags and optionally a texture name, but no PassState. Code that walks
// passes must therefore check m_State for null.
Pass* CreateGrabPass(const SerializedPass& record)
{
    Pass* pass = NewObjectWithLabel<Pass>(kMemShader, kPassKindGrab);
    pass->m_Name = record.m_Name;
    pass->m_Tags.tags = record.m_Tags.tags;
    // With no texture name in the record, m_GrabTextureName keeps the value the pass was created
    // with.
    if (!record.m_TextureName.empty())
    {
        FastPropertyName name;
        name.Init(record.m_TextureName.c_str());
        pass->m_GrabTextureName = name.index;
    }
    pass->ReadTags();
    return pass;
}

// Appends the passes a use-pass names ("<shader>/<pass>"); false when it names none.
bool AddUsePasses(SubShader& subShader, const core::string& useName, dynamic_array<PPtr<Shader> >& dependencies, bool baked)
{
    const char* text = useName.c_str();
    // The last slash splits the text because shader names contain slashes too: "A/B/PASS" gives
    // shader "A/B" and pass "PASS". A leading slash as the only one leaves no shader name and
    // fails.
    const char* slash = strrchr(text, '/');
    if (slash == nullptr || slash == text)
        return false;
    // Longer shader names are cut to 255 characters before the lookup. The pass name after the
    // slash is not cut.
    const size_t nameLength = std::min<size_t>(static_cast<size_t>(slash - text), kMaxUsePassShaderNameLength);
    const core::string shaderName(text, nameLength, kMemTempAlloc);
    Shader* source = FindShaderDependency(shaderName.c_str(), dependencies, baked);
    const RuntimeShader* sourceRuntime = source != nullptr ? source->GetRuntime() : nullptr;
    if (sourceRuntime == nullptr || sourceRuntime->GetSubShaderCount() == 0)
        return false;
    const int32_t before = subShader.GetPassCount();
    // Only the source's first sub-shader is searched. Success is judged by the pass count, so a
    // name that matches nothing returns false.
    subShader.CollectPassesByName(sourceRuntime->GetSubShader(0), slash + 1);
    return subShader.GetPassCount() > before;
}

// Returns null when a use-pass fails, and the caller then omits the sub-shader. A normal pass that
// was dropped does not have this effect.
SubShader* CreateSubShader(const SerializedSubShader& record, dynamic_array<PPtr<Shader> >& dependencies, bool baked, Shader* shader)
{
    SubShader* subShader = NewObjectWithLabel<SubShader>(kMemShader);
    subShader->m_Passes.reserve(record.m_Passes.size());
    for (const SerializedPass& passRecord : record.m_Passes)
    {
        switch (passRecord.m_Type)
        {
        case kSerializedPassNormal:
            if (Pass* pass = CreateNormalPass(passRecord, shader))
                subShader->AddPass(pass);
            break;
        case kSerializedPassGrab:
            subShader->AddPass(CreateGrabPass(passRecord));
            break;
        case kSerializedPassUse:
            // A use-pass that resolves to nothing leaves the sub-shader unusable.
            if (!AddUsePasses(*subShader, passRecord.m_UseName, dependencies, baked))
            {
                DeleteObjectWithLabel(subShader, kMemShader);
                return nullptr;
            }
            break;
        default:
            break;
        }
    }
    subShader->m_Tags.tags = record.m_Tags.tags;
    subShader->m_LOD = record.m_LOD;
    // The light-mode lookup is built last because it has to see the final list of passes,
    // including those taken from other shaders.
    subShader->BuildPassByLightMode();
    return subShader;
}

// Compares case-sensitively; a null legacyName means there is only one name to try.
bool ScriptNameMatches(Shader& shader, const char* name, const char* legacyName)
{
    const char* scriptName = shader.GetScriptName();
    return strcmp(scriptName, name) == 0 || (legacyName != nullptr && strcmp(scriptName, legacyName) == 0);
}

// Setting up a shader may build its runtime form in turn, so callers can follow with GetRuntime
// but must still check it for null.
void SetUpIfNeeded(Shader& shader)
{
    if (shader.NeedsRuntime())
        shader.AwakeFromLoad(0);
}
}

RuntimeShader* RuntimeShader::CreateFromSerialized(const SerializedShader& record, dynamic_array<PPtr<Shader> >& dependencies, bool baked, Shader* shader)
{
    // A baked list is input and must survive; otherwise old entries are dropped so that the list
    // ends up describing this build alone.
    if (!baked)
        dependencies.clear();
    RuntimeShader* runtime = NewObjectWithLabel<RuntimeShader>(kMemShader);
    runtime->m_Name = record.m_Name;
    runtime->m_CustomEditorName = record.m_CustomEditorName;
    // A shader that names itself as fallback would only clone its own sub-shaders.
    if (record.m_FallbackName.empty() || record.m_FallbackName != record.m_Name)
        runtime->m_FallbackName = record.m_FallbackName;
    runtime->m_Dependencies = record.m_Dependencies;
    runtime->m_DefaultProperties = CreateDefaultProperties(record.m_PropInfo);

    for (const SerializedSubShader& subShaderRecord : record.m_SubShaders)
    {
        if (SubShader* subShader = CreateSubShader(subShaderRecord, dependencies, baked, shader))
            runtime->m_SubShaders.push_back(subShader);
    }
    runtime->ResolveFallback(dependencies, baked);
    runtime->ResolveDependencies(dependencies, baked);
    // Removal waits until the fallback is resolved, so sub-shaders brought in that way are
    // filtered as well.
    runtime->RemoveUnsupportedSubShaders();
    runtime->DestroyRemovedSubShaders();
    // Properties are collected after filtering, so removed sub-shaders add nothing to
    // m_StateProperties. The default sheet must already exist.
    for (SubShader* subShader : runtime->m_SubShaders)
    {
        for (Pass* pass : subShader->m_Passes)
        {
            if (pass->m_State != nullptr)
                pass->m_State->CollectStateProperties(*runtime->m_DefaultProperties, runtime->m_StateProperties);
        }
    }
    return runtime;
}

// Returns null when no shader matches. A baked lookup sees only shaders in the list, while the
// other kind asks ScriptMapper and records the result.
Shader* FindShaderDependency(const char* name, dynamic_array<PPtr<Shader> >& dependencies, bool baked)
{
    if (baked)
    {
        const char* legacyName = ScriptMapper::GetLegacyShaderName(name);
        for (const PPtr<Shader>& reference : dependencies)
        {
            Shader* candidate = reference;
            if (candidate == nullptr)
                continue;
            // Each candidate is set up before its name is compared, so shaders ahead of the match
            // are set up too.
            SetUpIfNeeded(*candidate);
            if (ScriptNameMatches(*candidate, name, legacyName))
                return candidate;
        }
        return nullptr;
    }

    Shader* found = ScriptMapper::FindShader(name);
    if (found == nullptr)
        return nullptr;
    SetUpIfNeeded(*found);
    const PPtr<Shader> reference(found);
    // A shader used by several passes is listed once.
    if (std::find(dependencies.begin(), dependencies.end(), reference) == dependencies.end())
        dependencies.push_back(reference);
    return found;
}
}
