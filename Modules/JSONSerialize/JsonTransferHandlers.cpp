#include "Modules/JSONSerialize/JsonTransferHandlers.h"

#include "Modules/JSONSerialize/JsonTransferRead.h"
#include "Modules/JSONSerialize/JsonTransferWrite.h"
#include "Runtime/Scripting/Serialization/SerializationCommandBuilder.h"
#include "Runtime/Scripting/Serialization/TransferScriptingObject.h"

// Without a script cache the list is built per call, under "TempAlloc" like the rest of a JSON call.
template<>
void TransferScriptingObject<JsonTransferRead>(JsonTransferRead& transfer, ScriptingObjectPtr instance, ScriptingClassPtr scriptClass, MonoScriptCache* cache)
{
    TransferScriptingObjectWithKey(&transfer, kTransferKindJsonTransferRead, instance, scriptClass, cache, kMemTempAlloc);
}

template<>
void TransferScriptingObject<JsonTransferWrite>(JsonTransferWrite& transfer, ScriptingObjectPtr instance, ScriptingClassPtr scriptClass, MonoScriptCache* cache)
{
    TransferScriptingObjectWithKey(&transfer, kTransferKindJsonTransferWrite, instance, scriptClass, cache, kMemTempAlloc);
}
