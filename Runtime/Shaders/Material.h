#pragma once

#include <functional>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/SerializedData/SerializeDefines.h"

class Shader;
class ShaderPropertySheet;
class SharedMaterialData;
class Texture;
struct ShaderPassContext;
namespace Tintrix
{
class Pass;
}

// A texture a material saves for one property, with the scale and offset of its coordinates.
struct VorelTexEnv
{
    PPtr<Texture> m_Texture;
    Vector2f m_Scale { 1.0f, 1.0f };
    Vector2f m_Offset { 0.0f, 0.0f };

    static const char* GetTypeString() { return "VorelTexEnv"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A material's saved values by property name id, in id order; each id once, the first insertion
// winning. Stored in the order of the names' texts, so files do not depend on interning order.
class VorelPropertySheet
{
public:
    template<class Value>
    using Map = std::map<int32_t, Value, std::less<int32_t>, stl_allocator<std::pair<const int32_t, Value>, kMemMaterial> >;
    typedef Map<VorelTexEnv> TexEnvMap;
    typedef Map<float> FloatMap;
    typedef Map<ColorRGBAf> ColorMap;

    // Copies in the source's floats, colours and texture environments whose ids are missing here.
    void AddMissingFrom(const VorelPropertySheet& source);
    void Clear();

    // The map's entries sorted by the name text in byte order.
    dynamic_array<std::pair<int32_t, VorelTexEnv> > GetSortedTexEnvs() const;
    dynamic_array<std::pair<int32_t, float> > GetSortedFloats() const;
    dynamic_array<std::pair<int32_t, ColorRGBAf> > GetSortedColors() const;

    static const char* GetTypeString() { return "VorelPropertySheet"; }
    // Version 3 keys by name text; version 2 and older stored a "FastPropertyName" record.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;
};

// A shader with saved values for its properties, enabled keywords and a few render settings.
// The saved form is what files and scripts edit; the built form (SharedMaterialData) holds the
// property sheet made from the shader's defaults and the saved values, the keyword set and two
// hashes, and is shared with render nodes and jobs. A shared record is never changed: the
// material takes a private copy first. Main thread, except the threaded acquire.
class Material : public NamedObject
{
    DECLARE_OBJECT_CLASS(Material, NamedObject)
public:
    explicit Material(MemLabelId label);
    ~Material() override;

    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(int32_t mode) override;
    void Reset() override;

    // A new material bound to shader (may be null), named after it, with those hide flags, built.
    static Material* CreateMaterial(Shader* shader, uint32_t hideFlags);
    // A new material named like the source with its shader, saved values and settings.
    static Material* CreateMaterialCopy(const Material& source, uint32_t hideFlags);
    // Keywords, instancing, GI, lightmap flags and queue, and the built keyword set, hashes, tag
    // overrides and disabled passes.
    void CopySettingsFrom(Material& source);

    // The material private to a renderer (null stands for the built-in or standard material):
    // returned as it is when the renderer already owns it, else a copy named "<name> (Instance)"
    // owned by the renderer. Null when no material can be made.
    static Material* InstantiateForRenderer(Material* material, InstanceID rendererID, bool quiet);
    // The renderer that owns this instance; 0 for a shared material.
    InstanceID GetOwnerRendererID() const { return m_OwnerRendererID; }

    // The shader, or the error shader when there is none or it cannot be loaded.
    Shader* GetShader() const;
    InstanceID GetShaderInstanceID() const { return m_Shader.GetInstanceID(); }
    // Resets the queue and the "RenderType" override and builds for the new shader.
    void SetShader(Shader* shader);
    // Binds the shader by reference only, neither loading it nor building: for writers of stored
    // materials whose shader is not loaded, such as one written into the same file.
    void SetShaderReference(InstanceID shader) { m_Shader.SetInstanceID(shader); }
    int32_t GetPassCount() const;
    int32_t GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int32_t queue) { m_CustomRenderQueue = queue; }
    // Tag and value are tag ids; a value of 0 or less removes the override.
    void SetTagOverride(int32_t tag, int32_t value);
    // 0 when the material does not override the tag.
    int32_t GetTagOverride(int32_t tag) const;

    // Setters update the saved entry when there is one and always the built sheet; a value for
    // a name the saved maps lack is lost at the next build.
    void SetFloat(int32_t name, float value);
    void SetColor(int32_t name, const ColorRGBAf& color);
    void SetSheetVector(int32_t name, const float value[4]);
    void SetSheetMatrix(int32_t name, const float value[16]);
    void SetFloatArray(int32_t name, const float* values, int32_t count);
    void SetVectorArray(int32_t name, const float* values, int32_t count);
    void SetMatrixArray(int32_t name, const float* values, int32_t count);
    void SetTextureScaleAndOffset(int32_t name, const Vector2f& scale, const Vector2f& offset);
    void SetTextureProperty(int32_t name, Texture* texture);

    // Getters log a missing property (when the shader is usable) and return 0, zero or null.
    float GetFloat(int32_t name);
    ColorRGBAf GetColor(int32_t name);
    // From the saved textures.
    Texture* GetTexture(int32_t name);
    bool HasProperty(int32_t name);

    void EnableKeyword(const char* name);
    void DisableKeyword(const char* name);
    bool IsKeywordEnabled(const char* name);
    const core::string& GetShaderKeywords() const { return m_ShaderKeywords; }
    // Stores the text as it stands; AwakeFromLoad parses it.
    void SetShaderKeywords(const char* keywords) { m_ShaderKeywords = keywords; }
    // "m_LightmapFlags": bit 0 real-time emissive, bit 1 baked emissive, bit 2 no emission.
    uint32_t GetLightmapFlags() const { return m_LightmapFlags; }
    void SetLightmapFlags(uint32_t flags) { m_LightmapFlags = flags; }
    bool GetEnableInstancingVariants() const { return m_EnableInstancingVariants; }
    void SetEnableInstancingVariants(bool enable) { m_EnableInstancingVariants = enable; }
    void MarkHashesStale();

    // The built record with one reference added for the caller, built and hashed first.
    SharedMaterialData* EnsurePropertiesUpToDate();
    // Job threads: the record with a reference added, or null when it is not built or its hashes
    // are stale; never builds.
    SharedMaterialData* AcquireSharedMaterialDataThreaded() const;
    // The record the material holds now (may be null); for inspection.
    const SharedMaterialData* GetSharedMaterialData() const { return m_SharedMaterialData; }

    // Applies the pass of that sub-shader (-1: the active one) of the shader (the error shader
    // when none); -1 when there is no such pass.
    int32_t SetPass(int32_t passIndex, ShaderPassContext& context, int32_t subShaderIndex = -1);
    // Applies one pass with the material's keywords joined to the context's for the call.
    int32_t ApplyPass(const Tintrix::Pass& pass, ShaderPassContext& context, Shader* shader);

    // CRC-32 of the shader, keywords and saved values; queue and tag overrides do not count.
    uint32_t ComputeCRC() const;

    // Adds the shader's defaults that the saved maps lack when nothing is built yet.
    void CompleteSavedProperties();
    // Drops the built sheet.
    void InvalidateProperties();

    const VorelPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
    VorelPropertySheet& GetSavedProperties() { return m_SavedProperties; }

    // Every live material gets a private record; those built for the shader (null: for no shader)
    // switch to the error shader as last loaded and are built again at their next use.
    static void ReplaceShaderInAllMaterials(const Shader* shader);

    // Built-in materials: the one without shader (made when graphics start), the standard one and
    // the stencil writer (made on first request), and the pipeline's default or the standard one.
    static Material* GetDefaultMaterial();
    static Material* GetStandardMaterial();
    static Material* GetStencilWriteMaterial();
    static Material* GetBuiltinOrStandardMaterial();

    // Class version 6: name, shader, keywords, flags, queue, tag overrides, disabled passes and
    // saved properties.
    DECLARE_OBJECT_SERIALIZE()

private:
    SharedMaterialData& EnsureSharedData();
    void UnshareMaterialData();
    bool IsBuilt() const;
    // Builds when nothing is built or the record has no shader.
    void BuildPropertiesIfNeeded();
    void BuildProperties();
    void UpdateHashes();
    void OnShaderChanged();
    void NotifyPropertyChanged(int32_t name);
    // Builds when needed and unshares, before a setter writes the sheet.
    ShaderPropertySheet& PrepareSheetForWrite();
    void RewriteKeywordString();
    // The shader when it resolves and is not the error shader.
    Shader* GetUsableShader() const;
    void LogMissingProperty(const char* format, int32_t name) const;
    // Marks the built record when a saved texture names an object that cannot be loaded, so that
    // renderers draw nothing with it; each such reference is reported once.
    void CheckTextureReferences();

    PPtr<Shader> m_Shader;
    int32_t m_CustomRenderQueue = -1;      // -1: the shader's queue
    InstanceID m_OwnerRendererID = 0;      // not stored
    InstanceID m_ReportedMissingTextureID = 0;  // not stored; the texture id last reported as not loadable
    VorelPropertySheet m_SavedProperties;
    core::string m_ShaderKeywords { kMemString };
    bool m_EnableInstancingVariants = false;
    bool m_DoubleSidedGI = false;
    uint32_t m_LightmapFlags = 4;
    SharedMaterialData* m_SharedMaterialData = nullptr;  // one reference owned; null until needed
};

void RegisterMaterialType();
