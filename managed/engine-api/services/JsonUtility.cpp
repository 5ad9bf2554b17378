/*
 * Converts managed objects to JSON text and back, checking the arguments here and leaving the
 * conversion to two engine internal calls. ToJson and FromJson settle empty input and raise
 * argument exceptions first, then hand over to the Internal methods, which check nothing
 * themselves.
 */
#include "managed/engine-api/services/JsonUtility.h"

#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
OrvaneString* (*s_ToJsonInternal)(OrvaneObject*, bool) = nullptr;
OrvaneObject* (*s_FromJsonInternal)(OrvaneString*, OrvaneObject*, System::Type*) = nullptr;
}

namespace VorelEngine
{
OrvaneString* JsonUtility::ToJsonInternal(OrvaneObject* object, bool prettyPrint)
{
    return OrvaneInternalCall(s_ToJsonInternal, "VorelEngine.JsonUtility::ToJsonInternal(System.Object,System.Boolean)")(object, prettyPrint);
}

OrvaneObject* JsonUtility::FromJsonInternal(OrvaneString* json, OrvaneObject* objectToOverwrite, System::Type* type)
{
    return OrvaneInternalCall(s_FromJsonInternal, "VorelEngine.JsonUtility::FromJsonInternal(System.String,System.Object,System.Type)")(
        json, objectToOverwrite, type);
}

OrvaneString* JsonUtility::ToJson(OrvaneObject* object, bool prettyPrint)
{
    if (object == nullptr)
        return OrvaneNewString("");
    // An engine object gets through only as a MonoBehaviour or a ScriptableObject. A Transform
    // raises here, while a boxed Vector3 is no engine object and goes on to the engine.
    if (OrvaneIsInstance(object, OrvaneClassOf<Object>()) && !OrvaneIsInstance(object, OrvaneClassOf<MonoBehaviour>())
        && !OrvaneIsInstance(object, OrvaneClassOf<ScriptableObject>()))
        OrvaneRaiseArgument("JsonUtility.ToJson does not support engine types.");
    return ToJsonInternal(object, prettyPrint);
}

OrvaneObject* JsonUtility::FromJson(OrvaneString* json, System::Type* type)
{
    // Comes before the type check, so empty text gives null even when the type is null too.
    if (json == nullptr || json->length == 0)
        return nullptr;
    if (type == nullptr)
        OrvaneRaiseArgumentNull("type");
    // IsSubclassOf does not count a type as its own subclass, so Object needs the separate
    // comparison. MonoBehaviour and ScriptableObject get no exemption here, unlike in ToJson.
    if (type->get_IsAbstract() || type->IsSubclassOf(System::TypeOf<Object>()) || type == System::TypeOf<Object>())
    {
        // The tests compare the whole message, punctuation included, so a change of wording must
        // be made there too.
        OrvaneString* message = System::String_Concat3(OrvaneNewString("Cannot deserialize JSON to new instances of type '"), type->get_Name(),
            OrvaneNewString(".'"));
        OrvaneRaise(OrvaneCreateException(OrvaneClassOf<System::ArgumentException>(), OrvaneStringToUTF8(message).c_str()));
    }
    // No object to overwrite is passed, since this form makes a new instance.
    return FromJsonInternal(json, nullptr, type);
}
}

ORVANE_CLASS(VorelEngine::JsonUtility, "VorelEngine", "JsonUtility", kCoreModule, System::Object)
{
    ORVANE_METHOD("ToJsonInternal", &VorelEngine::JsonUtility::ToJsonInternal, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("FromJsonInternal", &VorelEngine::JsonUtility::FromJsonInternal, kOrvaneStatic, kOrvaneNotVirtual);
    // FromJson also names a template in the header, so the cast says which overload's address is
    // taken.
    ORVANE_METHOD("FromJson", static_cast<OrvaneObject* (*)(OrvaneString*, System::Type*)>(&VorelEngine::JsonUtility::FromJson), kOrvaneStatic,
        kOrvaneNotVirtual);
}
