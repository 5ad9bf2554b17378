#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

struct MonoScriptCache;

// Transfers the serialized fields of a managed instance with its class's field commands. No
// managed class declares serialized fields yet, so every serializer visits none.
template<class TransferFunction>
inline void TransferScriptingObject(TransferFunction& transfer, ScriptingObjectPtr instance, ScriptingClassPtr scriptClass, MonoScriptCache* cache)
{
    (void)transfer;
    (void)instance;
    (void)scriptClass;
    (void)cache;
}
