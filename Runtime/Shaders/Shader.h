#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"

struct SerializedShader;
struct SerializedSubProgram;
class Texture;
namespace Tintrix { class SubProgram; }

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
class Shader : public NamedObject
{
    DECLARE_OBJECT_CLASS(Shader, NamedObject)
public:
    explicit Shader(MemLabelId label);
    ~Shader() override;

    // Leaves the shader registry, so a destroyed shader is never found by name.
    void CleanupBeforeDestroy() override;

    // Null once the source data has been released.
    SerializedShader* GetParsedForm() { return m_ParsedForm; }
    const dynamic_array<uint8_t>& GetProgramBlob() const { return m_ProgramBlob; }
    const dynamic_array<PPtr<Shader> >& GetDependencies() const { return m_Dependencies; }
    // Sorted by name.
    const dynamic_array<ShaderNonModifiableTexture>& GetNonModifiableTextures() const { return m_NonModifiableTextures; }
    bool IsBaked() const { return m_ShaderIsBaked; }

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
    SerializedShader* m_ParsedForm;  // owned, kMemShader; null after ReleaseSourceData
    dynamic_array<uint8_t> m_ProgramBlob;
    dynamic_array<PPtr<Shader> > m_Dependencies;
    dynamic_array<ShaderNonModifiableTexture> m_NonModifiableTextures;
    bool m_ShaderIsBaked;
};

void RegisterShaderType();

// The shader materials fall back to when theirs cannot be used: the built-in error shader
// "Hidden/InternalErrorShader", made at run time when the default resources do not hold it.
// Looked up once and cached for the life of the object.
Shader* GetErrorShader();
