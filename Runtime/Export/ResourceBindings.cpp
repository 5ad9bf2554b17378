/*
 * Serves two script requests: finding a built-in resource by type and path, and starting a scene
 * load by name or build index. Both turn managed strings into engine strings first. They report
 * failure differently: the resource look-up raises a managed exception, while the scene load
 * returns null.
 */
#include "Runtime/Export/ResourceBindings.h"

#include "Runtime/Misc/Resources/BuiltinResourceManager.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

namespace
{
ScriptingObjectPtr Resources_GetBuiltinResource(ScriptingObjectPtr type, ScriptingStringPtr path)
{
    if (type == nullptr)
        RaiseArgumentNullException("type");
    ScriptingStringMarshaller marshalledPath(path);
    // The look-up reports an error by filling the slot instead of raising it. It is raised here,
    // once the look-up has returned and before its result can reach script.
    ScriptingExceptionSlot slot;
    ScriptingObjectPtr resource = GetBuiltinResourceForType(type, marshalledPath.EngineString(), &slot.exception);
    slot.RaiseIfSet();
    return resource;
}

// A new managed AsyncOperation that owns the caller's reference to the load; null when the scene
// cannot be loaded (the scene manager has logged why).
ScriptingObjectPtr SceneManager_LoadSceneAsyncNameIndexInternal(ScriptingStringPtr sceneName, int32_t sceneBuildIndex, int32_t isAdditive,
    int32_t mustCompleteNextFrame)
{
    // Must stay a named local: the c_str() pointer passed below has to remain valid for the whole
    // call.
    ScriptingStringMarshaller name(sceneName);
    LoadSceneOperation* operation = GetSceneManager().LoadSceneByNameOrIndex(name.EngineString().c_str(), sceneBuildIndex,
        ScriptingBool(isAdditive) ? kLoadSceneAdditive : kLoadSceneSingle, ScriptingBool(mustCompleteNextFrame));
    if (operation == nullptr)
        return nullptr;
    ScriptingObjectPtr wrapper = CreateScriptingObject(GetCoreScriptingClasses().Class(kCoreAsyncOperation));
    if (wrapper == nullptr)
    {
        // With no managed object to own the reference, it has to be given up here or it would
        // leak.
        operation->Release();
        return nullptr;
    }
    // Links both ways: the wrapper finds the operation and the operation finds its wrapper. The
    // upcast comes first so that the stored address is that of the AsyncOperation base, matching
    // the class the wrapper was created with.
    SetCachedPtrOnScriptingWrapper(wrapper, static_cast<AsyncOperation*>(operation));
    operation->SetCachedScriptingObject(wrapper);
    return wrapper;
}
}

void RegisterResourceBindings()
{
    RegisterInternalCall("VorelEngine.Resources::GetBuiltinResource", reinterpret_cast<const void*>(&Resources_GetBuiltinResource));
    RegisterInternalCall("VorelEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal",
        reinterpret_cast<const void*>(&SceneManager_LoadSceneAsyncNameIndexInternal));
}
