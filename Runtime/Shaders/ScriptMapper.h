#pragma once

#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/Managers/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Paths/FileUtilities.h"
#include "Runtime/SerializedData/SerializeDefines.h"

class Shader;

// The shader registry: one name per shader, and the shaders of each name in the order they
// were stored or added.
class NameToObjectMap
{
public:
    // Instance id to name; this is what is stored.
    typedef std::map<InstanceID, core::string, std::less<InstanceID>, stl_allocator<std::pair<const InstanceID, core::string>, kMemShader> > ObjectToName;
    // Name to shader, names in byte order, equal names in insertion order; never stored.
    typedef std::multimap<core::string, PPtr<Shader>, PathLess, stl_allocator<std::pair<const core::string, PPtr<Shader> >, kMemShader> > NameToObject;

    // Registers the shader under name; a shader already registered keeps its first name.
    void Add(InstanceID shader, const core::string& name);
    // False when the shader was not registered.
    bool Remove(InstanceID shader);
    void Clear();
    // The shader registered under name, chosen as ChooseShaderOfName does; null when none resolves.
    Shader* FindShader(const char* name) const;

    const ObjectToName& GetObjectToName() const { return m_ObjectToName; }
    const NameToObject& GetNameToObject() const { return m_NameToObject; }

    // "m_ObjectToName" as a "map" of (PPtr<Shader>, string) pairs. Reading replaces the registry
    // (a shader stored twice keeps its first name) and rebuilds the name index; remapping
    // re-keys the stored map only.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "NameToObjectMap"; }

private:
    void RebuildNameIndex();

    ObjectToName m_ObjectToName;
    NameToObject m_NameToObject;
};

// Maps shader names to the shaders the build includes.
class ScriptMapper : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(ScriptMapper, GlobalGameManager)
public:
    explicit ScriptMapper(MemLabelId label) : GlobalGameManager(label) {}

    // The registered shader of that name, chosen as ChooseShaderOfName does; when none resolves,
    // the one of the name's replacement in the legacy table. Null when neither resolves or no
    // script mapper is loaded.
    static Shader* FindShader(const char* name);
    // The newer name of a shader name used by older content; null when the name has none. Exact
    // comparison, applied once.
    static const char* GetLegacyShaderName(const char* name);

    // Registers the shader under its current name.
    void AddShader(Shader& shader);
    // Drops the shader from the loaded script mapper's registry, if one is loaded.
    static void RemoveShader(InstanceID shader);

    NameToObjectMap& GetShaders() { return m_Shaders; }
    bool GetPreloadShaders() const { return m_PreloadShaders; }
    void SetPreloadShaders(bool preload) { m_PreloadShaders = preload; }

    // "m_Shaders" then "m_PreloadShaders". "m_Shaders" travels only when the transfer flags lack
    // kTransferSkipShaderRegistry or m_PreloadShaders is already set.
    DECLARE_OBJECT_SERIALIZE()

protected:
    ~ScriptMapper() override = default;

private:
    NameToObjectMap m_Shaders;
    bool m_PreloadShaders = false;
};

// The loaded script mapper; null when none is loaded.
ScriptMapper* GetScriptMapper();

// The choice among shaders registered under one name, in registration order: references that do
// not resolve are skipped; a later shader replaces the choice unless its hide flags hold all of
// the bits of 61 (built-in, hidden and unsaved). Null when none resolves.
Shader* ChooseShaderOfName(const dynamic_array<PPtr<Shader> >& candidates);

void RegisterScriptMapperType();
