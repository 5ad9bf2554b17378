#pragma once

// Handles to the managed runtime's records as engine code holds them: opaque, pointer-sized, null
// meaning none. The engine never frees them; they live as long as the runtime.

// Any managed object, boxed value, string or array.
struct ScriptingObject
{
};
struct ScriptingString : ScriptingObject
{
};
struct ScriptingArray : ScriptingObject
{
};
typedef ScriptingObject* ScriptingObjectPtr;
typedef ScriptingString* ScriptingStringPtr;
typedef ScriptingArray* ScriptingArrayPtr;
typedef ScriptingObject* ScriptingExceptionPtr;

struct ScriptingClass;
struct ScriptingMethod;
struct ScriptingField;
struct ScriptingType;
struct ScriptingImage;
struct ScriptingDomain;
struct ScriptingThread;
typedef ScriptingClass* ScriptingClassPtr;
typedef ScriptingMethod* ScriptingMethodPtr;
typedef ScriptingField* ScriptingFieldPtr;
typedef ScriptingType* ScriptingTypePtr;
typedef ScriptingImage* ScriptingImagePtr;
typedef ScriptingDomain* ScriptingDomainPtr;
typedef ScriptingThread* ScriptingThreadPtr;
