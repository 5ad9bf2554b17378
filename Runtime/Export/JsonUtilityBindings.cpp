/*
 * Carries JsonUtility calls from managed code to the native serializer and back. Managed strings
 * and types are converted on the way in, results are wrapped on the way out, and failures become
 * managed exceptions raised from here. Each function is reached through the name it is registered
 * under.
 */
#include "Runtime/Export/JsonUtilityBindings.h"

#include "Modules/JSONSerialize/JsonUtility.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
ScriptingObjectPtr JsonUtility_FromJsonInternal(ScriptingStringPtr json, ScriptingObjectPtr objectToOverwrite, ScriptingObjectPtr type)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = nullptr;
    {
        // The inner block ends the marshaller's life before the raise below leaves the function.
        ScriptingStringMarshaller text(json);
        // A null type is passed on as a null class, leaving its handling to FromJsonInternal.
        ScriptingClassPtr klass = type != nullptr ? GetScriptingClassFromSystemType(type) : nullptr;
        result = JsonUtility::FromJsonInternal(text.EngineString(), objectToOverwrite, klass, &exception);
    }
    if (exception != nullptr)
        RaiseScriptingException(exception);
    return result;
}

ScriptingStringPtr JsonUtility_ToJsonInternal(ScriptingObjectPtr object, int32_t prettyPrint)
{
    // Checked before the native string is built, so nothing is pending when the raise leaves.
    if (object == nullptr)
        RaiseArgumentNullException("obj");
    const core::string text = JsonUtility::ToJsonInternal(object, ScriptingBool(prettyPrint));
    return CreateScriptingStringWithLength(text.c_str(), static_cast<uint32_t>(text.size()));
}
}

void RegisterJsonUtilityBindings()
{
    RegisterInternalCall("VorelEngine.JsonUtility::FromJsonInternal", reinterpret_cast<const void*>(&JsonUtility_FromJsonInternal));
    RegisterInternalCall("VorelEngine.JsonUtility::ToJsonInternal", reinterpret_cast<const void*>(&JsonUtility_ToJsonInternal));
}
