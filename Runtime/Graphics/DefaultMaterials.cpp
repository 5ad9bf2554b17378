/*
 * Asks the custom render pipeline asset for an engine default material by calling a managed method
 * on it. The kind selects the method name, the asset's class is searched for it, and the returned
 * managed object is checked before its native pointer is used as a Material. A step that finds
 * nothing ends the query with null.
 */
#include "Runtime/Graphics/DefaultMaterials.h"

#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// Indexed by BuiltinDefaultMaterialKind, so the names must stay in the order of that enum.
const char* const kDefaultMaterialMethods[kBuiltinDefaultMaterialKindCount] = {
    "GetDefaultMaterial",
    "GetDefaultParticleMaterial",
    "GetDefaultLineMaterial",
    "GetDefaultTerrainMaterial",
    "GetDefaultUIMaterial",
    "GetDefaultUIOverdrawMaterial",
    "GetDefaultUIETC1SupportedMaterial",
    "GetDefault2DMaterial",
};

Material* NativeMaterialOf(ScriptingObjectPtr result)
{
    if (result == nullptr)
        return nullptr;
    // The managed class is checked before the cached pointer is read, because the result may be an
    // object that wraps no native Object.
    ScriptingClassPtr engineObject = GetOrBuildCoreScriptingClasses().Class(kCoreObject);
    if (engineObject == nullptr || !ScriptingClassHasParent(GetScriptingObjectClass(result), engineObject))
        return nullptr;
    Object* native = static_cast<Object*>(GetCachedPtrFromScriptingWrapper(result));
    if (native == nullptr || !native->IsDerivedFrom(&Material::s_TypeRecord))
        return nullptr;
    return static_cast<Material*>(native);
}
}

Material* GetBuiltinDefaultMaterial(int32_t kind)
{
    if (kind < 0 || kind >= kBuiltinDefaultMaterialKindCount)
        return nullptr;
    const GraphicsSettings* settings = GetGraphicsSettings();
    // An id of 0 stands for no pipeline asset.
    if (settings == nullptr || settings->GetCustomRenderPipeline() == 0)
        return nullptr;
    // The settings hold an id, not a pointer, so the asset may be gone by now.
    Object* asset = Object::IDToPointer(settings->GetCustomRenderPipeline());
    ScriptingObjectPtr managedAsset = asset != nullptr ? GetOrCreateScriptingWrapper(asset) : nullptr;
    if (managedAsset == nullptr)
        return nullptr;
    ScriptingMethodPtr method = FindScriptingMethodInClassOrParents(GetScriptingObjectClass(managedAsset), kDefaultMaterialMethods[kind],
        kScriptingMethodInstanceOnly | kScriptingMethodNoParameters);
    if (method == nullptr)
        return nullptr;
    ScriptingInvocation invocation(managedAsset, method);
    invocation.contextInstanceID = asset->GetInstanceID();
    return NativeMaterialOf(InvokeScriptingTableMethod(invocation, nullptr));
}
