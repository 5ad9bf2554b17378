/*
 * Turns one combined GLSL text into linked GL programs and applies parameter values to them. The
 * constructor splits the text by stage, builds the base variant, reflects its uniforms and sizes
 * the value cache. Texts with an instancing marker are kept, so SelectInstancingVariant can later
 * build a variant per array size, held in m_Variants sorted by that size. ApplyParameters writes a
 * prepared blob into the shared cache and the targets, and Use picks a variant, makes it current
 * and uploads what changed since that variant's last upload. GL work goes through the current
 * GLApiLayer.
 */
#include "Runtime/GfxDevice/opengles/Programs/GlslGpuProgramGLES.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/Api/GLApiLayer.h"
#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Api/GLProcTypes.h"
#include "Runtime/GfxDevice/opengles/Buffers/ConstantBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/Programs/GLShaderOperations.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
// The order must match the kGlslVertex, kGlslFragment, kGlslGeometry, kGlslHull and kGlslDomain
// indices, because the block extracted under name i becomes stages[i].
const char* const kStageNames[kGlslStageCount] = {"VERTEX", "FRAGMENT", "GEOMETRY", "HULL", "DOMAIN"};
// The guard around the shader's own default array size. A #define placed just before it makes the
// preprocessor skip that default.
const char* const kInstancingMarker = "#ifndef VOREL_RUNTIME_INSTANCING_ARRAY_SIZE";
// This bit and the next are tested in the device's shaderCapabilities; a stage whose bit is
// missing is refused before anything is compiled.
const uint32_t kGeometryProgramsBit = 0x1000;
const uint32_t kTessellationBit = 0x20000;
const uint32_t kBufferSectionEnd = 0xFFFFFFFFu;

struct AttributeName
{
    const char* name;
    int32_t channel;
};

// Attribute names the programs may read, with the vertex channel each one feeds, in the order
// locations are handed out.
const AttributeName kGLSLVertexAttributeNames[] = {
    {"_glesVertex", 0}, {"in_POSITION0", 0}, {"_glesInternalTessPos", 0}, {"in_INTERNALTESSPOS0", 0},
    {"_glesNormal", 1}, {"in_NORMAL0", 1}, {"_glesTANGENT", 2}, {"in_TANGENT0", 2},
    {"_glesColor", 3}, {"in_COLOR0", 3},
    {"_glesMultiTexCoord0", 4}, {"in_TEXCOORD0", 4}, {"_glesMultiTexCoord1", 5}, {"in_TEXCOORD1", 5},
    {"_glesMultiTexCoord2", 6}, {"in_TEXCOORD2", 6}, {"_glesMultiTexCoord3", 7}, {"in_TEXCOORD3", 7},
    {"_glesMultiTexCoord4", 8}, {"in_TEXCOORD4", 8}, {"_glesMultiTexCoord5", 9}, {"in_TEXCOORD5", 9},
    {"_glesMultiTexCoord6", 10}, {"in_TEXCOORD6", 10}, {"_glesMultiTexCoord7", 11}, {"in_TEXCOORD7", 11},
    {"_glesBLENDWEIGHT", 12}, {"in_BLENDWEIGHT0", 12}, {"_glesBLENDINDICES", 13}, {"in_BLENDINDICES0", 13},
};
// Channels 0 to 13 have two spellings each, which makes 28, and channel 0 has two more for
// tessellation positions.
static_assert(sizeof(kGLSLVertexAttributeNames) / sizeof(kGLSLVertexAttributeNames[0]) == 30);

bool Contains(const core::string& text, const char* what)
{
    return text.find(what) != core::string::npos;
}

// strchr also matches the terminating zero, so a null character at either end is trimmed like a
// blank. A text of blanks only becomes empty, which PatchAndCompileStages relies on to recognise
// an absent stage.
core::string Trimmed(const core::string& text)
{
    const char* const blanks = " \t\r\n";
    size_t first = 0;
    while (first < text.size() && std::strchr(blanks, text[first]) != nullptr)
        ++first;
    size_t last = text.size();
    while (last > first && std::strchr(blanks, text[last - 1]) != nullptr)
        --last;
    return core::string(text.c_str() + first, last - first);
}

const char* ShaderName(const GpuProgramCreationParams& params)
{
    return params.programName != nullptr && !params.programName->empty() ? params.programName->c_str() : "<unknown>";
}

// Whether the context samples textures in vertex programs.
bool HasVertexTextures(GLApiLayer& layer)
{
    return GetGraphicsCaps().gles.hasVertexTextures != 0 || layer.GetInteger(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS) > 0;
}

bool HasHighFragmentPrecision(GLApiLayer& layer)
{
    if (layer.GetLevel() >= kGLESContextLevelES30)
        return true;
    typedef void (*GetShaderPrecisionFormatProc)(GLenum, GLenum, GLint*, GLint*);
    GLint range[2] = {};
    GLint precision = 0;
    // GL reports a precision of 0 when the fragment stage has no highp float. The variable starts
    // at 0, so an unanswered query also selects mediump.
    CallGL<GetShaderPrecisionFormatProc>(layer.gl.glGetShaderPrecisionFormat, GLenum(GL_FRAGMENT_SHADER), GLenum(GL_HIGH_FLOAT), range, &precision);
    return precision > 0;
}

// Removes the "#extension" line that names the external-image extension.
void RemoveExternalImageExtension(core::string& text)
{
    const size_t extension = text.find("GL_OES_EGL_image_external");
    if (extension == core::string::npos)
        return;
    size_t directive = core::string::npos;
    // Walks forward to the last "#extension" before the extension's name, since other extension
    // lines may come first.
    for (size_t at = text.find("#extension"); at != core::string::npos && at < extension; at = text.find("#extension", at + 1))
        directive = at;
    if (directive == core::string::npos)
        return;
    const size_t lineEnd = text.find("\n", directive);
    core::string patched(text.c_str(), directive);
    // The line break itself is kept, so the line numbers in compile logs still match the text.
    if (lineEnd != core::string::npos)
        patched.Append(text.c_str() + lineEnd, text.size() - lineEnd);
    text = patched;
}

// The length of the text's prologue: leading blanks and line breaks, preprocessor and "//" lines,
// and block comments.
size_t PrologueLength(const core::string& text)
{
    size_t at = 0;
    for (;;)
    {
        while (at < text.size() && std::strchr(" \t\r\n", text[at]) != nullptr)
            ++at;
        if (at >= text.size())
            return at;
        if (text[at] == '#' || std::strncmp(text.c_str() + at, "//", 2) == 0)
        {
            // A last line without a break, like an unclosed block comment below, runs to the end
            // of the text. For "#version 300 es\n// a\nin vec2 uv;" the first line ends at 16 and
            // the comment at 21, so the result is 21, the position of "in".
            const size_t lineEnd = text.find("\n", at);
            at = lineEnd == core::string::npos ? text.size() : lineEnd + 1;
        }
        else if (std::strncmp(text.c_str() + at, "/*", 2) == 0)
        {
            const size_t end = text.find("*/", at + 2);
            at = end == core::string::npos ? text.size() : end + 2;
        }
        else
            return at;
    }
}

void DeleteShaders(GLApiLayer& layer, GLuint (&shaders)[kGlslStageCount])
{
    for (GLuint& shader : shaders)
    {
        if (shader != 0)
            DeleteShader(layer, shader);
        // DeleteShader leaves kGLUnknown behind, and so does a failed compile check; resetting to
        // 0 restores the array's mark for no shader.
        shader = 0;
    }
}

// The engine primitive type of a geometry stage's input, -1 for inputs the device cannot draw.
int32_t GeometryInputTopology(GLint type)
{
    switch (type)
    {
        case GL_POINTS: return 5;
        case GL_LINES: return 3;
        case GL_LINE_STRIP: return 4;
        case GL_TRIANGLES: return 0;
        case GL_TRIANGLE_STRIP: return 1;
        // The adjacency input types end up here, and PatchAndCompileStages then refuses the whole
        // program.
        default: return -1;
    }
}

core::string ActiveUniformName(const GLEntryPoints& gl, GLuint program, int32_t index)
{
    char name[1024] = {};
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    // The buffer starts zeroed, so a call that writes nothing yields an empty name. GL terminates
    // the name within the given size, cutting longer ones. Array names come with "[0]", which
    // glGetUniformLocation accepts.
    CallGL<GetActiveUniformProc>(gl.glGetActiveUniform, program, GLuint(index), GLsizei(sizeof(name)), &length, &size, &type, name);
    return core::string(name);
}
}

// -1 is the GL location of no uniform, so a slot that is never filled in names no uniform.
GlslProgramVariant::GlslProgramVariant()
{
    for (int32_t& location : builtinLocations)
        location = -1;
}

GlslGpuProgramGLES::GlslGpuProgramGLES(const dynamic_array<uint8_t>& source, GpuProgramCreationParams& params)
    : m_Parameters(params.CreateParameters())
{
    kind = kGpuProgramKindGLSL;
    // Stays 1 on every early return and is cleared only as the last step.
    unsupported = 1;
    size_t length = source.size();
    // Trailing zero bytes are padding or terminators, not GLSL. A source made only of zeros ends
    // with length 0 and creates nothing.
    while (length > 0 && source[length - 1] == 0)
        --length;
    GLApiLayer* layer = GLApiLayer::Current();
    if (length == 0 || layer == nullptr)
        return;

    const core::string text(reinterpret_cast<const char*>(source.data()), length);
    int32_t attributeMask = -1;
    if (!PatchAndCompileStages(text, attributeMask))
    {
        // Needed even when linking succeeded, because an unsupported geometry input is refused
        // after the base program exists. With no variants left, Use and SelectInstancingVariant
        // return at once.
        DeleteVariants();
        PrintToConsole("Note: Creation of internal variant of shader '%s' failed.\n", ShaderName(params));
        return;
    }
    channelMask = attributeMask;
    params.channelMask = attributeMask;

    GlslProgramVariant& base = m_Variants[0];
    // Reflection assigns texture units to samplers, and that acts on the current program. The
    // stage flags and patch size this call reads were set by PatchAndCompileStages.
    MakeVariantCurrent(base);
    // The index map is filled only when stage texts were kept, since only then can later variants
    // be built that need it.
    ReflectGLSLUniforms(*layer, base.program, *m_Parameters, nullptr, m_Sources != nullptr ? &m_Sources->indexMap : nullptr);
    BuildGLSLUniformCache(m_UniformCache, m_Parameters->values, base.locations);
    for (int32_t slot = 0; slot < kBuiltinSlotCount; ++slot)
    {
        const BuiltinMatrixSlot& matrix = m_Parameters->builtinMatrixSlots[slot];
        // A matrix with a non-zero cbKey gets -1 here, because its index is not a location in the
        // default block.
        base.builtinLocations[slot] = matrix.cbKey == 0 ? matrix.index : -1;
    }
    if (IsGfxDevice())
    {
        for (const ConstantBuffer& buffer : m_Parameters->constantBuffers)
            GetGfxDevice().SetConstantBufferData(buffer.GetKey(), nullptr, size_t(buffer.size));
    }

    // The program and its reflection are kept in this case; only the unsupported mark stays set.
    if (int32_t(m_Parameters->textures.size()) > layer->GetFeatures().textureUnitCount)
    {
        PrintToConsole("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n", ShaderName(params));
        return;
    }
    unsupported = 0;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    DeleteVariants();
    delete m_Sources;
}

// Compiles the base variant and fills the state that MakeVariantCurrent and
// SelectInstancingVariant depend on: stage flags, clip mask, patch size and kept texts. A false
// result can leave a linked program in m_Variants, which the constructor then deletes.
bool GlslGpuProgramGLES::PatchAndCompileStages(const core::string& text, int32_t& outAttributeMask)
{
    GLApiLayer& layer = *GLApiLayer::Current();
    core::string stages[kGlslStageCount];
    core::string rest = text;
    for (int32_t stage = 0; stage < kGlslStageCount; ++stage)
    {
        core::string remainder;
        // Each pass takes one stage's blocks out and hands the remainder on, so after the last
        // pass rest holds only the text shared by the stages.
        stages[stage] = ExtractIfdefBlocks(kStageNames[stage], rest, &remainder);
        rest = remainder;
    }
    int32_t markers[kGlslStageCount];
    bool anyMarker = false;
    for (int32_t stage = 0; stage < kGlslStageCount; ++stage)
    {
        // A block of at most two characters does not get the shared text. If it is blank it trims
        // to empty below, and an empty text means the stage is absent. Prefixing the shared text
        // regardless would make every stage look present.
        if (stages[stage].size() > 2)
        {
            core::string joined = rest;
            joined += stages[stage];
            stages[stage] = joined;
        }
        stages[stage] = Trimmed(stages[stage]);
        // Searched after joining and trimming, so the position is valid in exactly the text that
        // is kept. Searching earlier would put the later #define in the wrong place.
        const size_t marker = stages[stage].find(kInstancingMarker);
        markers[stage] = marker == core::string::npos ? -1 : int32_t(marker);
        anyMarker = anyMarker || markers[stage] >= 0;
    }
    if (anyMarker)
    {
        // Has to exist before the constructor reflects the program, as it owns the index map that
        // reflection fills.
        m_Sources = new StageSources();
        for (int32_t stage = 0; stage < kGlslStageCount; ++stage)
        {
            m_Sources->texts[stage] = stages[stage];
            m_Sources->markerPositions[stage] = markers[stage];
        }
    }

    if (layer.GetFeatures().hasClipDistances)
    {
        const char* const clipName = "HLSLcc_ClipDistances_";
        for (size_t at = stages[kGlslVertex].find(clipName); at != core::string::npos; at = stages[kGlslVertex].find(clipName, at + 1))
            m_ClipDistanceMask |= uint32_t(std::atoi(stages[kGlslVertex].c_str() + at + std::strlen(clipName)));
    }

    m_Variants.push_back(GlslProgramVariant());
    GlslProgramVariant& base = m_Variants[0];
    if (!PatchGLSLSource(layer, base.program, stages, outAttributeMask))
        return false;

    // Set only after a successful build, and read by MakeVariantCurrent for every variant, so all
    // variants share the base variant's set of stages.
    for (int32_t stage = 0; stage < kGlslStageCount; ++stage)
        m_StagePresent[stage] = stages[stage].empty() ? 0 : 1;
    if (m_StagePresent[kGlslHull])
        layer.gl.glGetProgramiv(base.program, GL_TESS_CONTROL_OUTPUT_VERTICES, &m_OutputVertexCount);
    if (m_StagePresent[kGlslGeometry])
    {
        GLint inputType = 0;
        layer.gl.glGetProgramiv(base.program, GL_GEOMETRY_INPUT_TYPE, &inputType);
        m_GeometryInputTopology = GeometryInputTopology(inputType);
        if (m_GeometryInputTopology < 0)
        {
            LogFormatted(kLogModeError, 0, __LINE__, "GLSL shader program has a geometry shader with unsupported primitive input type");
            return false;
        }
    }
    return true;
}

// Compiles the present stages, links them and returns the program through outProgram, which is 0
// whenever the result is false. The shaders are released on both outcomes. It serves the base
// variant as well as the instancing variants.
bool PatchGLSLSource(GLApiLayer& layer, GLuint& outProgram, const core::string texts[kGlslStageCount], int32_t& outAttributeMask)
{
    outProgram = 0;
    const uint32_t capabilities = GetGraphicsCaps().shaderCapabilities;
    const bool hasGeometry = !texts[kGlslGeometry].empty();
    const bool hasTessellation = !texts[kGlslHull].empty() || !texts[kGlslDomain].empty();
    if ((hasGeometry && (capabilities & kGeometryProgramsBit) == 0) || (hasTessellation && (capabilities & kTessellationBit) == 0))
        return false;

    // Shaders by the layer's stage codes: 0 vertex, 1 hull, 2 domain, 3 geometry, 4 fragment.
    GLuint shaders[kGlslStageCount] = {};
    // A refused vertex stage keeps shader name 0, so it is left out of the compile check and
    // CreateProgram skips it.
    bool vertexRefused = false;
    core::string vertex = texts[kGlslVertex];
    const bool samplesTextures = Contains(vertex, "texture2D") || Contains(vertex, "tex2D");
    if (samplesTextures && !HasVertexTextures(layer))
    {
        LogFormatted(kLogModeError, 0, __LINE__, "GLES20: vprog textures are used, but not supported.\n");
        vertexRefused = true;
    }
    else
    {
        if (GetGraphicsCaps().gles.isNvidia && !HasVertexTextures(layer))
            RemoveExternalImageExtension(vertex);
        if (!vertex.empty())
            shaders[0] = CompileShader(layer, 0, vertex.c_str());
    }
    if (!texts[kGlslFragment].empty())
        shaders[4] = CompilePatchedFragmentShader(layer, texts[kGlslFragment]);
    if (hasGeometry)
        shaders[3] = CompileShader(layer, 3, texts[kGlslGeometry].c_str());
    if (!texts[kGlslHull].empty())
        shaders[1] = CompileShader(layer, 1, texts[kGlslHull].c_str());
    if (!texts[kGlslDomain].empty())
        shaders[2] = CompileShader(layer, 2, texts[kGlslDomain].c_str());

    // Follows the layer's stage codes, like shaders, and not the order of texts: index 1 is hull
    // here, while texts[1] is the fragment text.
    const bool present[kGlslStageCount] = {!vertex.empty() && !vertexRefused, !texts[kGlslHull].empty(), !texts[kGlslDomain].empty(),
        hasGeometry, !texts[kGlslFragment].empty()};
    bool compiled = true;
    for (int32_t stage = 0; stage < kGlslStageCount; ++stage)
    {
        // No early exit, so one build reports the logs of all the stages that failed.
        if (present[stage] && !CheckShaderCompiled(layer, shaders[stage]))
            compiled = false;
    }
    if (!compiled)
    {
        DeleteShaders(layer, shaders);
        return false;
    }

    GLuint program = CreateProgram(layer, shaders[0], shaders[1], shaders[2], shaders[3], shaders[4]);
    // Attribute locations take effect at the next link, so they must be bound between creating and
    // linking the program.
    BindGLSLAttributeLocations(layer, vertex, program, outAttributeMask);
    LinkProgram(layer, program);
    // Must precede the link check, which deletes the program and overwrites its name when the link
    // failed.
    DetachShaders(layer, program, shaders[0], shaders[1], shaders[2], shaders[3], shaders[4]);
    const bool linked = CheckProgramLinked(layer, program);
    DeleteShaders(layer, shaders);
    outProgram = linked ? program : 0;
    return linked;
}

// GLSL ES fragment shaders have no default float precision, so one is added unless the text
// already states highp or mediump. Texts for other levels are returned unchanged.
core::string PatchGLSLPrecision(const core::string& text, int32_t level, bool highPrecision)
{
    if (!IsGLESLevel(level) || Contains(text, "precision highp float") || Contains(text, "precision mediump float"))
        return text;
    // The statement goes after the prologue because #version must come first and #extension lines
    // must precede other code. "#version 100\nvoid main" becomes "#version 100\nprecision highp
    // float;\nvoid main" with high precision.
    const size_t split = PrologueLength(text);
    core::string patched(text.c_str(), split);
    patched += highPrecision ? "precision highp float" : "precision mediump float";
    patched += ";\n";
    patched.Append(text.c_str() + split, text.size() - split);
    return patched;
}

GLuint CompilePatchedFragmentShader(GLApiLayer& layer, const core::string& text)
{
    const core::string patched = PatchGLSLPrecision(text, layer.GetLevel(), HasHighFragmentPrecision(layer));
    return CompileShader(layer, 4, patched.c_str());
}

// Hands out consecutive locations to the attribute names found in the vertex text and collects
// their channels. A text with in_POSITION0, in_NORMAL0 and in_TEXCOORD0 gets locations 0, 1 and 2
// and the mask 1 + 2 + 16 = 19, so a location is not the channel number. outMask is written only
// on success.
bool BindGLSLAttributeLocations(GLApiLayer& layer, const core::string& vertexText, GLuint program, int32_t& outMask)
{
    const int32_t limit = layer.GetFeatures().vertexAttributeCount;
    int32_t mask = 0;
    int32_t location = 0;
    for (const AttributeName& attribute : kGLSLVertexAttributeNames)
    {
        // A plain text search, so a name that appears only in a comment or an unused declaration
        // also takes a location and sets its channel.
        if (!Contains(vertexText, attribute.name))
            continue;
        if (location == limit)
        {
            LogFormatted(kLogModeError, 0, __LINE__, "Shader uses too many vertex attributes for this platform (max is %i)", int(limit));
            return false;
        }
        layer.gl.glBindAttribLocation(program, GLuint(location), attribute.name);
        mask |= 1 << attribute.channel;
        ++location;
    }
    outMask = mask;
    return true;
}

// Makes the variant's program current along with the layer state that goes with it. Direct
// glUniform calls act on the current program, so this has to come before them.
void GlslGpuProgramGLES::MakeVariantCurrent(const GlslProgramVariant& variant)
{
    GLApiLayer& layer = *GLApiLayer::Current();
    const bool usesPatches = m_StagePresent[kGlslHull] != 0 || m_StagePresent[kGlslDomain] != 0;
    layer.UseProgram(variant.program, usesPatches);
    if (m_StagePresent[kGlslHull])
        layer.SetPatchVertices(m_OutputVertexCount);
    layer.SetClipDistances(m_ClipDistanceMask);
}

// Returns true only when the current variant changed. On failure m_CurrentVariant keeps its value,
// so Use carries on with the variant selected before.
bool GlslGpuProgramGLES::SelectInstancingVariant(int32_t arraySize)
{
    if (m_Variants.empty() || m_Variants[m_CurrentVariant].arraySize == arraySize)
        return false;
    const auto bySize = [](const GlslProgramVariant& variant, int32_t size) { return variant.arraySize < size; };
    // Works because m_Variants is sorted by arraySize. With sizes 1, 50 and 100, a request for 64
    // finds index 2, whose size differs, so a new variant is built and inserted there.
    GlslProgramVariant* found = std::lower_bound(m_Variants.begin(), m_Variants.end(), arraySize, bySize);
    if (found != m_Variants.end() && found->arraySize == arraySize)
    {
        m_CurrentVariant = size_t(found - m_Variants.begin());
        return true;
    }
    // Without a marker in the source the array size cannot be changed, so no other variant can
    // exist.
    if (m_Sources == nullptr)
        return false;

    GLApiLayer& layer = *GLApiLayer::Current();
    core::string texts[kGlslStageCount];
    const core::string define = FormatString("#define VOREL_RUNTIME_INSTANCING_ARRAY_SIZE %d\n", int(arraySize));
    for (int32_t stage = 0; stage < kGlslStageCount; ++stage)
    {
        const core::string& kept = m_Sources->texts[stage];
        const int32_t marker = m_Sources->markerPositions[stage];
        // A stage without the marker does not depend on the array size and is compiled as it was.
        if (marker < 0)
        {
            texts[stage] = kept;
            continue;
        }
        // The #define goes directly before the marker and not at the top, where it would precede a
        // #version line.
        texts[stage] = core::string(kept.c_str(), size_t(marker));
        texts[stage] += define;
        texts[stage].Append(kept.c_str() + marker, kept.size() - size_t(marker));
    }
    GlslProgramVariant variant;
    variant.arraySize = arraySize;
    int32_t attributeMask = -1;
    if (!PatchGLSLSource(layer, variant.program, texts, attributeMask))
    {
        if (variant.program != 0)
            DeleteProgram(layer, variant.program);
        return false;
    }

    const size_t position = size_t(std::lower_bound(m_Variants.begin(), m_Variants.end(), arraySize, bySize) - m_Variants.begin());
    // FillVariantLocations takes the variant at index 0 as the base, so the base variant's size
    // must remain the smallest.
    m_Variants.insert(m_Variants.begin() + position, variant);
    m_CurrentVariant = position;
    // Taken after the insert, which may move the elements and would invalidate an earlier
    // reference.
    GlslProgramVariant& inserted = m_Variants[position];
    MakeVariantCurrent(inserted);
    FillVariantLocations(inserted, *m_Parameters);
    if (!m_Sources->debugName.empty())
        layer.SetObjectLabel(2, inserted.program, m_Sources->debugName.c_str());
    return true;
}

// Gives a new variant the bindings reflection gave the base program. It needs m_Sources and
// expects the variant to be current, because the sampler units are set with glUniform1i.
void GlslGpuProgramGLES::FillVariantLocations(GlslProgramVariant& variant, const GpuProgramParameters& parameters)
{
    GLApiLayer& layer = *GLApiLayer::Current();
    const GLEntryPoints& gl = layer.gl;
    if (layer.GetFeatures().hasUniformBuffers)
    {
        GLint blocks = 0;
        gl.glGetProgramiv(variant.program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
        // Block i gets binding point i, the rule reflection used for the base program, so bound
        // constant buffers serve each variant.
        for (GLint block = 0; block < blocks; ++block)
            CallGL<UniformBlockBindingProc>(gl.glUniformBlockBinding, variant.program, GLuint(block), GLuint(block));
    }
    const GLuint baseProgram = m_Variants[0].program;
    const GLSLUniformIndexMap& map = m_Sources->indexMap;
    const auto locationOf = [&](int32_t uniformIndex) {
        // Uniform indices belong to one program, so the index is turned into a name in the base
        // program and that name is looked up in the variant.
        return uniformIndex < 0 ? -1 : gl.glGetUniformLocation(variant.program, ActiveUniformName(gl, baseProgram, uniformIndex).c_str());
    };
    variant.locations.clear_dealloc();
    // One location per value parameter, in parameter order, because the upload pairs the two
    // arrays by index. A parameter without a map entry gets -1.
    for (size_t value = 0; value < parameters.values.size(); ++value)
        variant.locations.push_back(value < map.values.size() ? locationOf(map.values[value]) : -1);
    for (int32_t slot = 0; slot < kBuiltinSlotCount; ++slot)
        variant.builtinLocations[slot] = locationOf(map.builtins[slot]);
    for (size_t unit = 0; unit < map.textures.size(); ++unit)
        gl.glUniform1i(locationOf(map.textures[unit]), GLint(unit));
}

void GlslGpuProgramGLES::Use(uint32_t stamp, const GpuProgramParameters& parameters, int32_t instancingArraySize)
{
    if (m_Variants.empty())
        return;
    SelectInstancingVariant(instancingArraySize);
    GlslProgramVariant& variant = m_Variants[m_CurrentVariant];
    MakeVariantCurrent(variant);
    // The cache is shared, but each GL program stores its own uniforms, so every variant tracks
    // its own last upload. With uploadStamp 7, a value last changed at 5 is skipped and one
    // changed at 9 is sent. A change at 7 is sent too, so a write made after an upload under the
    // same stamp is not lost.
    UploadGLSLUniforms(*GLApiLayer::Current(), m_UniformCache, variant.uploadStamp, parameters.values, variant.locations);
    variant.uploadStamp = stamp;
}

// Reads a prepared blob in a fixed order: default-block values, one section per constant buffer,
// textures, buffers, samplers. Sections carry no offsets, so each must be read past even when its
// target is absent. Default-block values only reach the cache here; Use uploads them.
void GlslGpuProgramGLES::ApplyParameters(uint32_t stamp, const uint8_t* values, const GpuProgramParameters& parameters, bool bindBuffers,
    const GlslParameterTargets& targets)
{
    if (values == nullptr)
        return;
    const uint8_t* position = SetValueParamsFromBuffer(m_UniformCache, stamp, values, parameters.values);
    // The sections follow the order of parameters.constantBuffers, so the blob must have been made
    // for the same parameter layout.
    for (size_t at = 0; position != nullptr && at < parameters.constantBuffers.size(); ++at)
    {
        const ConstantBuffer& buffer = parameters.constantBuffers[at];
        const int32_t index = targets.constantBuffers != nullptr ? targets.constantBuffers->IndexOf(buffer.GetKey()) : -1;
        if (bindBuffers && index >= 0)
            targets.constantBuffers->SetBinding(index, buffer.bindIndex);
        position = SetConstantBufferParamsFromBuffer(targets.constantBuffers, index, position, buffer.values);
    }
    if (position == nullptr)
        return;

    uint32_t textureCount = 0;
    // Copied with memcpy because the position in a byte blob need not be aligned for a 32-bit
    // read.
    std::memcpy(&textureCount, position, sizeof(textureCount));
    if (targets.device != nullptr)
        position = GpuProgramParameters::BindTextures(position, *targets.device, 0);
    else
        position += sizeof(textureCount) + textureCount * sizeof(GfxTextureParam);

    for (;;)
    {
        uint32_t pair[2] = {};
        std::memcpy(&pair[0], position, sizeof(uint32_t));
        position += sizeof(uint32_t);
        // The end marker is a single word with no partner, so it is tested before the second word
        // is read.
        if (pair[0] == kBufferSectionEnd)
            break;
        std::memcpy(&pair[1], position, sizeof(uint32_t));
        position += sizeof(uint32_t);
        // The pair is an index into parameters.buffers and the buffer to bind. The words 0, 17, 2,
        // 0, 0xFFFFFFFF bind 17 to entry 0, skip entry 2 because its buffer is 0, and end.
        if (pair[1] != 0 && targets.bindBuffer != nullptr && pair[0] < parameters.buffers.size())
            targets.bindBuffer(targets.bindBufferContext, parameters.buffers[pair[0]], pair[1]);
    }
    if (targets.device != nullptr)
        GpuProgramParameters::BindSamplers(position, *targets.device, 0);
}

void GlslGpuProgramGLES::SetDebugName(const char* name)
{
    if (name == nullptr)
        return;
    // Kept so that variants built later get the same label; the loop below reaches only those that
    // already exist.
    if (m_Sources != nullptr)
        m_Sources->debugName = name;
    GLApiLayer* layer = GLApiLayer::Current();
    if (layer == nullptr)
        return;
    for (const GlslProgramVariant& variant : m_Variants)
        layer->SetObjectLabel(2, variant.program, name);
}

// Also runs from the constructor after a failed build. Without a current layer no GL call is made
// and only the records are dropped.
void GlslGpuProgramGLES::DeleteVariants()
{
    GLApiLayer* layer = GLApiLayer::Current();
    for (GlslProgramVariant& variant : m_Variants)
    {
        if (layer != nullptr && variant.program != 0)
            DeleteProgram(*layer, variant.program);
    }
    m_Variants.clear_dealloc();
    m_CurrentVariant = 0;
}
