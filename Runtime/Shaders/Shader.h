#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Shaders/ShaderTagID.h"

struct SerializedShader;
struct SerializedSubProgram;
class Texture;
namespace Tintrix
{
class Pass;
class RuntimeShader;
class SubProgram;
}

// A texture bound to a shader by property name; stored as a "pair" of "first" and "second".
struct ShaderNonModifiableTexture
{
    enum : uint64_t { kStoredSize = 4 + 12 };  // name length word and the reference

    core::string first { kMemString };
    PPtr<Texture> second;

    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A shader asset with its programs: the parsed form it was written with and the running
// platform's decompressed program blob, both kept until the run-time shader is built from them.
// Materials draw with the run-time shader, which is either the shader's own or the process-wide
// default (the error shader's), shared by every shader that cannot run. Main thread, except that
// reading may run on the loading thread.
class Shader : public NamedObject
{
    DECLARE_OBJECT_CLASS(Shader, NamedObject)
    friend Shader* GetErrorShader();
public:
    explicit Shader(MemLabelId label);
    ~Shader() override;

    // Destroys its own run-time shader and the parsed form, and leaves the shader registry, so a
    // destroyed shader is never found by name.
    void CleanupBeforeDestroy() override;
    // Builds the run-time shader when loaded data still waits for one.
    void AwakeFromLoad(int32_t mode) override;
    // The script name; SetName sets the name kept when the parsed form has none.
    const char* GetName() const override { return GetScriptName(); }
    void SetName(const char* name) override;
    // The parsed form's name while it exists and is not empty, else the kept name.
    const char* GetScriptName() const;

    // Replaces the run-time shader with one built from the parsed form (the default when none
    // of it can run) and releases the source data.
    void CreateRuntimeShader();
    // The run-time shader's sub-shader and queue choice, and the shadow-caster pass.
    void PostLoadSetup();
    bool NeedsRuntime() const { return m_NeedsRuntime; }
    // Its own run-time shader, else the default; never null once the error shader exists.
    Tintrix::RuntimeShader* GetRuntime() const;
    bool HasOwnRuntime() const;
    int32_t GetActiveSubShaderIndex() const;
    // The first sub-shader whose tag has the value, -1 when none.
    int32_t FindSubShaderWithTagValue(ShaderTagID tag, ShaderTagID value) const;
    // The shadow-caster pass for drawing with that sub-shader: its own, else the shader's first;
    // null when the sub-shader casts no shadows. index receives the pass's index.
    Tintrix::Pass* GetShadowCasterPass(int32_t subShaderIndex, int32_t& index) const;
    Tintrix::Pass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
    // The first SHADOWCASTER pass over all sub-shaders, with its index in its sub-shader.
    static Tintrix::Pass* FindShadowCasterPass(const Tintrix::RuntimeShader* runtime, int32_t& index);

    // Queue the shader for ProcessPendingShaders: a reset drops its run-time shader, a recheck
    // removes what the device refused. Null is queued and skipped.
    static void ScheduleReset(Shader* shader);
    static void ScheduleRecheck(Shader* shader);
    // Handles both queues; once per frame and after each camera.
    static void ProcessPendingShaders();
    // Graphics shutdown: destroys the default run-time shader and forgets the built-in shaders.
    static void ReleaseDefaultShaders();

    // Null once the source data has been released.
    SerializedShader* GetParsedForm() { return m_ParsedForm; }
    const dynamic_array<uint8_t>& GetProgramBlob() const { return m_ProgramBlob; }
    const dynamic_array<PPtr<Shader> >& GetDependencies() const { return m_Dependencies; }
    // Sorted by name.
    const dynamic_array<ShaderNonModifiableTexture>& GetNonModifiableTextures() const { return m_NonModifiableTextures; }
    bool IsBaked() const { return m_ShaderIsBaked; }
    // Flags of the parsed form kept once it is released: bit 0 its m_DisableNoSubshadersMessage.
    // The sky draw reads bit 0 to choose between the six faces and the sphere.
    uint32_t GetParsedFlags() const { return m_ParsedFlags; }

    // Entry index of the program blob; false, with null and 0, when there is no such entry.
    bool GetSubProgramData(uint32_t index, const uint8_t*& data, uint32_t& size) const;

    // Frees the parsed form and the program blob once the run-time shader has been built from
    // them; a later write then has nothing to copy.
    void ReleaseSourceData();

    // The run-time variant of a stored sub-program, or null when the device cannot use it. The
    // shader may be null; properties receives the names of ordinary properties it reads.
    static Tintrix::SubProgram* CreateGpuProgramsFromBlob(const SerializedSubProgram& record, dynamic_array<int32_t>* properties, Shader* shader);

    // Reading fills the parsed form and decompresses the device platform's blob; writing (used to
    // copy a shader) stores no compiled programs and marks the copy baked.
    DECLARE_OBJECT_SERIALIZE()

private:
    // Drops an own run-time shader for the default.
    void ResetToDefaultRuntime();

    // Owned; null while the shader draws with the default run-time shader, which the process
    // owns, so releasing the default at shutdown leaves no shader pointing at it.
    Tintrix::RuntimeShader* m_Runtime;
    Tintrix::Pass* m_ShadowCasterPass;   // inside GetRuntime(), may be null
    int32_t m_ShadowCasterPassIndex;
    core::string m_ScriptName { kMemString };
    bool m_NeedsRuntime;
    SerializedShader* m_ParsedForm;  // owned, kMemShader; null after ReleaseSourceData
    dynamic_array<uint8_t> m_ProgramBlob;
    dynamic_array<PPtr<Shader> > m_Dependencies;
    dynamic_array<ShaderNonModifiableTexture> m_NonModifiableTextures;
    bool m_ShaderIsBaked;
    uint32_t m_ParsedFlags = 0;
};

void RegisterShaderType();

// The shader materials fall back to when theirs cannot be used: the built-in error shader
// "Hidden/InternalErrorShader", made at run time when the default resources do not hold it.
// Looked up once and cached for the life of the object; its run-time shader becomes the default.
Shader* GetErrorShader();
// The cached error shader, null before GetErrorShader; loads nothing.
Shader* GetErrorShaderIfLoaded();
// The built-in "Internal-Clear.shader", cached; null when the default resources lack it.
Shader* GetClearShader();
// The run-time shader of every shader that has none of its own; null before the error shader.
Tintrix::RuntimeShader* GetDefaultRuntimeShader();
// Sub-shaders above this LOD are never chosen.
int32_t GetGlobalMaximumShaderLOD();
