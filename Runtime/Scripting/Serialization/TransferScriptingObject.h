#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

struct MonoScriptCache;
class BinaryStreamRead;
class BinaryStreamWrite;
class ConvertingBinaryRead;
class JsonTransferRead;
class JsonTransferWrite;
class RemapPPtr;
class TypeTreeBuild;

// Transfers the serialized fields of a managed instance with its class's cached command list for
// the serializer's kind. Serializers without a kind transfer no managed fields.
template<class TransferFunction>
inline void TransferScriptingObject(TransferFunction&, ScriptingObjectPtr, ScriptingClassPtr, MonoScriptCache*)
{
}

template<>
void TransferScriptingObject<BinaryStreamRead>(BinaryStreamRead& transfer, ScriptingObjectPtr instance, ScriptingClassPtr scriptClass, MonoScriptCache* cache);
template<>
void TransferScriptingObject<BinaryStreamWrite>(BinaryStreamWrite& transfer, ScriptingObjectPtr instance, ScriptingClassPtr scriptClass, MonoScriptCache* cache);
template<>
void TransferScriptingObject<ConvertingBinaryRead>(ConvertingBinaryRead& transfer, ScriptingObjectPtr instance, ScriptingClassPtr scriptClass, MonoScriptCache* cache);
template<>
void TransferScriptingObject<RemapPPtr>(RemapPPtr& transfer, ScriptingObjectPtr instance, ScriptingClassPtr scriptClass, MonoScriptCache* cache);
template<>
void TransferScriptingObject<TypeTreeBuild>(TypeTreeBuild& transfer, ScriptingObjectPtr instance, ScriptingClassPtr scriptClass, MonoScriptCache* cache);
// The JSON kinds, defined by the JSON module.
template<>
void TransferScriptingObject<JsonTransferRead>(JsonTransferRead& transfer, ScriptingObjectPtr instance, ScriptingClassPtr scriptClass, MonoScriptCache* cache);
template<>
void TransferScriptingObject<JsonTransferWrite>(JsonTransferWrite& transfer, ScriptingObjectPtr instance, ScriptingClassPtr scriptClass, MonoScriptCache* cache);
