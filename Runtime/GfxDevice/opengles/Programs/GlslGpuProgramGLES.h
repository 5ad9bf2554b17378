#pragma once

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/Programs/GpuProgram.h"
#include "Runtime/GfxDevice/opengles/Api/GLEntryPoints.h"
#include "Runtime/GfxDevice/opengles/Programs/GLSLUniforms.h"

class ConstantBuffersGLES;
class GfxDevice;
class GLApiLayer;

enum { kGlslProgramType = 6, kGlslStageCount = 5 };

// Stage order of the combined program text: vertex, fragment, geometry, hull, domain.
enum GlslStage { kGlslVertex, kGlslFragment, kGlslGeometry, kGlslHull, kGlslDomain };

// One compiled form of a program: the base variant (array size 0) or one per run-time instancing
// array size.
struct GlslProgramVariant
{
    GlslProgramVariant();

    int32_t arraySize = 0;
    GLuint program = 0;
    uint32_t uploadStamp = 0;                        // of the last uniform upload
    dynamic_array<int32_t> locations{kMemGfxDevice};  // one per value parameter, same order
    int32_t builtinLocations[kBuiltinSlotCount];      // -1 when the program lacks the matrix
};

// Where parameter values go besides the program's own uniforms: the device's constant-buffer
// shadows (null drops block values), its texture and sampler binding (null skips them), and its
// random-write buffer binding (binding point, buffer handle; null skips buffers).
struct GlslParameterTargets
{
    ConstantBuffersGLES* constantBuffers = nullptr;
    GfxDevice* device = nullptr;
    // Binds the buffer of the handle for a buffer parameter.
    void (*bindBuffer)(void* context, const BufferParameter& parameter, uint32_t handle) = nullptr;
    void* bindBufferContext = nullptr;
};

// A GLSL program of the OpenGL ES device. Its parameters live in the creation record, which the
// program asks for them; they are reflected from the linked program's uniforms. Failing to
// compile, link or fit the texture units leaves the program unsupported, and the device skips it.
class GlslGpuProgramGLES : public GpuProgram
{
public:
    GlslGpuProgramGLES(const dynamic_array<uint8_t>& source, GpuProgramCreationParams& params);
    ~GlslGpuProgramGLES() override;

    GpuProgramParameters* GetParameters() const { return m_Parameters; }

    // Makes the variant for the instancing array size current and uploads the uniform values
    // that changed since that variant's last upload; stamp becomes its upload stamp.
    void Use(uint32_t stamp, const GpuProgramParameters& parameters, int32_t instancingArraySize);
    // Takes a prepared-values blob: default-block values into the uniform cache (stamped when
    // they change), block values into the device's constant buffers, then textures, buffers and
    // samplers to the device. bindBuffers gives each constant buffer its block's binding point.
    void ApplyParameters(uint32_t stamp, const uint8_t* values, const GpuProgramParameters& parameters, bool bindBuffers,
        const GlslParameterTargets& targets);
    // Whether a variant other than the current one became current.
    bool SelectInstancingVariant(int32_t arraySize);
    void SetDebugName(const char* name);
    void DeleteVariants();

    const GlslProgramVariant* GetCurrentVariant() const { return m_Variants.empty() ? nullptr : &m_Variants[m_CurrentVariant]; }
    size_t GetVariantCount() const { return m_Variants.size(); }
    bool HasStage(GlslStage stage) const { return m_StagePresent[stage] != 0; }
    int32_t GetGeometryInputTopology() const { return m_GeometryInputTopology; }
    int32_t GetOutputVertexCount() const { return m_OutputVertexCount; }
    uint32_t GetClipDistanceMask() const { return m_ClipDistanceMask; }
    const GLSLUniformCache& GetUniformCache() const { return m_UniformCache; }

private:
    bool PatchAndCompileStages(const core::string& text, int32_t& outAttributeMask);
    void MakeVariantCurrent(const GlslProgramVariant& variant);
    void FillVariantLocations(GlslProgramVariant& variant, const GpuProgramParameters& parameters);

    GpuProgramParameters* m_Parameters;   // owned by the creation record
    dynamic_array<GlslProgramVariant> m_Variants{kMemGfxDevice};   // sorted by array size, base first
    size_t m_CurrentVariant = 0;

    // Kept only when a stage reads the run-time instancing array size, to compile later variants.
    struct StageSources
    {
        core::string texts[kGlslStageCount];
        int32_t markerPositions[kGlslStageCount] = {-1, -1, -1, -1, -1};
        core::string debugName;
        GLSLUniformIndexMap indexMap;
    };
    StageSources* m_Sources = nullptr;     // owned; null when no stage has the marker

    uint8_t m_StagePresent[kGlslStageCount] = {};
    int32_t m_GeometryInputTopology = 0;
    int32_t m_OutputVertexCount = 0;
    GLSLUniformCache m_UniformCache;
    uint32_t m_ClipDistanceMask = 0;
};

// Patches the stage texts for the running context, compiles and links one program with the
// vertex attributes bound. The attribute mask keeps -1 when too many attributes are read.
bool PatchGLSLSource(GLApiLayer& layer, GLuint& outProgram, const core::string texts[kGlslStageCount], int32_t& outAttributeMask);
// The fragment text with a default float precision after its prologue (ES levels, when it names
// none); compiled into a fragment shader.
core::string PatchGLSLPrecision(const core::string& text, int32_t level, bool highPrecision);
GLuint CompilePatchedFragmentShader(GLApiLayer& layer, const core::string& text);
// Binds every known attribute name the vertex text uses to the next location, in channel order.
bool BindGLSLAttributeLocations(GLApiLayer& layer, const core::string& vertexText, GLuint program, int32_t& outMask);
