#pragma once

// What internal-call bindings share: reading the managed `this`, per-call marshalling records
// and the exception slot. Every record lives on the binding's stack for one call and releases
// its temporaries when the call ends, also when it ends by a managed exception.

#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Object;

// The native object behind an engine-object wrapper; a null or destroyed wrapper raises
// NullReferenceException with an empty message.
void* GetNativeSelfOrThrowRaw(ScriptingObjectPtr self);
template<class T>
T* GetNativeSelfOrThrow(ScriptingObjectPtr self)
{
    return static_cast<T*>(GetNativeSelfOrThrowRaw(self));
}

// The record behind a pointer-holder; a null holder or record raises ArgumentNullException "_vorel_self".
void* GetPointerHolderSelfOrThrowRaw(ScriptingObjectPtr self);
template<class T>
T* GetPointerHolderSelfOrThrow(ScriptingObjectPtr self)
{
    return static_cast<T*>(GetPointerHolderSelfOrThrowRaw(self));
}

// Managed booleans arrive as 32-bit values; any non-zero value is true.
inline bool ScriptingBool(int32_t value) { return value != 0; }

// One string argument, converted the first time it is used and only when not null.
struct ScriptingStringMarshaller
{
    bool converted = false;
    core::string engineString;
    ScriptingStringPtr managed;

    explicit ScriptingStringMarshaller(ScriptingStringPtr string) : engineString(kMemString), managed(string) {}

    // NUL-terminated UTF-8; null for a null string.
    const char* CString();
    // Empty for a null string.
    const core::string& EngineString();
};

// A managed array of value elements seen in place: nothing is copied or freed.
template<class T>
struct ScriptingArrayView
{
    dynamic_array<T> elements;

    explicit ScriptingArrayView(ScriptingArrayPtr array) : elements(kMemDynamicArray)
    {
        const int32_t length = GetScriptingArrayLength(array);
        if (length > 0)
            elements.assign_external(static_cast<T*>(GetScriptingArrayElementAddress(array, 0, sizeof(T))), static_cast<size_t>(length));
    }
};

// A managed array of engine objects handed to a native that fills it: native pointers before the
// call, wrappers written back up to the native count after it.
class ScriptingObjectArrayMarshaller
{
public:
    explicit ScriptingObjectArrayMarshaller(ScriptingArrayPtr array);
    ~ScriptingObjectArrayMarshaller();
    ScriptingObjectArrayMarshaller(const ScriptingObjectArrayMarshaller&) = delete;
    ScriptingObjectArrayMarshaller& operator=(const ScriptingObjectArrayMarshaller&) = delete;

    dynamic_array<Object*>& Native() { return *m_Native; }
    // Element i becomes the wrapper of native entry i, for every entry; later elements are kept.
    void WriteBack();

private:
    ScriptingArrayPtr m_Array;
    dynamic_array<Object*>* m_Native;
};

// For natives that report failure instead of raising: raised after the temporaries are released.
struct ScriptingExceptionSlot
{
    ScriptingExceptionPtr exception = nullptr;

    void RaiseIfSet() const
    {
        if (exception != nullptr)
            RaiseScriptingException(exception);
    }
};
