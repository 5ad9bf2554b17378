/*
 * Turns managed objects into JSON text and back by running the shared object transfer with a JSON
 * reader or writer. FromJsonInternal copies the text, chooses between overwriting and creating,
 * and turns a reader's error text into a managed exception. ToJsonInternal is ToJsonWithFlags
 * without extra flags.
 */
#include "Modules/JSONSerialize/JsonUtility.h"

#include <cstring>

#include "Modules/JSONSerialize/JsonClassCache.h"
#include "Modules/JSONSerialize/JsonTransferRead.h"
#include "Modules/JSONSerialize/JsonTransferWrite.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/Serialization/TransferScriptingObject.h"

namespace JsonUtility
{
ScriptingObjectPtr OverwriteObjectFromJson(char* text, ScriptingObjectPtr target, core::string& errorText)
{
    JsonTransferRead* reader = CreateJsonTransferReadFromText(text, 0, errorText);
    // Without a reader the target has not been touched yet, and errorText tells the caller why.
    if (reader == nullptr)
        return nullptr;
    // The class comes from the target itself, so a klass passed along with a target plays no part.
    ScriptingClassPtr klass = GetScriptingObjectClass(target);
    TransferScriptingObject(*reader, target, klass, GetJsonClassCache(klass));
    DestroyJsonTransferRead(reader);
    return target;
}

ScriptingObjectPtr CreateObjectFromJson(char* text, ScriptingClassPtr klass, core::string& errorText)
{
    JsonTransferRead* reader = CreateJsonTransferReadFromText(text, 0, errorText);
    if (reader == nullptr)
        return nullptr;
    ScriptingObjectPtr object = CreateScriptingObjectAndConstructLogged(klass);
    // Construction can yield null; the transfer is then skipped, but the reader is still destroyed
    // below.
    if (object != nullptr)
        TransferScriptingObject(*reader, object, klass, GetJsonClassCache(klass));
    DestroyJsonTransferRead(reader);
    return object;
}

ScriptingObjectPtr FromJsonInternal(const core::string& text, ScriptingObjectPtr target, ScriptingClassPtr klass, ScriptingExceptionPtr* exception)
{
    if (target == nullptr && klass == nullptr)
    {
        if (exception != nullptr)
            *exception = CreateArgumentNullException("type");
        return nullptr;
    }
    // The reader parses in place, so it gets a private copy.
    dynamic_array<char> copy(kMemTempAlloc);
    // One byte more than the text for the terminator, so empty text still gives a valid buffer.
    copy.resize_uninitialized(text.size() + 1);
    memcpy(copy.data(), text.c_str(), text.size());
    copy[text.size()] = '\0';
    core::string errorText(kMemTempAlloc);
    ScriptingObjectPtr result = target != nullptr ? OverwriteObjectFromJson(copy.data(), target, errorText) : CreateObjectFromJson(copy.data(), klass, errorText);
    // The error text, not a null result, marks bad JSON, so an object that could not be
    // constructed returns null without an exception from here.
    if (errorText.empty())
        return result;
    if (exception != nullptr)
        *exception = CreateArgumentException("%s", errorText.c_str());
    return nullptr;
}

void ToJsonWithFlags(ScriptingObjectPtr object, core::string& text, bool pretty, TransferFlags flags)
{
    if (object == nullptr)
        return;
    // Hierarchy references are left out whatever flags the caller passes.
    JsonTransferWrite writer(flags | kTransferSkipHierarchyReferences);
    ScriptingClassPtr klass = GetScriptingObjectClass(object);
    TransferScriptingObject(writer, object, klass, GetJsonClassCache(klass));
    writer.OutputToString(text, pretty ? kJsonOutputPretty : kJsonOutputCompact);
}

core::string ToJsonInternal(ScriptingObjectPtr object, bool pretty)
{
    core::string text(kMemTempAlloc);
    ToJsonWithFlags(object, text, pretty, 0);
    return text;
}
}
