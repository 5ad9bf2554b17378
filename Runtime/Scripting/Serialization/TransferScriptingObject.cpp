/*
 * Binds serializer types to the kind key that selects their command list, then forwards to
 * TransferScriptingObjectWithKey. The serializer travels on as an untyped pointer that the kind's
 * callbacks cast back, so type and key must match in each specialization.
 */
#include "Runtime/Scripting/Serialization/TransferScriptingObject.h"

#include "Runtime/Scripting/Serialization/SerializationCommandBuilder.h"

template<>
void TransferScriptingObject<BinaryStreamRead>(BinaryStreamRead& transfer, ScriptingObjectPtr instance, ScriptingClassPtr scriptClass, MonoScriptCache* cache)
{
    TransferScriptingObjectWithKey(&transfer, kTransferKindBinaryStreamRead, instance, scriptClass, cache);
}

template<>
void TransferScriptingObject<BinaryStreamWrite>(BinaryStreamWrite& transfer, ScriptingObjectPtr instance, ScriptingClassPtr scriptClass, MonoScriptCache* cache)
{
    TransferScriptingObjectWithKey(&transfer, kTransferKindBinaryStreamWrite, instance, scriptClass, cache);
}

template<>
void TransferScriptingObject<ConvertingBinaryRead>(ConvertingBinaryRead& transfer, ScriptingObjectPtr instance, ScriptingClassPtr scriptClass, MonoScriptCache* cache)
{
    TransferScriptingObjectWithKey(&transfer, kTransferKindConvertingBinaryRead, instance, scriptClass, cache);
}

// The one key here with the references-only flag: 7 | 0x100 = 0x107. The low byte still selects
// the handlers of kind 7, while the flag gives a separately cached list that keeps just the fields
// able to hold references.
template<>
void TransferScriptingObject<RemapPPtr>(RemapPPtr& transfer, ScriptingObjectPtr instance, ScriptingClassPtr scriptClass, MonoScriptCache* cache)
{
    TransferScriptingObjectWithKey(&transfer, kTransferKindKeyRemapPPtr, instance, scriptClass, cache);
}

template<>
void TransferScriptingObject<TypeTreeBuild>(TypeTreeBuild& transfer, ScriptingObjectPtr instance, ScriptingClassPtr scriptClass, MonoScriptCache* cache)
{
    TransferScriptingObjectWithKey(&transfer, kTransferKindTypeTreeBuild, instance, scriptClass, cache);
}
