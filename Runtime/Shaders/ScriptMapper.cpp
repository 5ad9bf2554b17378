/*
 * Keeps a registry of shaders by name and answers lookups in it. The registry is two maps:
 * instance id to name, which is what gets stored, and a name index derived from it, which lookups
 * use. Adding and removing a shader updates both, and reading stored data refills the first and
 * rebuilds the second from it. A lookup gathers the shaders under one name, picks one by hide
 * flags and, if none resolves, translates the name once through a fixed table of older names and
 * tries again. The static functions work on the mapper in the manager context, so one has to be
 * set there before they can find or remove anything.
 */
#include "Runtime/Shaders/ScriptMapper.h"

#include <cstring>

#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/SerializedData/TransferMap.h"
#include "Runtime/Shaders/Shader.h"

TypeRecord ScriptMapper::s_TypeRecord {};

void RegisterScriptMapperType()
{
    RegisterObjectClass<ScriptMapper>({ "ScriptMapper", "", "Core", 94, kConcreteClass });
}

namespace
{
// In binary 61 is 111101, and a shader counts as hidden built-in when all five of those bits are
// set. Flags of 60 lack the lowest bit, so 60 & 61 gives 60 and the shader is treated like a plain
// one.
const uint32_t kHiddenBuiltinFlags = 61;

// Old name, new name; rows without a new name map to "Legacy Shaders/" and the old name.
struct LegacyShaderName
{
    const char* oldName;
    // GetLegacyShaderName returns this pointer as it stands and adds no prefix, so a row has to
    // spell out the complete new name. A null here would look to callers like a name without a
    // replacement.
    const char* newName;
};

// Spaces in the old names count: " Diffuse" and "Diffuse" are separate rows that lead to the same
// new name. The strings are literals, so a pointer returned from this table stays valid for the
// whole run.
const LegacyShaderName kLegacyShaderNames[] = {
    { "Diffuse", "Legacy Shaders/Diffuse" },
    { "Bumped Specular", "Legacy Shaders/Bumped Specular" },
    { "Bumped Diffuse", "Legacy Shaders/Bumped Diffuse" },
    { "VertexLit", "Legacy Shaders/VertexLit" },
    { "Parallax Specular", "Legacy Shaders/Parallax Specular" },
    { "Parallax Diffuse", "Legacy Shaders/Parallax Diffuse" },
    { "Specular", "Legacy Shaders/Specular" },
    { "Diffuse Detail", "Legacy Shaders/Diffuse Detail" },
    { "Decal", "Legacy Shaders/Decal" },
    { "Reflective/Bumped Diffuse", "Legacy Shaders/Reflective/Bumped Diffuse" },
    { "Reflective/VertexLit", "Legacy Shaders/Reflective/VertexLit" },
    { "Reflective/Parallax Specular", "Legacy Shaders/Reflective/Parallax Specular" },
    { "Reflective/Parallax Diffuse", "Legacy Shaders/Reflective/Parallax Diffuse" },
    { "Reflective/Specular", "Legacy Shaders/Reflective/Specular" },
    { "Reflective/Diffuse", "Legacy Shaders/Reflective/Diffuse" },
    { "Reflective/Bumped VertexLit", "Legacy Shaders/Reflective/Bumped VertexLit" },
    { "Reflective/Bumped Specular", "Legacy Shaders/Reflective/Bumped Specular" },
    { "Reflective/Bumped Unlit", "Legacy Shaders/Reflective/Bumped Unlit" },
    { "Self-Illumin/Bumped Diffuse", "Legacy Shaders/Self-Illumin/Bumped Diffuse" },
    { "Self-Illumin/Parallax Specular", "Legacy Shaders/Self-Illumin/Parallax Specular" },
    { "Self-Illumin/Parallax Diffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse" },
    { "Self-Illumin/Specular", "Legacy Shaders/Self-Illumin/Specular" },
    { "Self-Illumin/Diffuse", "Legacy Shaders/Self-Illumin/Diffuse" },
    { "Self-Illumin/Bumped Specular", "Legacy Shaders/Self-Illumin/Bumped Specular" },
    { "Self-Illumin/VertexLit", "Legacy Shaders/Self-Illumin/VertexLit" },
    { "Transparent/Bumped Diffuse", "Legacy Shaders/Transparent/Bumped Diffuse" },
    { "Transparent/VertexLit", "Legacy Shaders/Transparent/VertexLit" },
    { "Transparent/Parallax Specular", "Legacy Shaders/Transparent/Parallax Specular" },
    { "Transparent/Parallax Diffuse", "Legacy Shaders/Transparent/Parallax Diffuse" },
    { "Transparent/Specular", "Legacy Shaders/Transparent/Specular" },
    { "Transparent/Diffuse", "Legacy Shaders/Transparent/Diffuse" },
    { "Transparent/Bumped Specular", "Legacy Shaders/Transparent/Bumped Specular" },
    { "Transparent/Cutout/VertexLit", "Legacy Shaders/Transparent/Cutout/VertexLit" },
    { "Transparent/Cutout/Soft Edge Unlit", "Legacy Shaders/Transparent/Cutout/Soft Edge Unlit" },
    { "Transparent/Cutout/Specular", "Legacy Shaders/Transparent/Cutout/Specular" },
    { "Transparent/Cutout/Diffuse", "Legacy Shaders/Transparent/Cutout/Diffuse" },
    { "Transparent/Cutout/Bumped Specular", "Legacy Shaders/Transparent/Cutout/Bumped Specular" },
    { "Transparent/Cutout/Bumped Diffuse", "Legacy Shaders/Transparent/Cutout/Bumped Diffuse" },
    { "RenderFX/Skybox Cubed", "Skybox/Cubemap" },
    { "RenderFX/Skybox", "Skybox/6 Sided" },
    { " VertexLit", "Legacy Shaders/VertexLit" },
    { " Diffuse", "Legacy Shaders/Diffuse" },
    { " Glossy", "Legacy Shaders/Specular" },
    { " Bumped", "Legacy Shaders/Bumped Diffuse" },
    { " BumpedSpecular", "Legacy Shaders/Bumped Specular" },
    { "ParallaxBump/Diffuse", "Legacy Shaders/Parallax Diffuse" },
    { "ParallaxBump/Specular", "Legacy Shaders/Parallax Specular" },
    { "Alpha/VertexLit", "Legacy Shaders/Transparent/VertexLit" },
    { "Alpha/Diffuse", "Legacy Shaders/Transparent/Diffuse" },
    { "Alpha/Glossy", "Legacy Shaders/Transparent/Specular" },
    { "Alpha/Bumped", "Legacy Shaders/Transparent/Bumped Diffuse" },
    { "Alpha/BumpedSpecular", "Legacy Shaders/Transparent/Bumped Specular" },
    { "ParallaxBump/AlphaDiffuse", "Legacy Shaders/Transparent/Parallax Diffuse" },
    { "ParallaxBump/AlphaSpecular", "Legacy Shaders/Transparent/Parallax Specular" },
    { "Reflective/Glossy", "Legacy Shaders/Reflective/Specular" },
    { "Reflective/Bumped", "Legacy Shaders/Reflective/Bumped Diffuse" },
    { "Reflective/BumpedSpecular", "Legacy Shaders/Reflective/Bumped Specular" },
    { "ParallaxBump/ReflectDiffuse", "Legacy Shaders/Reflective/Parallax Diffuse" },
    { "ParallaxBump/ReflectSpecular", "Legacy Shaders/Reflective/Parallax Specular" },
    { "Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular" },
    { "Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse" },
    { "Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular" },
    { "Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit" },
    { "Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse" },
    { "Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular" },
    { "Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse" },
    { "Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular" },
    { "Diffuse Fast", "Legacy Shaders/Diffuse Fast" },
    { "Self-Illumin/Glossy", "Legacy Shaders/Self-Illumin/Specular" },
    { "Self-Illumin/Bumped", "Legacy Shaders/Self-Illumin/Bumped Diffuse" },
    { "Self-Illumin/BumpedSpecular", "Legacy Shaders/Self-Illumin/Bumped Specular" },
    { "ParallaxBump/IlluminDiffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse" },
    { "ParallaxBump/IlluminSpecular", "Legacy Shaders/Self-Illumin/Parallax Specular" },
    { " DiffuseDetail", "Legacy Shaders/Diffuse Detail" },
    { " Diffuse (fast)", "Legacy Shaders/Diffuse Fast" },
    { " Decal", "Legacy Shaders/Decal" },
    { "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse" },
    { "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass" },
};

// One registry entry as stored.
struct StoredShaderName
{
    // The reference's 4 + 8 bytes and the name's length word.
    enum : uint64_t { kStoredSize = 12 + 4 };

    PPtr<Shader> first;
    // The label is kMemShader because reading moves this string into m_ObjectToName, which
    // outlives the temporary array of pairs.
    core::string second { kMemShader };

    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // These two names and their order are part of the stored form, so changing either changes
        // the layout of existing data.
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};
}

Shader* ChooseShaderOfName(const dynamic_array<PPtr<Shader> >& candidates)
{
    // For flags 61, 0, 61 in that order, the first shader is taken because there is no choice yet,
    // the second replaces it, and the third is refused, so the second is returned. With two plain
    // shaders the later one wins.
    Shader* choice = nullptr;
    for (const PPtr<Shader>& candidate : candidates)
    {
        // The conversion resolves the reference. It is done once and kept in a local, so the
        // pointer tested for null is the one that is used.
        Shader* shader = candidate;
        if (shader == nullptr)
            continue;
        // The null test lets the first shader that resolves in whatever its flags, so a name held
        // by hidden built-in shaders alone can still be found.
        if (choice == nullptr || (shader->GetHideFlags() & kHiddenBuiltinFlags) != kHiddenBuiltinFlags)
            choice = shader;
    }
    return choice;
}

void NameToObjectMap::Add(InstanceID shader, const core::string& name)
{
    // emplace leaves an existing entry alone and reports false, and the index is then left alone
    // too. Indexing a second name for the same id would leave an entry that Remove cannot reach,
    // because it searches under the stored name.
    if (m_ObjectToName.emplace(shader, name).second)
        m_NameToObject.emplace(name, PPtr<Shader>(shader));
}

bool NameToObjectMap::Remove(InstanceID shader)
{
    ObjectToName::iterator entry = m_ObjectToName.find(shader);
    if (entry == m_ObjectToName.end())
        return false;
    // The search uses the name recorded at registration, not the shader's current one, so a shader
    // renamed since then is still found here.
    auto [first, last] = m_NameToObject.equal_range(entry->second);
    for (NameToObject::iterator named = first; named != last; ++named)
    {
        // Several shaders may share the name, so the id decides which entry goes. No shader has to
        // be loaded for this comparison.
        if (named->second.GetInstanceID() == shader)
        {
            m_NameToObject.erase(named);
            // Erasing invalidates the iterator, so the loop must end before it is advanced. One
            // match is enough, since Add indexes an id once.
            break;
        }
    }
    // This entry supplied the name for the index search, so it has to be erased after that search.
    m_ObjectToName.erase(entry);
    return true;
}

void NameToObjectMap::Clear()
{
    m_ObjectToName.clear();
    m_NameToObject.clear();
}

Shader* NameToObjectMap::FindShader(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    // strlen needs a real string, which the null check above ensures. An unknown name gives an
    // empty range and therefore null.
    auto [first, last] = m_NameToObject.equal_range(core::string(name, strlen(name), kMemTempAlloc));
    // Equal names keep their insertion order in a multimap, and the copy preserves it.
    // ChooseShaderOfName depends on that order to know which shader is later.
    dynamic_array<PPtr<Shader> > candidates(kMemTempAlloc);
    for (NameToObject::const_iterator named = first; named != last; ++named)
        candidates.push_back(named->second);
    return ChooseShaderOfName(candidates);
}

void NameToObjectMap::RebuildNameIndex()
{
    // The walk goes by ascending id, so shaders of one name end up in id order rather than the
    // order they were added. If 20 and then 10 were added as "ab", the index holds 10 and then 20
    // afterwards, which can change the shader a lookup picks.
    m_NameToObject.clear();
    for (const auto& [shader, name] : m_ObjectToName)
        m_NameToObject.emplace(name, PPtr<Shader>(shader));
}

template<class TransferFunction>
void NameToObjectMap::Transfer(TransferFunction& transfer)
{
    dynamic_array<StoredShaderName> pairs(kMemTempAlloc);
    // A reading transfer starts from an empty array. The others, remapping included, need the
    // current entries laid out as pairs first.
    if constexpr (!TransferFunction::IsReading())
    {
        pairs.reserve(m_ObjectToName.size());
        for (const auto& [shader, name] : m_ObjectToName)
            pairs.push_back(StoredShaderName { PPtr<Shader>(shader), name });
    }
    TransferMap(transfer, pairs, "m_ObjectToName");
    if constexpr (TransferFunction::IsReading())
    {
        // Without this, entries from before the read would survive, and emplace would prefer their
        // names to the stored ones.
        m_ObjectToName.clear();
        for (StoredShaderName& pair : pairs)
            m_ObjectToName.emplace(pair.first.GetInstanceID(), std::move(pair.second));
        RebuildNameIndex();
    }
    else if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        // Map keys are const, so changed ids need a new map. Building it separately also lets two
        // ids trade places without colliding halfway. If two ids become equal, the pair that comes
        // first keeps its name.
        ObjectToName remapped;
        for (StoredShaderName& pair : pairs)
            remapped.emplace(pair.first.GetInstanceID(), std::move(pair.second));
        m_ObjectToName.swap(remapped);
    }
}

template<class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // On reading, m_PreloadShaders is tested before its stored value arrives below, so the value
    // already in the object decides. Reader and writer must agree on it and on the flag for the
    // data to line up.
    if ((transfer.GetFlags() & kTransferSkipShaderRegistry) == 0 || m_PreloadShaders)
        transfer.Transfer(m_Shaders, "m_Shaders");
    transfer.Transfer(m_PreloadShaders, "m_PreloadShaders");
}

IMPLEMENT_OBJECT_SERIALIZE(ScriptMapper)

ScriptMapper* GetScriptMapper()
{
    // The cast is unchecked, so the slot must hold a ScriptMapper or null.
    return static_cast<ScriptMapper*>(GetManagerFromContext(kScriptMapperSlot));
}

void ScriptMapper::AddShader(Shader& shader)
{
    const char* name = shader.GetName();
    // The registry gets its own string, so renaming the shader later does not change its entry.
    m_Shaders.Add(shader.GetInstanceID(), core::string(name, strlen(name), kMemShader));
}

void ScriptMapper::RemoveShader(InstanceID shader)
{
    // A shader can go away while no mapper is set, and then there is nothing to do. The result of
    // Remove is ignored, so an unregistered id is harmless.
    if (ScriptMapper* mapper = GetScriptMapper())
        mapper->m_Shaders.Remove(shader);
}

Shader* ScriptMapper::FindShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapper();
    if (mapper == nullptr || name == nullptr)
        return nullptr;
    // The name as given comes first, so a registered shader that still uses an old name is
    // preferred to its replacement.
    if (Shader* shader = mapper->m_Shaders.FindShader(name))
        return shader;
    const char* newName = GetLegacyShaderName(name);
    // This searches the registry directly instead of calling FindShader again, so the table is
    // applied once and the lookup cannot loop.
    return newName != nullptr ? mapper->m_Shaders.FindShader(newName) : nullptr;
}

const char* ScriptMapper::GetLegacyShaderName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const LegacyShaderName& row : kLegacyShaderNames)
    {
        // Case and spaces must match exactly: "diffuse" and "Diffuse " both miss.
        if (strcmp(row.oldName, name) == 0)
            return row.newName;
    }
    return nullptr;
}
