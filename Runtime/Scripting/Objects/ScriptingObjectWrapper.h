#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

class Object;
struct ScriptingGCHandle;
struct TypeRecord;

// Managed wrappers of engine objects: created lazily, bound through m_CachedPtr and kept alive by
// the object's strong handle until the object is destroyed.

int32_t GetInstanceIDFromScriptingWrapper(ScriptingObjectPtr wrapper);  // 0 for null or destroyed
// Binds the wrapper under the object-creation lock; when the object already has a live wrapper,
// that one wins and is answered.
ScriptingObjectPtr ConnectScriptingWrapperToObject(ScriptingObjectPtr wrapper, Object* object);
ScriptingObjectPtr CreateScriptingWrapperForObject(ScriptingClassPtr klass, Object* object);
// Connects first, so the constructor already sees its native object.
ScriptingObjectPtr CreateScriptingWrapperForObjectAndConstruct(ScriptingClassPtr klass, Object* object, ScriptingExceptionPtr* exception);
// Null for null, for a script component without instance and for a class without managed class.
ScriptingObjectPtr GetOrCreateScriptingWrapper(Object* object);
ScriptingObjectPtr GetScriptingWrapperForInstanceID(int32_t instanceID);
// The live wrapper of an object, or null.
ScriptingObjectPtr GetLiveScriptingWrapper(const Object& object);

// Objects without a native half; constructor exceptions are logged.
ScriptingObjectPtr CreateScriptingObjectAndConstructLogged(ScriptingClassPtr klass);
void RunScriptingConstructorLogged(ScriptingObjectPtr object);
// The managed peer of a native record that is not an engine object; its first field holds the record.
ScriptingObjectPtr GetOrCreateScriptingPeer(ScriptingGCHandle* record, ScriptingClassPtr klass);

// The native class a managed class stands for; null outside the VorelEngine.Object hierarchy.
const TypeRecord* FindNativeTypeForScriptingClass(ScriptingClassPtr klass);

namespace Scripting
{
ScriptingObjectPtr CreateScriptableObjectWithType(ScriptingObjectPtr systemType, bool awake);
}
void BindScriptableObjectCreatedWithNew(ScriptingObjectPtr managed);
