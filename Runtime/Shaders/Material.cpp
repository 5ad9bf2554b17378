/*
 * Keeps a material's values in two forms and brings them together. Saved maps, keyed by property
 * name, are what is stored, and they outlive a shader change; a reference-counted record holds the
 * built property sheet, keywords, tag overrides and hashes used for drawing. BuildProperties
 * merges the shader's defaults with the saved maps into the record. Since others may hold the
 * record, UnshareMaterialData makes a private copy ahead of writes. Changes that affect the hashes
 * mark them stale, and they are computed again when the material is next applied or acquired.
 * AwakeFromLoad rebuilds the record from the loaded fields.
 */
#include "Runtime/Shaders/Material.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/GfxDevice/Drawing/Instancing.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/SerializedData/TransferMap.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/Tintrix/PassApplication.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"
#include "Runtime/Streaming/TextureStreamingManager.h"
#include "Runtime/Utilities/Crc32.h"

namespace
{
const uint32_t kBuiltinMaterialHideFlags = 61;
const int32_t kAwakeFromCode = 4;

PPtr<Material> s_DefaultMaterial;
PPtr<Material> s_StandardMaterial;
PPtr<Material> s_StencilWriteMaterial;

// Creates the object without resetting or awakening it. InstantiateForRenderer relies on this,
// because it fills in the new material from an existing one; other callers go through
// CreateBlankMaterial.
Material* ProduceMaterial(MemLabelId label)
{
    return static_cast<Material*>(Object::Produce(&Material::s_TypeRecord, &Material::s_TypeRecord, 0, label, kCreateObjectDefault));
}

// A material made by code: reset and awoken as a loaded one would be.
Material* CreateBlankMaterial(MemLabelId label)
{
    Material* material = ProduceMaterial(label);
    if (material == nullptr)
        return nullptr;
    // Reset comes first because it clears the saved maps and keywords' record that AwakeFromLoad
    // then builds from.
    material->Reset();
    material->AwakeFromLoad(kAwakeFromCode);
    return material;
}

// The built-in material of the slot, made on first request for the named shader (the error
// shader when the name finds none).
Material* GetOrCreateBuiltinMaterial(PPtr<Material>& slot, const char* shaderName)
{
    Material* material = slot;
    if (material != nullptr)
        return material;
    Shader* shader = ScriptMapper::FindShader(shaderName);
    material = Material::CreateMaterial(shader != nullptr ? shader : GetErrorShader(), kBuiltinMaterialHideFlags);
    // A material made with the error shader is kept in the slot too, so later requests do not
    // search for the name again while that material exists.
    slot = material;
    return material;
}

// Runs as a callback after graphics initialization, and keeps the existing material if it runs
// again. The material gets no shader of its own, so GetShader answers with the error shader for
// it.
void CreateDefaultMaterial()
{
    if (static_cast<Material*>(s_DefaultMaterial) != nullptr)
        return;
    Material* material = CreateBlankMaterial(kMemBaseObject);
    if (material != nullptr)
        material->SetHideFlags(kBuiltinMaterialHideFlags);
    s_DefaultMaterial = material;
}

void InitializeMaterialClass()
{
    GetGlobalCallbacks().afterGraphicsInitialized.Register(CreateDefaultMaterial);
}

void CleanupMaterialClass()
{
    // Unregistering comes first, so the callback cannot fill the slot again. Clearing the slots
    // drops the references and does not destroy the materials.
    GetGlobalCallbacks().afterGraphicsInitialized.Unregister(CreateDefaultMaterial);
    s_DefaultMaterial = PPtr<Material>();
    s_StandardMaterial = PPtr<Material>();
    s_StencilWriteMaterial = PPtr<Material>();
}

// Entries of a saved map in the byte order of their names' texts.
template<class Value>
dynamic_array<std::pair<int32_t, Value> > SortedByName(const VorelPropertySheet::Map<Value>& map)
{
    dynamic_array<std::pair<int32_t, Value> > sorted(kMemTempAlloc);
    sorted.reserve(map.size());
    for (const auto& entry : map)
        sorted.push_back(entry);
    // The map's keys are name indices, so ordering by text makes the stored order independent of
    // how the indices were handed out.
    std::sort(sorted.begin(), sorted.end(), [](const std::pair<int32_t, Value>& a, const std::pair<int32_t, Value>& b) {
        return strcmp(FastPropertyName::GetName(a.first), FastPropertyName::GetName(b.first)) < 0;
    });
    return sorted;
}

// Entries already in the target win, because emplace does nothing for a key that exists: a target
// value of 0.5 stays when the source has 1.0.
template<class Value>
void InsertMissing(VorelPropertySheet::Map<Value>& target, const VorelPropertySheet::Map<Value>& source)
{
    for (const auto& entry : source)
        target.emplace(entry.first, entry.second);
}

// The property name key of stored sheets up to version 2.
struct StoredPropertyName
{
    core::string name { kMemString };

    static const char* GetTypeString() { return "FastPropertyName"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Align();
    }
};

// The KeyText and SetKeyText overloads hide the difference between the plain string key and the
// older wrapped one, so the templates below serve both stored layouts.
const char* KeyText(const core::string& key)
{
    return key.c_str();
}

const char* KeyText(const StoredPropertyName& key)
{
    return key.name.c_str();
}

void SetKeyText(core::string& key, const char* text)
{
    key = text;
}

void SetKeyText(StoredPropertyName& key, const char* text)
{
    key.name = text;
}

// One stored element of a saved map: the property name, then the value.
template<class Key, class Value>
struct SavedPropertyPair
{
    enum : uint64_t { kStoredSize = 4 + sizeof(Value) };

    Key first {};
    Value second {};

    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        // The name has a variable length, so the stream is aligned before the value.
        transfer.Align();
        transfer.Transfer(second, "second");
    }
};

// One element of "stringTagMap".
struct StoredTagPair
{
    enum : uint64_t { kStoredSize = 8 };

    core::string first { kMemString };
    core::string second { kMemString };

    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Align();
        transfer.Transfer(second, "second");
        transfer.Align();
    }
};

template<class Key, class Value>
void FillStoredPairs(dynamic_array<SavedPropertyPair<Key, Value> >& pairs, const dynamic_array<std::pair<int32_t, Value> >& sorted)
{
    // The elements hold strings, so they have to be constructed before their keys are assigned.
    pairs.resize_initialized(sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i)
    {
        SetKeyText(pairs[i].first, FastPropertyName::GetName(sorted[i].first));
        pairs[i].second = sorted[i].second;
    }
}

template<class Key, class Value>
void RefillMap(VorelPropertySheet::Map<Value>& map, const dynamic_array<SavedPropertyPair<Key, Value> >& pairs)
{
    // Stored entries replace the map's contents. If a name occurs twice in the data, its first
    // entry is kept, since emplace ignores the second.
    map.clear();
    for (const SavedPropertyPair<Key, Value>& pair : pairs)
    {
        FastPropertyName name;
        name.Init(KeyText(pair.first));
        map.emplace(name.index, pair.second);
    }
}

// Moves the three saved maps through temporary arrays of name and value pairs. Writing fills the
// arrays in name order and transfers them; reading transfers them and then rebuilds the maps from
// the names. Key selects the stored form of the name.
template<class Key, class TransferFunction>
void TransferSavedMaps(TransferFunction& transfer, VorelPropertySheet& sheet)
{
    dynamic_array<SavedPropertyPair<Key, VorelTexEnv> > texEnvs(kMemTempAlloc);
    dynamic_array<SavedPropertyPair<Key, float> > floats(kMemTempAlloc);
    dynamic_array<SavedPropertyPair<Key, ColorRGBAf> > colors(kMemTempAlloc);
    // A converting read keeps the maps the stored data lacks, so it starts from the current ones.
    if constexpr (!TransferFunction::IsReading() || TransferFunction::IsConvertingRead())
    {
        // Building a type tree needs the layout and no values, so the arrays stay empty then.
        if constexpr (!TransferFunction::IsTypeTreeBuild())
        {
            FillStoredPairs(texEnvs, sheet.GetSortedTexEnvs());
            FillStoredPairs(floats, sheet.GetSortedFloats());
            FillStoredPairs(colors, sheet.GetSortedColors());
        }
    }
    TransferMap(transfer, texEnvs, "m_TexEnvs");
    TransferMap(transfer, floats, "m_Floats");
    TransferMap(transfer, colors, "m_Colors");
    if constexpr (TransferFunction::IsReading())
    {
        RefillMap(sheet.m_TexEnvs, texEnvs);
        RefillMap(sheet.m_Floats, floats);
        RefillMap(sheet.m_Colors, colors);
    }
}

// Accepts null, so callers can ask before a record exists.
bool IsBuiltFlagSet(const SharedMaterialData* data)
{
    return data != nullptr && (data->flags & SharedMaterialData::kBuilt) != 0;
}
}

template<class TransferFunction>
void VorelTexEnv::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Texture, "m_Texture");
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(m_Offset, "m_Offset");
}

void VorelPropertySheet::AddMissingFrom(const VorelPropertySheet& source)
{
    InsertMissing(m_Floats, source.m_Floats);
    InsertMissing(m_Colors, source.m_Colors);
    InsertMissing(m_TexEnvs, source.m_TexEnvs);
}

void VorelPropertySheet::Clear()
{
    m_TexEnvs.clear();
    m_Floats.clear();
    m_Colors.clear();
}

dynamic_array<std::pair<int32_t, VorelTexEnv> > VorelPropertySheet::GetSortedTexEnvs() const
{
    return SortedByName(m_TexEnvs);
}

dynamic_array<std::pair<int32_t, float> > VorelPropertySheet::GetSortedFloats() const
{
    return SortedByName(m_Floats);
}

dynamic_array<std::pair<int32_t, ColorRGBAf> > VorelPropertySheet::GetSortedColors() const
{
    return SortedByName(m_Colors);
}

template<class TransferFunction>
void VorelPropertySheet::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    // Remapping visits object references, and the textures are the only ones here; floats, colours
    // and names are left out.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        for (auto& entry : m_TexEnvs)
            transfer.Transfer(entry.second.m_Texture, "m_Texture");
        return;
    }
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Stored versions 1 and 2 wrap the property name in a structure, and a converting read is
        // the one that can meet them. Later versions store a plain string.
        if (transfer.IsStoredVersionAtMost(2))
        {
            TransferSavedMaps<StoredPropertyName>(transfer, *this);
            return;
        }
    }
    TransferSavedMaps<core::string>(transfer, *this);
}

TypeRecord Material::s_TypeRecord {};

void RegisterMaterialType()
{
    ClassCallbacks callbacks;
    // Initialization subscribes the default material to the graphics callback, and cleanup undoes
    // it.
    callbacks.initialize = InitializeMaterialClass;
    callbacks.cleanup = CleanupMaterialClass;
    RegisterObjectClass<Material>({ "Material", "", "Core", 21, kConcreteClass }, callbacks);
}

Material::Material(MemLabelId label)
    : NamedObject(label)
{
}

Material::~Material()
{
    // CleanupBeforeDestroy clears this pointer after its own release, so the reference is not
    // released twice.
    if (m_SharedMaterialData != nullptr)
        m_SharedMaterialData->Release();
}

// Creation and copies

Material* Material::CreateMaterial(Shader* shader, uint32_t hideFlags)
{
    Material* material = CreateBlankMaterial(kMemMaterial);
    if (material == nullptr)
        return nullptr;
    material->SetHideFlags(hideFlags);
    if (shader != nullptr)
        material->SetName(shader->GetName());
    material->m_Shader = shader;
    material->EnsureSharedData().shader = shader;
    // CreateBlankMaterial may already have built the record for the error shader.
    // BuildPropertiesIfNeeded would accept that record as built, so a full build is asked for
    // here.
    material->BuildProperties();
    return material;
}

Material* Material::CreateMaterialCopy(const Material& source, uint32_t hideFlags)
{
    Material* material = CreateBlankMaterial(kMemMaterial);
    if (material == nullptr)
        return nullptr;
    material->SetHideFlags(hideFlags);
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    material->m_SavedProperties.AddMissingFrom(source.m_SavedProperties);
    material->BuildProperties();
    material->CopySettingsFrom(const_cast<Material&>(source));
    return material;
}

// Takes over everything but the property values: keywords, tag overrides, disabled passes, hashes
// and the plain settings. The source is not const because a source without a record gets one made
// here.
void Material::CopySettingsFrom(Material& source)
{
    BuildPropertiesIfNeeded();
    m_ShaderKeywords = source.m_ShaderKeywords;
    m_EnableInstancingVariants = source.m_EnableInstancingVariants;
    m_DoubleSidedGI = source.m_DoubleSidedGI;
    m_LightmapFlags = source.m_LightmapFlags;
    m_CustomRenderQueue = source.m_CustomRenderQueue;
    // The private copy must exist before the reference to the record is taken, since unsharing can
    // replace the record.
    UnshareMaterialData();
    SharedMaterialData& data = EnsureSharedData();
    const SharedMaterialData& settings = source.EnsureSharedData();
    data.keywords = settings.keywords;
    data.variantHash = settings.variantHash;
    data.stateHash = settings.stateHash;
    data.tagOverrides = settings.tagOverrides;
    data.disabledPasses = settings.disabledPasses;
    // Of the flags, just the instancing bit comes from the source; the others, such as kBuilt,
    // describe this material's own record and keep their values.
    data.flags = static_cast<uint8_t>((data.flags & ~SharedMaterialData::kInstancingVariants) | (settings.flags & SharedMaterialData::kInstancingVariants));
}

// Gives a renderer its own copy of a material. A null material is replaced by the standard one
// first, and null comes back if that or the new object cannot be made.
Material* Material::InstantiateForRenderer(Material* material, InstanceID rendererID, bool quiet)
{
    if (material == nullptr)
        material = GetBuiltinOrStandardMaterial();
    if (material == nullptr)
        return nullptr;
    // The material already belongs to this renderer, so passing the instance in again does not
    // make a copy of the copy.
    if (material->m_OwnerRendererID == rendererID)
        return material;
    if (!quiet && !IsPlaying())
        LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "Instantiating material due to calling renderer.material during edit mode. This will leak materials into the scene. You most likely want to use renderer.sharedMaterial instead.");
    // Has to happen before the record is cloned below, so that the clone carries a built sheet.
    material->BuildPropertiesIfNeeded();
    Material* instance = ProduceMaterial(kMemMaterial);
    if (instance == nullptr)
        return nullptr;
    core::string name(material->GetName());
    name += " (Instance)";
    instance->SetName(name.c_str());
    instance->m_Shader = material->m_Shader;
    instance->m_OwnerRendererID = rendererID;
    // The source's built sheet is taken as it is, so the instance needs no build of its own.
    SharedMaterialData& built = material->EnsureSharedData();
    instance->m_SharedMaterialData = NewObjectWithLabel<SharedMaterialData>(kMemMaterial, built);
    // The clone still has the source's ID, so it is replaced with the instance's own.
    instance->m_SharedMaterialData->materialID = instance->GetInstanceID();
    instance->CopySettingsFrom(*material);
    // Replaces the maps as a whole, so the instance saves the same values that its cloned sheet
    // holds.
    instance->m_SavedProperties = material->m_SavedProperties;
    return instance;
}

// Shader

Shader* Material::GetShader() const
{
    Shader* shader = m_Shader;
    return shader != nullptr ? shader : GetErrorShader();
}

// Unlike GetShader, answers null for the error shader as well as for a missing one.
// LogMissingProperty uses this to stay silent for materials whose shader is not there.
Shader* Material::GetUsableShader() const
{
    Shader* shader = m_Shader;
    return shader != nullptr && shader != GetErrorShaderIfLoaded() ? shader : nullptr;
}

void Material::SetShader(Shader* shader)
{
    m_Shader = shader;
    OnShaderChanged();
}

void Material::OnShaderChanged()
{
    // The render queue and the RenderType override are reset on a shader change. Saved property
    // values are not: BuildProperties applies those that the new shader declares.
    m_CustomRenderQueue = -1;
    SetTagOverride(ShaderTag::RenderType.id, ShaderTagID::Intern("").id);
    UnshareMaterialData();
    // Parsed again from the string, which is the stored form of the keywords, so the record
    // matches it under the new shader.
    EnsureSharedData().keywords.FromString(m_ShaderKeywords.c_str());
    BuildProperties();
}

int32_t Material::GetPassCount() const
{
    const Shader* shader = GetShader();
    const Tintrix::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntime() : nullptr;
    // Checked before GetActiveSubShader, since a runtime without sub-shaders has no active one to
    // ask.
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return 0;
    return runtime->GetActiveSubShader().GetPassCount();
}

void Material::SetTagOverride(int32_t tag, int32_t value)
{
    UnshareMaterialData();
    // Zero and negative values are all stored as 0, the same value GetTagOverride returns when
    // there is no record.
    EnsureSharedData().SetTagOverride(tag, value > 0 ? value : 0);
}

int32_t Material::GetTagOverride(int32_t tag) const
{
    return m_SharedMaterialData != nullptr ? m_SharedMaterialData->GetTagOverride(tag) : 0;
}

// Shared data

SharedMaterialData& Material::EnsureSharedData()
{
    // The record is made on first use, with the keywords and the instancing flag taken from the
    // material's own fields. It is not yet built. The returned reference is good until
    // UnshareMaterialData replaces the record.
    if (m_SharedMaterialData == nullptr)
    {
        m_SharedMaterialData = NewObjectWithLabel<SharedMaterialData>(kMemMaterial, kMemMaterial);
        m_SharedMaterialData->keywords.FromString(m_ShaderKeywords.c_str());
        if (m_EnableInstancingVariants)
            m_SharedMaterialData->flags |= SharedMaterialData::kInstancingVariants;
        m_SharedMaterialData->materialID = GetInstanceID();
    }
    return *m_SharedMaterialData;
}

// Gives the material a record that it alone holds, by cloning one that has other holders and
// dropping this material's reference. A count of 3 becomes 2 on the old record, whose holders go
// on seeing the old values. References taken before the call may point to the old record, so take
// them afterwards.
void Material::UnshareMaterialData()
{
    SharedMaterialData* shared = m_SharedMaterialData;
    if (shared == nullptr || shared->GetRefCount() == 1)
        return;
    m_SharedMaterialData = NewObjectWithLabel<SharedMaterialData>(kMemMaterial, *shared);
    shared->Release();
}

bool Material::IsBuilt() const
{
    // The flag alone is not enough: ReplaceShaderInAllMaterials can leave a built record with a
    // null shader, which must be built again.
    return IsBuiltFlagSet(m_SharedMaterialData) && m_SharedMaterialData->shader != nullptr;
}

void Material::BuildPropertiesIfNeeded()
{
    if (!IsBuilt())
        BuildProperties();
}

// Builds the sheet in three steps: copy the shader's defaults, add the defaults that the saved
// maps lack to those maps, then write the saved values back over the sheet. Without a runtime or
// default properties it returns early and the record stays unbuilt, so callers must cope with
// that.
void Material::BuildProperties()
{
    Shader* shader = GetShader();
    const Tintrix::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntime() : nullptr;
    if (runtime == nullptr || runtime->m_DefaultProperties == nullptr)
        return;
    UnshareMaterialData();
    SharedMaterialData& data = EnsureSharedData();
    ShaderPropertySheet& sheet = data.properties;
    sheet.CopyFrom(*runtime->m_DefaultProperties);

    // Saved entries win over the defaults; matrices and buffers are never saved.
    for (int32_t i = sheet.GetKindBegin(kShaderPropertyFloat); i < sheet.GetKindEnd(kShaderPropertyFloat); ++i)
        m_SavedProperties.m_Floats.emplace(sheet.GetPropertyName(i), sheet.GetFloatAt(i));
    for (int32_t i = sheet.GetKindBegin(kShaderPropertyVector); i < sheet.GetKindEnd(kShaderPropertyVector); ++i)
    {
        // Companion vectors are not colours of the material; a texture's scale and offset are
        // saved with its texture entry below.
        if ((sheet.GetDescriptor(i) & kShaderPropertyCompanionBit) != 0)
            continue;
        float value[4];
        sheet.GetVectorAt(i, value);
        m_SavedProperties.m_Colors.emplace(sheet.GetPropertyName(i), ColorRGBAf(value[0], value[1], value[2], value[3]));
    }
    for (int32_t i = sheet.GetKindBegin(kShaderPropertyTexture); i < sheet.GetKindEnd(kShaderPropertyTexture); ++i)
    {
        VorelTexEnv environment;
        // The companion index counts from the first vector, not from the start of the sheet: with
        // vectors beginning at 10, companion 3 is property 13. A negative index means there is
        // none, and the entry keeps its default scale and offset.
        const int32_t scaleOffset = sheet.GetTextureRecordAt(i).companions[kTextureCompanionScaleOffset];
        if (scaleOffset >= 0)
        {
            float value[4];
            sheet.GetVectorAt(sheet.GetKindBegin(kShaderPropertyVector) + scaleOffset, value);
            // One vector packs both pairs: (2, 2, 0.5, 0) gives scale (2, 2) and offset (0.5, 0).
            environment.m_Scale = Vector2f(value[0], value[1]);
            environment.m_Offset = Vector2f(value[2], value[3]);
        }
        // A newly captured entry has no texture reference; the shader's default texture is not
        // saved as if the material had chosen it.
        m_SavedProperties.m_TexEnvs.emplace(sheet.GetPropertyName(i), environment);
    }

    // Only names the shader declares in that kind; the others stay saved for a later shader.
    for (const auto& entry : m_SavedProperties.m_Floats)
    {
        if (sheet.FindPropertyIndex(entry.first, kShaderPropertyFloat) >= 0)
            sheet.SetFloat(entry.first, entry.second, 0);
    }
    for (const auto& entry : m_SavedProperties.m_Colors)
    {
        if (sheet.FindPropertyIndex(entry.first, kShaderPropertyVector) >= 0)
            sheet.SetVector(entry.first, Vector4f(entry.second.r, entry.second.g, entry.second.b, entry.second.a), 0);
    }
    for (const auto& entry : m_SavedProperties.m_TexEnvs)
    {
        // The entry stays in the saved map, so its texture comes back if a later shader declares
        // the name.
        if (sheet.FindPropertyIndex(entry.first, kShaderPropertyTexture) < 0)
            continue;
        const float scale[2] = { entry.second.m_Scale.x, entry.second.m_Scale.y };
        const float offset[2] = { entry.second.m_Offset.x, entry.second.m_Offset.y };
        sheet.SetTextureWithTexelSize(ShaderTexturePropertyName(entry.first), entry.second.m_Texture, scale, offset);
    }

    data.shader = shader;
    // Set before the steps below, which depend on it. UpdateHashes leaves the hashes at 0 for an
    // unbuilt record, and SetTextureProperty would call BuildProperties again without end.
    data.flags |= SharedMaterialData::kBuilt;
    data.materialID = GetInstanceID();
    CheckTextureReferences();
    UpdateHashes();

    // Applied last, so the shader's fixed textures win over saved ones. SetTextureProperty also
    // writes them into the saved entries that exist.
    for (const ShaderNonModifiableTexture& texture : shader->GetNonModifiableTextures())
    {
        FastPropertyName name;
        name.Init(texture.first.c_str());
        SetTextureProperty(name.index, texture.second);
    }
}

void Material::CheckTextureReferences()
{
    if (m_SharedMaterialData == nullptr)
        return;
    // The flag covers the whole material, so it is cleared first and then set again if any entry
    // is still missing its texture.
    m_SharedMaterialData->flags &= ~SharedMaterialData::kMissingTexture;
    for (const auto& entry : m_SavedProperties.m_TexEnvs)
    {
        const PPtr<Texture>& texture = entry.second.m_Texture;
        // An empty reference is fine. Missing means that the reference names a texture which does
        // not resolve to an object.
        if (texture.IsNull() || static_cast<Texture*>(texture) != nullptr)
            continue;
        m_SharedMaterialData->flags |= SharedMaterialData::kMissingTexture;
        // Remembers the last ID reported, so repeated checks of one missing texture do not log it
        // again.
        if (texture.GetInstanceID() == m_ReportedMissingTextureID)
            continue;
        m_ReportedMissingTextureID = texture.GetInstanceID();
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "The texture '%s' of material '%s' could not be loaded; nothing draws with the material",
            FastPropertyName::GetName(entry.first), GetName());
    }
}

// Computes two keys: variantHash from the constants of the shadow-caster pass, and stateHash from
// the properties that drive render state.
void Material::UpdateHashes()
{
    UnshareMaterialData();
    if (m_SharedMaterialData == nullptr)
        return;
    SharedMaterialData& data = *m_SharedMaterialData;
    // The stale mark goes and both hashes become 0 before the early returns, so a material without
    // a shader of its own ends with zeros and is not asked to compute them at every use.
    data.flags &= ~SharedMaterialData::kHashesStale;
    data.variantHash = 0;
    data.stateHash = 0;
    Shader* shader = m_Shader;
    if (shader == nullptr || !IsBuiltFlagSet(&data))
        return;

    if (const Tintrix::Pass* caster = shader->GetShadowCasterPass())
    {
        // A copy, so the instancing keywords count in the hash without being switched on in the
        // material.
        ShaderKeywordSet keywords = data.keywords;
        if (Instancing::IsEnabled())
        {
            const bool instancingVariants = (data.flags & SharedMaterialData::kInstancingVariants) != 0;
            // The ordinary instancing variant comes first and needs the material's setting. The
            // procedural one is tried when either of those is absent, and does not depend on the
            // setting.
            if (instancingVariants && caster->m_HasInstancingVariant)
                keywords.Enable(kShaderKeywordInstancingOn);
            else if (caster->m_HasProceduralInstancingVariant)
                keywords.Enable(kShaderKeywordProceduralInstancingOn);
        }
        data.variantHash = Tintrix::ComputeConstantsHash(*caster, keywords, data.properties);
    }

    const Tintrix::RuntimeShader* runtime = shader->GetRuntime();
    if (runtime == nullptr)
        return;
    const ShaderPassContext* globals = GetGlobalShaderPassContext();
    const ShaderPropertySheet* globalSheet = globals != nullptr ? &globals->properties : nullptr;
    // The global sheet takes part because state values may come from global properties as well as
    // from the material.
    const int32_t key = Tintrix::RuntimeShader::HashStateValues(runtime->m_StateProperties, &data.properties, globalSheet);
    data.stateHash = static_cast<uint32_t>(key);
    runtime->PrebuildDeviceStates(key, &data.properties, globalSheet);
}

// Called after a value has been written. It marks the hashes stale just when the name feeds the
// shadow caster's programs or the render state, so setting an unrelated property costs no
// recomputation.
void Material::NotifyPropertyChanged(int32_t name)
{
    Shader* shader = m_Shader;
    if (shader == nullptr || !IsBuiltFlagSet(m_SharedMaterialData))
        return;
    UnshareMaterialData();
    SharedMaterialData& data = *m_SharedMaterialData;
    data.shader = shader;
    bool stale = false;
    // A binary search, which needs m_ProgramProperties to be sorted by name index. The state
    // properties below are searched one by one and need no order.
    if (const Tintrix::Pass* caster = shader->GetShadowCasterPass())
        stale = std::binary_search(caster->m_ProgramProperties.begin(), caster->m_ProgramProperties.end(), name);
    const Tintrix::RuntimeShader* runtime = shader->GetRuntime();
    if (!stale && runtime != nullptr)
        stale = std::find(runtime->m_StateProperties.begin(), runtime->m_StateProperties.end(), name) != runtime->m_StateProperties.end();
    if (stale)
        data.flags |= SharedMaterialData::kHashesStale;
}

void Material::MarkHashesStale()
{
    // Without a record there is nothing to mark; building one later computes the hashes anyway.
    if (m_SharedMaterialData == nullptr)
        return;
    UnshareMaterialData();
    m_SharedMaterialData->flags |= SharedMaterialData::kHashesStale;
}

// Builds the record and refreshes its hashes where needed, then returns it with an added reference
// that the caller must release.
SharedMaterialData* Material::EnsurePropertiesUpToDate()
{
    BuildPropertiesIfNeeded();
    SharedMaterialData& data = EnsureSharedData();
    if ((data.flags & SharedMaterialData::kHashesStale) != 0)
        UpdateHashes();
    // Goes through the member and not through data, because UpdateHashes can replace the record
    // that data refers to.
    m_SharedMaterialData->Retain();
    return m_SharedMaterialData;
}

// Takes a reference without building, hashing or unsharing anything. Null means that the record is
// not ready, and the caller has to get it through EnsurePropertiesUpToDate instead.
SharedMaterialData* Material::AcquireSharedMaterialDataThreaded() const
{
    SharedMaterialData* data = m_SharedMaterialData;
    if (!IsBuiltFlagSet(data) || (data->flags & SharedMaterialData::kHashesStale) != 0)
        return nullptr;
    data->Retain();
    return data;
}

// Properties

ShaderPropertySheet& Material::PrepareSheetForWrite()
{
    BuildPropertiesIfNeeded();
    // Unsharing follows the build, so the sheet handed out belongs to this material alone. Setters
    // call NotifyPropertyChanged once they have written to it.
    UnshareMaterialData();
    return EnsureSharedData().properties;
}

void Material::SetFloat(int32_t name, float value)
{
    // The saved value changes first, so a build started by PrepareSheetForWrite already uses it. A
    // name with no saved entry is not added: its value goes to the sheet alone.
    auto saved = m_SavedProperties.m_Floats.find(name);
    if (saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    PrepareSheetForWrite().SetFloat(name, value, 0);
    NotifyPropertyChanged(name);
}

void Material::SetColor(int32_t name, const ColorRGBAf& color)
{
    auto saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second = color;
    PrepareSheetForWrite().SetVector(name, Vector4f(color.r, color.g, color.b, color.a), 0);
    NotifyPropertyChanged(name);
}

void Material::SetSheetVector(int32_t name, const float value[4])
{
    // Goes to the built sheet and not to the saved maps, so the value is not stored with the
    // material and does not survive a rebuild, which starts again from the shader's defaults.
    PrepareSheetForWrite().SetVector(name, value, 0);
    NotifyPropertyChanged(name);
}

void Material::SetSheetMatrix(int32_t name, const float value[16])
{
    PrepareSheetForWrite().SetMatrix(name, value, 0);
    NotifyPropertyChanged(name);
}

void Material::SetFloatArray(int32_t name, const float* values, int32_t count)
{
    // As with matrices, the saved maps have no place for arrays, so these values live in the sheet
    // alone.
    PrepareSheetForWrite().SetArray(name, kShaderPropertyFloat, values, count);
    NotifyPropertyChanged(name);
}

void Material::SetVectorArray(int32_t name, const float* values, int32_t count)
{
    PrepareSheetForWrite().SetArray(name, kShaderPropertyVector, values, count);
    NotifyPropertyChanged(name);
}

void Material::SetMatrixArray(int32_t name, const float* values, int32_t count)
{
    PrepareSheetForWrite().SetArray(name, kShaderPropertyMatrix, values, count);
    NotifyPropertyChanged(name);
}

void Material::SetTextureScaleAndOffset(int32_t name, const Vector2f& scale, const Vector2f& offset)
{
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    // Changes the two pairs in the saved entry and leaves its texture reference as it is.
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        saved->second.m_Scale = scale;
        saved->second.m_Offset = offset;
    }
    const float scaleValues[2] = { scale.x, scale.y };
    const float offsetValues[2] = { offset.x, offset.y };
    PrepareSheetForWrite().SetTextureScaleOffset(ShaderTexturePropertyName(name), scaleValues, offsetValues);
    NotifyPropertyChanged(name);
}

void Material::SetTextureProperty(int32_t name, Texture* texture)
{
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture = texture;
    ShaderPropertySheet& sheet = PrepareSheetForWrite();
    const Shader* shader = m_Shader;
    // Tests the material's own shader, not the error shader that GetShader falls back to. Without
    // it, the texture is kept just in the saved entry.
    if (shader != nullptr && shader->GetRuntime() != nullptr)
        sheet.SetTexture(ShaderTexturePropertyName(name), texture);
    // Runs after the saved entry has changed, since the new texture may clear or set the
    // missing-texture flag.
    CheckTextureReferences();
    NotifyPropertyChanged(name);
    GetTextureStreamingManager().OnMaterialTextureSet(*this);
}

void Material::LogMissingProperty(const char* format, int32_t name) const
{
    if (GetUsableShader() != nullptr)
        LogFormatted(kLogModeError, GetInstanceID(), 0, format, FastPropertyName::GetName(name));
}

// Reads the built sheet, so a name that is saved but not declared by the current shader is not
// found. It then logs an error, if the shader is usable, and returns 0.
float Material::GetFloat(int32_t name)
{
    BuildPropertiesIfNeeded();
    const ShaderPropertySheet* sheet = m_SharedMaterialData != nullptr ? &m_SharedMaterialData->properties : nullptr;
    const int32_t index = sheet != nullptr ? sheet->FindPropertyIndex(name, kShaderPropertyFloat) : -1;
    if (index >= 0)
        return sheet->GetFloatAt(index);
    LogMissingProperty("Material doesn't have a float or range property '%s'", name);
    return 0.0f;
}

ColorRGBAf Material::GetColor(int32_t name)
{
    BuildPropertiesIfNeeded();
    const ShaderPropertySheet* sheet = m_SharedMaterialData != nullptr ? &m_SharedMaterialData->properties : nullptr;
    const int32_t index = sheet != nullptr ? sheet->FindPropertyIndex(name, kShaderPropertyVector) : -1;
    if (index >= 0)
    {
        float value[4];
        sheet->GetVectorAt(index, value);
        return ColorRGBAf(value[0], value[1], value[2], value[3]);
    }
    LogMissingProperty("Material doesn't have a color property '%s'", name);
    return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
}

// Reads the saved map where GetFloat and GetColor read the sheet. Null may therefore also mean
// that the property exists with no texture assigned or with one that does not load; neither case
// is logged here.
Texture* Material::GetTexture(int32_t name)
{
    BuildPropertiesIfNeeded();
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        return saved->second.m_Texture;
    LogMissingProperty("Material doesn't have a texture property '%s'", name);
    return nullptr;
}

bool Material::HasProperty(int32_t name)
{
    BuildPropertiesIfNeeded();
    return m_SharedMaterialData != nullptr && m_SharedMaterialData->properties.HasProperty(name);
}

// Keywords

void Material::RewriteKeywordString()
{
    // Keeps the string in step with the keyword bits, because the string is what is stored and
    // what later loads and shader changes parse. The record must exist, which both callers see to.
    m_SharedMaterialData->keywords.ToString(m_ShaderKeywords);
}

void Material::EnableKeyword(const char* name)
{
    UnshareMaterialData();
    SharedMaterialData& data = EnsureSharedData();
    const int32_t keyword = ShaderKeyword::Create(name);
    // A keyword past the table's capacity has no bit to set.
    if (keyword == kInvalidShaderKeyword || data.keywords.IsEnabled(keyword))
        return;
    data.keywords.Enable(keyword);
    RewriteKeywordString();
    // The shadow caster's variant hash is computed from the keywords, so it is out of date now.
    MarkHashesStale();
}

void Material::DisableKeyword(const char* name)
{
    UnshareMaterialData();
    SharedMaterialData& data = EnsureSharedData();
    const int32_t keyword = ShaderKeyword::Create(name);
    // Nothing changes for a keyword that is already off, so neither the string nor the hashes need
    // work.
    if (!data.keywords.IsEnabled(keyword))
        return;
    data.keywords.Disable(keyword);
    RewriteKeywordString();
    MarkHashesStale();
}

bool Material::IsKeywordEnabled(const char* name)
{
    const int32_t keyword = ShaderKeyword::Create(name);
    return EnsureSharedData().keywords.IsEnabled(keyword);
}

// Drawing

int32_t Material::SetPass(int32_t passIndex, ShaderPassContext& context, int32_t subShaderIndex)
{
    Shader* shader = GetShader();
    const Tintrix::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntime() : nullptr;
    // -1 asks for the active sub-shader. Any other index outside the range, and any pass index
    // outside it, makes the call return -1 with nothing applied.
    if (runtime != nullptr && subShaderIndex == -1)
        subShaderIndex = runtime->m_ActiveSubShader;
    if (runtime == nullptr || subShaderIndex < 0 || subShaderIndex >= runtime->GetSubShaderCount())
        return -1;
    const Tintrix::SubShader& subShader = runtime->GetSubShader(subShaderIndex);
    if (passIndex < 0 || passIndex >= subShader.GetPassCount())
        return -1;
    return ApplyPass(*subShader.GetPass(passIndex), context, shader);
}

int32_t Material::ApplyPass(const Tintrix::Pass& pass, ShaderPassContext& context, Shader* shader)
{
    BuildPropertiesIfNeeded();
    SharedMaterialData& data = EnsureSharedData();
    if ((data.flags & SharedMaterialData::kHashesStale) != 0)
        UpdateHashes();
    // Uses the member again, since UpdateHashes may have put a new record in place of the one data
    // refers to.
    return m_SharedMaterialData->ApplyPass(context, shader, pass, nullptr, nullptr, nullptr);
}

// Hashes the shader, the keywords and the saved maps. Objects count by instance ID and properties
// by name index, so a texture whose contents change under the same ID leaves the result as it was.
// Values held just in the sheet, such as matrices, are not covered.
uint32_t Material::ComputeCRC() const
{
    uint32_t crc = Crc32Begin();
    const InstanceID shader = m_Shader.GetInstanceID();
    crc = Crc32Update(crc, &shader, sizeof(shader));
    // Without a record the keywords are parsed from the string, just as EnsureSharedData would do,
    // so creating the record does not change the result.
    ShaderKeywordSet keywords;
    if (m_SharedMaterialData != nullptr)
        keywords = m_SharedMaterialData->keywords;
    else
        keywords.FromString(m_ShaderKeywords.c_str());
    crc = Crc32Update(crc, keywords.words, sizeof(keywords.words));
    for (const auto& entry : m_SavedProperties.m_TexEnvs)
    {
        const InstanceID texture = entry.second.m_Texture.GetInstanceID();
        crc = Crc32Update(crc, &entry.first, sizeof(entry.first));
        crc = Crc32Update(crc, &entry.second.m_Scale, sizeof(Vector2f));
        crc = Crc32Update(crc, &entry.second.m_Offset, sizeof(Vector2f));
        crc = Crc32Update(crc, &texture, sizeof(texture));
    }
    for (const auto& entry : m_SavedProperties.m_Floats)
    {
        crc = Crc32Update(crc, &entry.first, sizeof(entry.first));
        crc = Crc32Update(crc, &entry.second, sizeof(entry.second));
    }
    for (const auto& entry : m_SavedProperties.m_Colors)
    {
        crc = Crc32Update(crc, &entry.first, sizeof(entry.first));
        crc = Crc32Update(crc, &entry.second, sizeof(ColorRGBAf));
    }
    return Crc32End(crc);
}

// Called before writing, so that the stored maps also contain the defaults the material never
// changed. A built record means that this has already been done.
void Material::CompleteSavedProperties()
{
    if (IsBuiltFlagSet(m_SharedMaterialData))
        return;
    const Shader* shader = GetShader();
    if (shader == nullptr || shader->GetRuntime() == nullptr)
        return;
    // Building captures the defaults the saved maps lack, which is all that is needed here.
    BuildProperties();
}

void Material::InvalidateProperties()
{
    UnshareMaterialData();
    if (m_SharedMaterialData == nullptr)
        return;
    // The saved maps stay, so the next use rebuilds the sheet from them. Values written to the
    // sheet alone are lost.
    m_SharedMaterialData->properties.Clear(false);
    m_SharedMaterialData->flags &= ~SharedMaterialData::kBuilt;
}

void Material::ReplaceShaderInAllMaterials(const Shader* shader)
{
    Shader* errorShader = GetErrorShaderIfLoaded();
    dynamic_array<Object*> materials(kMemTempAlloc);
    Object::FindAllDerivedObjects(&Material::s_TypeRecord, materials, false);
    for (Object* object : materials)
    {
        Material& material = static_cast<Material&>(*object);
        material.UnshareMaterialData();
        SharedMaterialData* data = material.m_SharedMaterialData;
        if (data == nullptr)
            continue;
        // If the error shader is not loaded this becomes null, IsBuilt turns false and the next
        // use builds the record again. The material's own m_Shader is not changed here.
        if (data->shader == shader)
            data->shader = errorShader;
        // The shader's run-time form may have changed under the built record: its render-state
        // key and shadow-caster variant are computed again at the next use.
        data->flags |= SharedMaterialData::kHashesStale;
    }
}

// Built-in materials

Material* Material::GetDefaultMaterial()
{
    // Null until the callback after graphics initialization has made it; unlike the two getters
    // below, this one creates nothing.
    return s_DefaultMaterial;
}

Material* Material::GetStandardMaterial()
{
    return GetOrCreateBuiltinMaterial(s_StandardMaterial, "Standard");
}

Material* Material::GetStencilWriteMaterial()
{
    return GetOrCreateBuiltinMaterial(s_StencilWriteMaterial, "Hidden/Internal-StencilWrite");
}

Material* Material::GetBuiltinOrStandardMaterial()
{
    // No render pipeline asset supplies a default material here.
    return GetStandardMaterial();
}

// Object life

void Material::Reset()
{
    Super::Reset();
    UnshareMaterialData();
    SharedMaterialData& data = EnsureSharedData();
    data.properties.Clear(false);
    data.flags &= ~SharedMaterialData::kBuilt;
    // Cleared before OnShaderChanged, so that the build there fills the maps with the shader's
    // defaults and no old values.
    m_SavedProperties.Clear();
    data.shader = m_Shader;
    // With neither a shader nor a loaded error shader there is nothing to build from, and the
    // settings below keep their values.
    if (data.shader == nullptr && GetErrorShaderIfLoaded() == nullptr)
        return;
    m_EnableInstancingVariants = false;
    m_DoubleSidedGI = false;
    OnShaderChanged();
}

// Brings the record in line with the fields just loaded: keywords and the instancing flag are
// derived again, and the old sheet is dropped. Tag overrides and disabled passes are left alone,
// since Transfer writes them straight into the record.
void Material::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    UnshareMaterialData();
    SharedMaterialData& data = EnsureSharedData();
    data.keywords.FromString(m_ShaderKeywords.c_str());
    data.properties.Clear(false);
    data.flags &= ~SharedMaterialData::kBuilt;
    if (m_EnableInstancingVariants)
        data.flags |= SharedMaterialData::kInstancingVariants;
    else
        data.flags &= ~SharedMaterialData::kInstancingVariants;
    BuildProperties();
}

void Material::CleanupBeforeDestroy()
{
    if (m_SharedMaterialData != nullptr)
    {
        // Job-side acquires racing with this see an unbuilt record and defer to the main thread.
        m_SharedMaterialData->flags &= ~SharedMaterialData::kBuilt;
        // Gives up this material's reference; a record that others have retained lives on until
        // they release it.
        m_SharedMaterialData->Release();
        m_SharedMaterialData = nullptr;
    }
    Super::CleanupBeforeDestroy();
}

// Stored form

template<class TransferFunction>
void Material::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(6);
    Super::Transfer(transfer);
    // Remapping needs the object references alone: the shader here and the textures inside the
    // saved properties.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Shader, "m_Shader");
        transfer.Transfer(m_SavedProperties, "m_SavedProperties");
        return;
    }
    // Must precede the transfers, because the build it may start adds entries to the saved maps
    // written last.
    if constexpr (TransferFunction::IsWriting())
        CompleteSavedProperties();

    transfer.Transfer(m_Shader, "m_Shader");
    transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
    transfer.Align();
    transfer.Transfer(m_LightmapFlags, "m_LightmapFlags");
    transfer.Transfer(m_EnableInstancingVariants, "m_EnableInstancingVariants");
    transfer.Transfer(m_DoubleSidedGI, "m_DoubleSidedGI");
    transfer.Align();
    transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");

    // Tag overrides and disabled passes travel as names; a converting read that finds neither
    // keeps the current ones.
    dynamic_array<StoredTagPair> tags(kMemTempAlloc);
    dynamic_array<core::string> disabledPasses(kMemTempAlloc);
    if constexpr (!TransferFunction::IsReading() || TransferFunction::IsConvertingRead())
    {
        // A material without a record has no overrides or disabled passes, so both lists are
        // written empty.
        if (m_SharedMaterialData != nullptr && !TransferFunction::IsTypeTreeBuild())
        {
            for (const MaterialTagOverride& entry : m_SharedMaterialData->tagOverrides)
            {
                StoredTagPair pair;
                pair.first = ShaderTagID::GetName(ShaderTagID { entry.tag });
                pair.second = ShaderTagID::GetName(ShaderTagID { entry.value });
                tags.push_back(pair);
            }
            // Sorted by tag name, so the stored order does not depend on the order in which
            // overrides were set. Disabled passes keep theirs.
            std::sort(tags.begin(), tags.end(), [](const StoredTagPair& a, const StoredTagPair& b) { return strcmp(a.first.c_str(), b.first.c_str()) < 0; });
            for (int32_t pass : m_SharedMaterialData->disabledPasses)
                disabledPasses.push_back(ShaderTagID::GetName(ShaderTagID { pass }));
        }
    }
    TransferMap(transfer, tags, "stringTagMap");
    transfer.Transfer(disabledPasses, "disabledShaderPasses");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
    {
        UnshareMaterialData();
        SharedMaterialData& data = EnsureSharedData();
        // Emptied first, so the stored lists replace the current ones instead of adding to them.
        data.tagOverrides.clear();
        for (const StoredTagPair& pair : tags)
            data.SetTagOverride(ShaderTagID::Intern(pair.first.c_str()).id, ShaderTagID::Intern(pair.second.c_str()).id);
        data.disabledPasses.clear();
        for (const core::string& pass : disabledPasses)
            data.disabledPasses.push_back(ShaderTagID::Intern(pass.c_str()).id);
    }

    // Reading fills the maps but does not rebuild the sheet; AwakeFromLoad does that once the
    // fields are in place.
    transfer.Transfer(m_SavedProperties, "m_SavedProperties");
}

IMPLEMENT_OBJECT_SERIALIZE(Material)
