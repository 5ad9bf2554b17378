#include "Runtime/Misc/Resources/BuiltinResourceManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Utilities/LazyGlobal.h"

namespace
{
// The spelling start-up redirects the file under: the persistent manager keeps the first
// spelling it is given for a path and looks the redirect up by that spelling.
const char* const kDefaultResourcesPath = "library/vorel default resources";
const char* const kSoftTextureName = "Soft.psd";

struct BuiltinTableRow
{
    int64_t localFileID;
    const char* name;
    const char* className;  // may name a class this engine does not have
};

// Registration order; the content of the file is the build's, these ids are fixed.
const BuiltinTableRow kBuiltinTable[] = {
    { 17, "Internal-ErrorShader.shader", "Shader" },
    { 68, "Internal-Clear.shader", "Shader" },
    { 69, "Internal-Colored.shader", "Shader" },
    { 10001, "Soft.psd", "Texture2D" },
    { 10100, "Arial.ttf", "Material" },
    { 10101, "Font.shader", "Shader" },
    { 10102, "Arial.ttf", "Font" },
    { 10103, "Arial.ttf", "Texture2D" },
    { 10202, "Cube.fbx", "Mesh" },
    { 10206, "New-Cylinder.fbx", "Mesh" },
    { 10207, "New-Sphere.fbx", "Mesh" },
    { 10208, "New-Capsule.fbx", "Mesh" },
    { 10209, "New-Plane.fbx", "Mesh" },
    { 10210, "Quad.fbx", "Mesh" },
    { 10211, "icosphere.fbx", "Mesh" },
    { 10212, "icosahedron.fbx", "Mesh" },
    { 10213, "pyramid.fbx", "Mesh" },
    { 10200, "Sphere.fbx", "Mesh" },
    { 10203, "Cylinder.fbx", "Mesh" },
    { 10204, "Plane.fbx", "Mesh" },
    { 10205, "Capsule.fbx", "Mesh" },
    { 10401, "EscToExit_back.png", "Texture2D" },
    { 10402, "EscToExit_text.png", "Texture2D" },
    { 10411, "WarningSign.psd", "Texture2D" },
    { 10403, "VorelSplash-cube.png", "Texture2D" },
    { 10404, "VorelSplash-cube.png", "Sprite" },
    { 11000, "GameSkin/GameSkin.guiskin", "MonoBehaviour" },
    { 11001, "GameSkin/box.png", "Texture2D" },
    { 11002, "GameSkin/button active.png", "Texture2D" },
    { 11003, "GameSkin/button hover.png", "Texture2D" },
    { 11004, "GameSkin/button on hover.png", "Texture2D" },
    { 11005, "GameSkin/button on.png", "Texture2D" },
    { 11006, "GameSkin/button.png", "Texture2D" },
    { 11007, "GameSkin/horizontal scrollbar thumb.png", "Texture2D" },
    { 11008, "GameSkin/horizontal scrollbar.png", "Texture2D" },
    { 11009, "GameSkin/horizontalslider.png", "Texture2D" },
    { 11010, "GameSkin/slider thumb active.png", "Texture2D" },
    { 11011, "GameSkin/slider thumb.png", "Texture2D" },
    { 11012, "GameSkin/slidert humb hover.png", "Texture2D" },
    { 11013, "GameSkin/toggle active.png", "Texture2D" },
    { 11014, "GameSkin/toggle hover.png", "Texture2D" },
    { 11015, "GameSkin/toggle on hover.png", "Texture2D" },
    { 11016, "GameSkin/toggle on.png", "Texture2D" },
    { 11017, "GameSkin/toggle on active.png", "Texture2D" },
    { 11018, "GameSkin/toggle.png", "Texture2D" },
    { 11019, "GameSkin/vertical scrollbar thumb.png", "Texture2D" },
    { 11020, "GameSkin/vertical scrollbar.png", "Texture2D" },
    { 11021, "GameSkin/verticalslider.png", "Texture2D" },
    { 11022, "GameSkin/window on.png", "Texture2D" },
    { 11023, "GameSkin/window.png", "Texture2D" },
    { 11024, "GameSkin/textfield.png", "Texture2D" },
    { 11025, "GameSkin/textfield on.png", "Texture2D" },
    { 11026, "GameSkin/textfield hover.png", "Texture2D" },
    { 11994, "TemplateAsset", "MonoScript" },
    { 11996, "VisualTreeAsset", "MonoScript" },
    { 11997, "StyleSheet", "MonoScript" },
    { 12001, "GUISkin", "MonoScript" },
    { 15000, "VR/VorelSplash-HolographicTrackingLoss.png", "Texture2D" },
    { 13312, "Tile", "MonoScript" },
    { 13313, "TileBase", "MonoScript" },
    { 17000, "internalskinning.compute", "ComputeShader" },
};

LazyGlobal<BuiltinResourceManager> s_Registry(kMemResource, 16, "", "BuiltinResourceManager");

void LogNotLoaded(const char* name)
{
    LogFormatted(kLogModeError, 0, __LINE__, "The resource %s could not be loaded from the resource file!", name);
}
}

bool BuiltinResourceLess(const BuiltinResource& a, const BuiltinResource& b)
{
    const int order = std::strcmp(a.name, b.name);
    if (order != 0)
        return order < 0;
    if (b.type == nullptr)
        return false;
    if (a.type == nullptr)
        return true;
    return a.type->persistentTypeID < b.type->persistentTypeID;
}

BuiltinResourceManager::BuiltinResourceManager()
    : m_Resources(kMemResource)
    , m_Path(kMemResource)
    , m_Ready(0)
{
}

void BuiltinResourceManager::RegisterBuiltinResources()
{
    m_Resources.clear_dealloc();
    m_Path = kDefaultResourcesPath;
    m_Ready = 1;
    for (const BuiltinTableRow& row : kBuiltinTable)
        RegisterResource(row.localFileID, row.name, FindTypeByName(row.className, 0));
    std::sort(m_Resources.begin(), m_Resources.end(), BuiltinResourceLess);
}

void BuiltinResourceManager::RegisterResource(int64_t localFileID, const char* name, const TypeRecord* type)
{
    const InstanceID id = GetPersistentManager().GetInstanceIDFromPathAndLocalID(m_Path.c_str(), localFileID);
    m_Resources.push_back(BuiltinResource { name, type, localFileID, id });
}

const BuiltinResource* BuiltinResourceManager::Find(const TypeRecord* type, const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const BuiltinResource probe { name, type, 0, 0 };
    const BuiltinResource* found = std::lower_bound(m_Resources.begin(), m_Resources.end(), probe, BuiltinResourceLess);
    if (found == m_Resources.end() || BuiltinResourceLess(probe, *found))
        return nullptr;
    return found;
}

InstanceID BuiltinResourceManager::GetResourceInstanceID(const TypeRecord* type, const char* name) const
{
    const BuiltinResource* entry = Find(type, name);
    return entry != nullptr ? entry->instanceID : 0;
}

Object* BuiltinResourceManager::GetResource(const TypeRecord* type, const char* name)
{
    if (name == nullptr)
        return nullptr;
    if (m_Ready == 0 && std::strcmp(name, kSoftTextureName) == 0)
        return nullptr;
    const InstanceID id = GetResourceInstanceID(type, name);
    Object* object = id != 0 ? Object::IDToPointer(id) : nullptr;
    if (object != nullptr && type != nullptr && object->IsDerivedFrom(type))
        return object;
    LogNotLoaded(name);
    return nullptr;
}

void BuiltinResourceManager::UnloadResource(const TypeRecord* type, const char* name)
{
    const InstanceID id = GetResourceInstanceID(type, name);
    if (id == 0)
        return;
    Object* object = Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad);
    if (object == nullptr)
        return;
    // Not made unpersistent: the id stays bound to its file entry, so the next request reads
    // the object again.
    Object::LockObjectCreation();
    Object::DestroyObjectNoLock(object);
    Object::UnlockObjectCreation();
}

void BuiltinResourceManager::DestroyAllResources()
{
    for (const BuiltinResource& entry : m_Resources)
        Object::DestroySingleObject(Object::IDToPointerThreadSafe(entry.instanceID, kIDToPointerNoLoad));
    m_Resources.clear_dealloc();
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    return *s_Registry.Create();
}

void RegisterBuiltinResources(BuiltinResourceManager& registry)
{
    registry.RegisterBuiltinResources();
}

ScriptingObjectPtr GetBuiltinResourceForType(ScriptingObjectPtr systemType, const core::string& path, ScriptingExceptionPtr* exception)
{
    if (path.empty())
    {
        if (exception != nullptr)
            *exception = CreateArgumentException("Invalid path");
        return nullptr;
    }
    ScriptingClassPtr klass = GetScriptingClassFromSystemType(systemType);
    const TypeRecord* type = klass != nullptr ? FindNativeTypeForScriptingClass(klass) : nullptr;
    Object* object = GetBuiltinResourceManager().GetResource(type, path.c_str());
    ScriptingObjectPtr wrapper = object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
    if (wrapper == nullptr)
        return nullptr;
    ScriptingClassPtr wrapperClass = GetScriptingObjectClass(wrapper);
    if (wrapperClass != klass && !ScriptingClassHasParent(wrapperClass, klass))
        return nullptr;
    return wrapper;
}
