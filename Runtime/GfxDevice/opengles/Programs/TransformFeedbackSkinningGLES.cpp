/*
 * Skins vertices on the GPU by drawing them as points and capturing the vertex program's outputs
 * with transform feedback. CreateTFSkinPose first writes the bone rows into the pose's TFMethod;
 * SkinOnGPUTransformFeedback then finds or builds a matching program and queues a job, and RunJobs
 * draws the whole queue. The program cache, the job queue and the fragment shader are globals
 * shared by all poses. Jobs hold bare pointers to their method and output buffer, so
 * DestroyTFSkinPose or DropTFSkinJobsWriting has to remove them before either object goes away.
 */
#include "Runtime/GfxDevice/opengles/Programs/TransformFeedbackSkinningGLES.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/Api/GLApiLayer.h"
#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Api/GLProcTypes.h"
#include "Runtime/GfxDevice/opengles/Buffers/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/Buffers/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/Buffers/DataBufferPoolGLES.h"
#include "Runtime/GfxDevice/opengles/Programs/GLShaderOperations.h"
#include "Runtime/Graphics/Mesh/Vertices/VertexChannelsInfo.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
enum { kFloatsPerBone = 12, kMaxJobStreams = 4, kBoneTextureCount = 3, kGraphicsFormatRGBA32F = 52 };
const uint32_t kBoneIndicesChannelBit = 1u << 5;
const uint32_t kBoneWeightsChannelBit = 1u << 6;

// Rounds up to a multiple of 8: 3 gives 8, 40 stays 40, 44 gives 48. The count is compiled into
// the vertex program as an array size, so nearby bone counts can share one program.
int32_t RoundedBoneCount(int32_t boneCount)
{
    return (boneCount + 7) & ~7;
}

// A GL limit as the capabilities record it, or as the context reports it when detection left it 0.
int32_t Limit(GLApiLayer& layer, int32_t detected, GLenum parameter)
{
    return detected != 0 ? detected : layer.GetInteger(parameter);
}

int32_t MaxVertexUniformComponents(GLApiLayer& layer)
{
    return Limit(layer, GetGraphicsCaps().gles.maxVertexUniformComponents, GL_MAX_VERTEX_UNIFORM_COMPONENTS);
}

// Without uniform buffers the limit is not queried, because such a context does not know the enum;
// the 0 returned then holds no bones.
int32_t MaxUniformBlockSize(GLApiLayer& layer)
{
    return layer.GetFeatures().hasUniformBuffers ? Limit(layer, GetGraphicsCaps().gles.maxUniformBlockSize, GL_MAX_UNIFORM_BLOCK_SIZE) : 0;
}

// A vector is four components, and the comparison is strict: 4096 components make 1024 vectors,
// (1024 - 10) / 3 = 338, so 336 bones are the largest rounded count that fits.
bool UniformArrayHolds(int32_t roundedBoneCount, int32_t maxVertexUniformComponents)
{
    // Ten vectors stay free for the program's own uniforms; three vectors per bone.
    return roundedBoneCount < (maxVertexUniformComponents / 4 - 10) / 3;
}

// Each bone takes three vec4 rows of 16 bytes, 48 in all; a 65536-byte block has room for 1365
// bones, so a rounded count of 1360 still fits.
bool UniformBlockHolds(int32_t roundedBoneCount, bool hasUniformBuffers, int32_t maxUniformBlockSize)
{
    return hasUniformBuffers && maxUniformBlockSize / 48 >= roundedBoneCount;
}

// Keeps the pose in CPU memory and uploads it only in Bind, since glUniform4fv writes into the
// program in use. The skinning program must therefore be current before Bind is called.
class UniformTFMethod : public TFMethod
{
public:
    explicit UniformTFMethod(GLApiLayer& layer) : TFMethod(kTFMethodUniform), m_MaxComponents(MaxVertexUniformComponents(layer)) {}

    float* Map(int32_t floatCount) override
    {
        m_Floats.resize_initialized(size_t(floatCount), 0.0f);
        return m_Floats.data();
    }
    void Commit() override {}
    void Bind(GLApiLayer& layer, int32_t location) override
    {
        // The count is in vec4s: 8 bones give 96 floats and 24 vectors, the same max_bone_count*3
        // that the program declares.
        layer.gl.glUniform4fv(location, GLsizei(m_Floats.size() / 4), m_Floats.data());
    }
    void AfterDraw(GLApiLayer&) override {}
    bool CanHold(int32_t roundedBoneCount) const override { return UniformArrayHolds(roundedBoneCount, m_MaxComponents); }

private:
    dynamic_array<float> m_Floats{kMemGfxDevice};
    int32_t m_MaxComponents;
};

// Takes a fresh pool buffer for every pose, so that no pose is written into a buffer the GPU may
// still read.
class UniformBufferTFMethod : public TFMethod
{
public:
    explicit UniformBufferTFMethod(GLApiLayer& layer)
        : TFMethod(kTFMethodUniformBuffer), m_HasUniformBuffers(layer.GetFeatures().hasUniformBuffers), m_MaxBlockSize(MaxUniformBlockSize(layer))
    {
    }
    ~UniformBufferTFMethod() override { ReleaseBuffer(); }

    // Gives up the previous pose's buffer before acquiring another, so a pointer from an earlier
    // Map must no longer be used. The mapping discards old contents, which means the caller has to
    // write every bone it wants read.
    float* Map(int32_t floatCount) override
    {
        ReleaseBuffer();
        const uint64_t size = uint64_t(floatCount) * sizeof(float);
        m_Buffer = DataBufferPoolGLES::Get().Acquire(size, kBufferUsageGLESConstant, false);
        return static_cast<float*>(m_Buffer->Map(0, size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
    }
    void Commit() override
    {
        if (m_Buffer == nullptr)
            return;
        m_Buffer->Unmap();
        m_Buffer->MarkWritten();
    }
    // The location is ignored because BuildSkinningProgram has already tied the block to binding
    // point 0, the slot used here.
    void Bind(GLApiLayer& layer, int32_t) override
    {
        if (m_Buffer != nullptr)
            layer.BindBufferBase(0, 0, m_Buffer->GetBuffer());
    }
    void AfterDraw(GLApiLayer&) override
    {
        if (m_Buffer != nullptr)
            m_Buffer->MarkUsed();
    }
    bool CanHold(int32_t roundedBoneCount) const override { return UniformBlockHolds(roundedBoneCount, m_HasUniformBuffers, m_MaxBlockSize); }

private:
    // Clearing the pointer lets Map and the destructor both call this without releasing a buffer
    // twice, and makes Commit, Bind and AfterDraw do nothing until the next Map.
    void ReleaseBuffer()
    {
        if (m_Buffer != nullptr)
            m_Buffer->Release();
        m_Buffer = nullptr;
    }

    DataBufferGLES* m_Buffer = nullptr;
    bool m_HasUniformBuffers;
    int32_t m_MaxBlockSize;
};

// Three textures used in turn, so that uploading the next pose does not wait for the draw that
// reads the previous one.
class TextureTFMethod : public TFMethod
{
public:
    explicit TextureTFMethod(GLApiLayer& layer) : TFMethod(kTFMethodTexture), m_Layer(layer)
    {
        for (GLuint& texture : m_Textures)
            texture = layer.GenTexture();
    }
    ~TextureTFMethod() override
    {
        for (GLuint& texture : m_Textures)
            m_Layer.DeleteTexture(texture);
    }

    // The CPU copy only grows, so its size may exceed the current pose; m_BoneCount records how
    // much of it Commit uploads.
    float* Map(int32_t floatCount) override
    {
        m_BoneCount = floatCount / kFloatsPerBone;
        if (m_Floats.size() < size_t(floatCount))
            m_Floats.resize_initialized(size_t(floatCount), 0.0f);
        return m_Floats.data();
    }
    void Commit() override
    {
        GLuint& texture = m_Textures[m_Current];
        if (m_Rows[m_Current] < m_BoneCount)
        {
            m_Layer.DeleteTexture(texture);
            texture = m_Layer.CreateTexture(GL_TEXTURE_2D, kGraphicsFormatRGBA32F, 1, 1, 3, m_BoneCount, 1);
            // Float texels are not filterable: the program samples texel centres.
            m_Layer.BindTextureToUnit(0, texture, GL_TEXTURE_2D);
            CallGL<TexParameteriProc>(m_Layer.gl.glTexParameteri, GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_MIN_FILTER), GLint(GL_NEAREST));
            CallGL<TexParameteriProc>(m_Layer.gl.glTexParameteri, GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_MAG_FILTER), GLint(GL_NEAREST));
            m_Rows[m_Current] = m_BoneCount;
        }
        // One row per bone and one RGBA texel per matrix row: 8 bones upload 3 x 8 texels, 8 * 12
        // * 4 = 384 bytes.
        m_Layer.UploadTextureSubImage(texture, GL_TEXTURE_2D, kGraphicsFormatRGBA32F, 0, 0, 0, 0, 3, m_BoneCount, 1,
            uint64_t(m_BoneCount) * kFloatsPerBone * sizeof(float), m_Floats.data());
    }
    void Bind(GLApiLayer& layer, int32_t) override { layer.BindTextureToUnit(0, m_Textures[m_Current], GL_TEXTURE_2D); }
    // The slot moves on only here, after the draw, so that Commit and Bind of one pose address the
    // same texture. Calls therefore have to run in the order Map, Commit, Bind, AfterDraw.
    void AfterDraw(GLApiLayer& layer) override
    {
        layer.BindTextureToUnit(0, 0, GL_TEXTURE_2D);
        m_Current = (m_Current + 1) % kBoneTextureCount;
    }
    // Bones are stacked along the texture's height, so the size limit is compared with the bone
    // count directly.
    bool CanHold(int32_t roundedBoneCount) const override { return GetGraphicsCaps().maxTextureSize >= roundedBoneCount; }

private:
    // The destructor deletes the textures through this reference, so the layer must outlive the
    // method.
    GLApiLayer& m_Layer;
    dynamic_array<float> m_Floats{kMemGfxDevice};
    GLuint m_Textures[kBoneTextureCount] = {};
    // Height in bones of the storage in each slot; 0 until a pose has been committed to it.
    int32_t m_Rows[kBoneTextureCount] = {};
    int32_t m_Current = 0;
    int32_t m_BoneCount = 0;
};

struct TFSkinProgram
{
    GLuint program;
    GLuint vertexShader;
    GLint bones;   // uniform location, block index or sampler location
};

// Everything one draw needs, kept until the queue runs. Streams and layout are copies, while
// output and method are not owned. The bone matrices are not copied either: the draw uses whatever
// pose the method holds when the queue runs.
struct TFSkinJob
{
    GLVertexStream streams[kMaxJobStreams];
    int32_t streamCount;
    TFSkinProgram program;
    BufferGLES* output;
    TFMethod* method;
    int32_t vertexCount;
    int32_t bonesPerVertex;
    VertexChannelsInfo layout;
    uint32_t flags;
};

typedef std::map<uint64_t, TFSkinProgram, std::less<uint64_t>, stl_allocator<std::pair<const uint64_t, TFSkinProgram>, kMemGfxDevice> > ProgramCache;
// Keyed by GL program name, so iteration visits all jobs of one program together and switches
// programs less. Jobs of the same program keep their queueing order; jobs of different programs do
// not, so no job may depend on another's output.
typedef std::multimap<GLuint, TFSkinJob, std::less<GLuint>, stl_allocator<std::pair<const GLuint, TFSkinJob>, kMemGfxDevice> > JobQueue;

// Both maps are created on first use. Code that only removes entries tests these pointers
// directly, so that it does not create an empty map.
ProgramCache* gPrograms = nullptr;
JobQueue* gJobs = nullptr;
GLuint gFragmentShader = 0;

ProgramCache& Programs()
{
    if (gPrograms == nullptr)
        gPrograms = new ProgramCache();
    return *gPrograms;
}

JobQueue& Jobs()
{
    if (gJobs == nullptr)
        gJobs = new JobQueue();
    return *gJobs;
}

uint64_t ProgramKey(uint32_t flags, int32_t bonesPerVertex, int32_t kind, int32_t roundedBoneCount)
{
    return uint64_t(flags) + uint64_t(uint32_t(bonesPerVertex) << 16) + uint64_t(uint32_t(kind) << 19) + uint64_t(uint32_t(roundedBoneCount) << 25);
}

// Compiles the fragment shader once and shares it among all skinning programs. It never shades
// anything, because the draws run with rasterisation off, but an ES program does not link without
// a fragment stage.
bool EnsureFragmentShader(GLApiLayer& layer)
{
    if (gFragmentShader != 0)
        return true;
    const bool es = IsGLESLevel(layer.GetLevel());
    core::string text("#version ");
    text += es ? "300 es" : "150";
    text += "\n\n";
    // ES fragment shaders have no default precision for float, so the vec4 output would not
    // compile without this line.
    if (es)
        text += "precision lowp float;\n";
    text += "out vec4 outcol;\n";
    text += "void main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";
    gFragmentShader = CompileShader(layer, 4, text.c_str());
    if (!CheckShaderCompiled(layer, gFragmentShader))
    {
        // Back to 0, so that the next program build tries again instead of linking with a shader
        // that failed.
        gFragmentShader = 0;
        PrintToConsole("ERROR: Unable to compile Transform Feedback fragment shader!\n");
        return false;
    }
    return true;
}

// Leaves the parenthesis open; each caller appends text that starts by closing it.
core::string Location(int32_t location)
{
    return FormatString("layout(location=%d", int(location));
}

// The skinning vertex program. Inputs take locations in channel order (position, normal, tangent,
// bone indices, bone weights), as the attribute binding hands them out.
core::string SkinningVertexProgram(bool es, uint32_t flags, int32_t bonesPerVertex, int32_t kind, int32_t roundedBoneCount)
{
    const bool normals = (flags & kTFSkinNormals) != 0;
    const bool tangents = (flags & kTFSkinTangents) != 0;
    const char* const highp = es ? " highp " : " ";
    core::string text("#version ");
    text += es ? "300 es\n" : "150\n";
    text += "\n";
    // GLSL 1.50 accepts layout(location) on inputs only with this extension, while ES 3.00 has it
    // built in. The directive must come before the first declaration.
    if (!es)
        text += "#extension GL_ARB_explicit_attrib_location : enable\n";
    text += FormatString("const int max_bone_count = %d;\nconst", int(roundedBoneCount));
    text += highp;
    text += "float max_bone_count_inv = 1.0 / float(max_bone_count); \nconst";
    text += highp;
    text += "float half_texel = 0.5 * max_bone_count_inv; \n";
    int32_t location = 0;
    // Locations are handed out without gaps. With normals, tangents and two bones, indices land at
    // 3 and weights at 4; with positions alone they land at 1 and 2. The attribute mask in RunJobs
    // must select the same inputs, or the attributes shift.
    text += Location(location++);
    text += ") in vec3 in_vertex;\n";
    if (normals)
    {
        text += Location(location++);
        text += ") in vec3 in_normal;\n";
    }
    if (tangents)
    {
        text += Location(location++);
        text += ") in vec4 in_tangent;\n";
    }
    if (bonesPerVertex == 1)
    {
        text += Location(location++);
        text += ") in ";
        text += es ? "highp float" : "float";
        text += " in_boneIndices;\n";
    }
    else
    {
        const char* const vector = bonesPerVertex == 2 ? "vec2" : "vec4";
        text += Location(location++);
        text += FormatString(") in %s in_boneIndices;\n", vector);
        text += Location(location++);
        text += FormatString(") in %s in_boneWeights;\n", vector);
    }
    text += "out vec3 out_pos;\n";
    if (normals)
        text += "out vec3 out_normal;\n";
    if (tangents)
        text += "out vec4 out_tangent;\n";
    text += "\n";

    if (kind == kTFMethodUniformBuffer)
        text += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n";
    else if (kind == kTFMethodTexture)
        text += "uniform sampler2D bones;\n";
    else
        text += "uniform vec4 bones[max_bone_count*3];\n";
    // The mat4 constructor takes columns but is given the bone's rows, so the result is the
    // transposed matrix. That is why main multiplies with the vector on the left. The constant
    // last vector supplies the row 0 0 0 1 that the pose does not store.
    text += "#define GET_MATRIX(idx) ";
    if (kind == kTFMethodUniformBuffer)
        text += "mat4( Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], Matrices.bones[int(idx)*3 + 2]";
    else if (kind == kTFMethodTexture)
    {
        text += "mat4(";
        // Samples texel centres. Across, 0.166, 0.5 and 0.833 hit the middle of three texels.
        // Down, bone 2 in an 8-row texture gives 2 / 8 + 0.5 / 8 = 0.3125, which is 2.5 rows, the
        // centre of row 2.
        text += "textureLod(bones, vec2(0.166, (float(idx) * max_bone_count_inv) + half_texel), 0.0), ";
        text += "textureLod(bones, vec2(0.5, (float(idx) * max_bone_count_inv) + half_texel), 0.0), ";
        text += "textureLod(bones, vec2(0.833, (float(idx) * max_bone_count_inv) + half_texel), 0.0) ";
    }
    else
        text += "mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]";
    text += ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n";

    if (bonesPerVertex == 2)
    {
        // Two weights are rescaled to sum to 1: 0.5 and 0.3 become 0.625 and 0.375. Their sum must
        // not be zero. The second matrix is fetched only when its weight counts.
        text += " vec2 normWeights = in_boneWeights / (in_boneWeights.x + in_boneWeights.y);\n";
        text += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * normWeights.x;\n";
        text += "\tif(normWeights.y > 0.0)\n";
        text += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * normWeights.y;\n";
    }
    else if (bonesPerVertex == 4)
    {
        // Four weights are used as they come, with no rescaling, so the vertex data must already
        // sum to 1 or the position is scaled along with them.
        text += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights.x;\n";
        for (const char* component : {"y", "z", "w"})
            text += FormatString("\tif(in_boneWeights.%s > 0.0)\n\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.%s) * in_boneWeights.%s;\n",
                component, component, component);
    }
    else
        text += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";

    // A w of 1 lets the translation in each row take part; normals and tangents below use 0 to
    // leave it out. They are not renormalised, so a bone that scales z by 1.5 turns the normal (0,
    // 0, 1) into (0, 0, 1.5). The tangent's own w passes through unchanged.
    text += "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n";
    if (normals)
        text += "\tout_normal = ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix).xyz;\n";
    if (tangents)
        text += "\tout_tangent = vec4( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix).xyz, in_tangent.w);\n";
    text += "}\n";
    return text;
}

bool BuildSkinningProgram(GLApiLayer& layer, uint32_t flags, int32_t bonesPerVertex, int32_t kind, int32_t roundedBoneCount, TFSkinProgram& out)
{
    if (!EnsureFragmentShader(layer))
        return false;
    const GLEntryPoints& gl = layer.gl;
    const core::string vertexText = SkinningVertexProgram(IsGLESLevel(layer.GetLevel()), flags, bonesPerVertex, kind, roundedBoneCount);
    GLuint vertexShader = CompileShader(layer, 0, vertexText.c_str());
    if (!CheckShaderCompiled(layer, vertexShader))
    {
        PrintToConsole("ERROR: Unable to compile Transform Feedback vertex shader!\n");
        return false;
    }

    GLuint program = CreateProgram(layer, vertexShader, 0, 0, 0, gFragmentShader);
    const GLchar* outputs[3];
    GLsizei outputCount = 0;
    if (flags & kTFSkinPositions)
        outputs[outputCount++] = "out_pos";
    if (flags & kTFSkinNormals)
        outputs[outputCount++] = "out_normal";
    if (flags & kTFSkinTangents)
        outputs[outputCount++] = "out_tangent";
    // Varyings take effect only at the next link, so this has to precede LinkProgram. Capture
    // packs the chosen outputs per vertex in array order: all three take 3 + 3 + 4 floats, or 40
    // bytes, and positions alone take 12.
    CallGL<TransformFeedbackVaryingsProc>(gl.glTransformFeedbackVaryings, program, outputCount, outputs, GLenum(GL_INTERLEAVED_ATTRIBS));
    LinkProgram(layer, program);
    if (!CheckProgramLinked(layer, program))
    {
        PrintToConsole("ERROR: Unable to link Transform Feedback shader!\n");
        DeleteShader(layer, vertexShader);
        return false;
    }

    GLint bones = -1;
    if (kind == kTFMethodUniformBuffer)
    {
        typedef GLuint (*GetUniformBlockIndexProc)(GLuint, const GLchar*);
        const GetUniformBlockIndexProc blockIndex = reinterpret_cast<GetUniformBlockIndexProc>(gl.glGetUniformBlockIndex);
        // GL reports an unknown block as an index with all bits set, which the cast turns into -1,
        // the same value as for a missing entry point. Either way the binding step is skipped.
        bones = blockIndex != nullptr ? GLint(blockIndex(program, "MtxBlock")) : -1;
        if (bones >= 0)
            CallGL<UniformBlockBindingProc>(gl.glUniformBlockBinding, program, GLuint(bones), GLuint(0));
    }
    else
    {
        bones = gl.glGetUniformLocation(program, "bones");
        if (kind == kTFMethodTexture)
        {
            // glUniform1i acts on the program in use. The program remembers the value, so setting
            // unit 0 once here serves every later draw; TextureTFMethod binds its texture to the
            // same unit.
            layer.UseProgram(program, false);
            gl.glUniform1i(bones, 0);
        }
    }
    // The vertex shader is kept beside the program because ReleaseTFSkinPrograms deletes both.
    out = {program, vertexShader, bones};
    return true;
}

// The job's output storage: the current one while it is large enough and the GPU is done with it.
DataBufferGLES& EnsureOutputBuffer(BufferGLES& output)
{
    DataBufferGLES* storage = output.EnsureDataBuffer(output.Primary(), output.desc.size, output.GetUsage());
    storage->EnsureStorage(output.desc.size);
    return *storage;
}

// Draws every queued job, then empties the queue and takes the buffers off the binding points used
// here.
void RunJobs(GLApiLayer& layer)
{
    layer.Enable(kGLRasterizerDiscard);
    JobQueue& jobs = Jobs();
    for (auto& entry : jobs)
    {
        TFSkinJob& job = entry.second;
        // The output's storage is settled when the job runs, not when it is queued, and before the
        // binding, because this call may replace the GL buffer.
        DataBufferGLES& output = EnsureOutputBuffer(*job.output);
        layer.BindBufferBase(1, 0, output.GetBuffer());
        layer.UseProgram(job.program.program, false);
        // Must follow UseProgram, since the uniform-array method writes into the current program.
        job.method->Bind(layer, job.program.bones);
        // The normal and tangent flags, 0x2 and 0x4, equal the bits of channels 1 and 2, so they
        // go into the mask unchanged. All flags with two bones per vertex give 0x1 | 0x6 | 0x20 |
        // 0x40 = 0x67, five attributes.
        uint32_t mask = 0x1u | kBoneIndicesChannelBit | (job.flags & (kTFSkinNormals | kTFSkinTangents));
        if (job.bonesPerVertex >= 2)
            mask |= kBoneWeightsChannelBit;
        BindVertexAttributes(layer, mask, job.layout.channels, job.streams, job.streamCount, 0, GLVertexStream{0, 0});
        // Points make GL capture each vertex exactly once and in input order; a strip or triangle
        // list would write shared vertices repeatedly.
        layer.DrawTransformFeedback(kPrimitivePoints, job.vertexCount);
        job.method->AfterDraw(layer);
        output.MarkWritten();
    }
    jobs.clear();
    layer.Disable(kGLRasterizerDiscard);
    // A context without uniform-buffer bindings has no such slot to clear.
    if (layer.GetFeatures().uniformBufferBindings > 0)
        layer.BindBufferBase(0, 0, 0);
    layer.BindBufferBase(1, 0, 0);
}
}

// Tries the uniform array first, then the block, and falls back to the texture without checking
// its size. With 1024 components and 16384-byte blocks, rounded counts up to 80 take the array, 88
// to 336 the block, and 344 upwards the texture.
int32_t ChooseTFMethodKind(int32_t roundedBoneCount, int32_t maxVertexUniformComponents, bool hasUniformBuffers, int32_t maxUniformBlockSize)
{
    if (UniformArrayHolds(roundedBoneCount, maxVertexUniformComponents))
        return kTFMethodUniform;
    if (UniformBlockHolds(roundedBoneCount, hasUniformBuffers, maxUniformBlockSize))
        return kTFMethodUniformBuffer;
    return kTFMethodTexture;
}

TFMethod* CreateTFMethod(GLApiLayer& layer, int32_t kind)
{
    if (kind == kTFMethodUniform)
        return new UniformTFMethod(layer);
    if (kind == kTFMethodUniformBuffer)
        return new UniformBufferTFMethod(layer);
    return new TextureTFMethod(layer);
}

void CreateTFSkinPose(GLApiLayer& layer, TransformFeedbackSkinPoseBuffer& pose, const Matrix4x4f* bones, int32_t boneCount)
{
    const int32_t rounded = RoundedBoneCount(boneCount);
    if (rounded != pose.roundedBoneCount && pose.method != nullptr && !pose.method->CanHold(rounded))
    {
        delete pose.method;
        pose.method = nullptr;
    }
    pose.roundedBoneCount = rounded;
    if (pose.method == nullptr)
    {
        const int32_t kind = ChooseTFMethodKind(rounded, MaxVertexUniformComponents(layer), layer.GetFeatures().hasUniformBuffers, MaxUniformBlockSize(layer));
        pose.method = CreateTFMethod(layer, kind);
    }

    float* rows = pose.method->Map(rounded * kFloatsPerBone);
    if (rows == nullptr)
        return;
    // Only the real bones are written. The padding rows up to the rounded count get no values
    // here, so bone indices in the vertex data must stay below boneCount.
    for (int32_t bone = 0; bone < std::min(rounded, boneCount); ++bone)
    {
        const float* matrix = bones[bone].m_Data;
        float* out = rows + bone * kFloatsPerBone;
        for (int32_t row = 0; row < 3; ++row)
        {
            // m_Data is stored column by column, so a row is gathered with a step of 4. For a
            // translation of 2 along x, that 2 sits in matrix[12] and ends up in out[3], the w of
            // the first row.
            out[row * 4 + 0] = matrix[row];
            out[row * 4 + 1] = matrix[4 + row];
            out[row * 4 + 2] = matrix[8 + row];
            out[row * 4 + 3] = matrix[12 + row];
        }
    }
    pose.method->Commit();
}

void DestroyTFSkinPose(TransformFeedbackSkinPoseBuffer& pose)
{
    // Queued jobs point at the method, so they are erased before it is deleted. A repeated call
    // finds a null method, which no queued job holds, and changes nothing; the destructor relies
    // on this after an explicit call.
    if (gJobs != nullptr)
    {
        for (auto job = gJobs->begin(); job != gJobs->end();)
            job = job->second.method == pose.method ? gJobs->erase(job) : std::next(job);
    }
    delete pose.method;
    pose.method = nullptr;
    pose.roundedBoneCount = 0;
}

TransformFeedbackSkinPoseBuffer::~TransformFeedbackSkinPoseBuffer()
{
    DestroyTFSkinPose(*this);
}

void DropTFSkinJobsWriting(const BufferGLES& output)
{
    if (gJobs == nullptr)
        return;
    for (auto job = gJobs->begin(); job != gJobs->end();)
        job = job->second.output == &output ? gJobs->erase(job) : std::next(job);
}

void SkinOnGPUTransformFeedback(GLApiLayer& layer, const GLVertexStream* streams, int32_t streamCount, TransformFeedbackSkinPoseBuffer& pose, BufferGLES& output,
    int32_t vertexCount, int32_t bonesPerVertex, const ChannelInfo* skinLayout, uint32_t flags, bool runNow)
{
    const bool supportedBones = bonesPerVertex == 1 || bonesPerVertex == 2 || bonesPerVertex == 4;
    if (!supportedBones)
        LogFormatted(kLogModeError, 0, __LINE__, "GPU skinning: %d bones per vertex are not supported", int(bonesPerVertex));
    // A request that fails this test queues nothing, yet runNow below still runs the jobs queued
    // earlier.
    if (supportedBones && pose.method != nullptr && streamCount >= 0 && streamCount <= kMaxJobStreams)
    {
        const uint64_t key = ProgramKey(flags, bonesPerVertex, pose.method->GetKind(), pose.roundedBoneCount);
        ProgramCache& programs = Programs();
        auto found = programs.find(key);
        TFSkinProgram program = {};
        // Only successful builds enter the cache, so a failed combination is built again on the
        // next request.
        const bool built = found != programs.end() || BuildSkinningProgram(layer, flags, bonesPerVertex, pose.method->GetKind(), pose.roundedBoneCount, program);
        if (found != programs.end())
            program = found->second;
        else if (built)
            programs[key] = program;

        if (built)
        {
            TFSkinJob job = {};
            std::copy(streams, streams + streamCount, job.streams);
            job.streamCount = streamCount;
            job.program = program;
            job.output = &output;
            job.method = pose.method;
            job.vertexCount = vertexCount;
            job.bonesPerVertex = bonesPerVertex;
            // Copies the complete channel array, so skinLayout must point to all channels of a
            // layout, not just the ones in use.
            std::memcpy(job.layout.channels, skinLayout, sizeof(job.layout.channels));
            job.flags = flags;
            Jobs().insert({program.program, job});
        }
    }
    if (runNow && gJobs != nullptr && !gJobs->empty())
        RunJobs(layer);
}

void ReleaseTFSkinPrograms(GLApiLayer& layer)
{
    if (gFragmentShader != 0)
        DeleteShader(layer, gFragmentShader);
    gFragmentShader = 0;
    if (gPrograms != nullptr)
    {
        for (auto& entry : *gPrograms)
        {
            DeleteProgram(layer, entry.second.program);
            DeleteShader(layer, entry.second.vertexShader);
        }
        gPrograms->clear();
    }
    // Waiting jobs are dropped without being run, since they hold names of the programs just
    // deleted. The empty maps stay allocated for later use.
    if (gJobs != nullptr)
        gJobs->clear();
}
