/*
 * Converts the managed arguments of internal calls to native form. The self functions read the
 * pointer stored in a managed object and raise an exception if it is null. The string marshaller
 * converts on demand and keeps the result, and the object array marshaller builds a native list
 * that the binding passes on and may write back afterwards.
 */
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

void* GetNativeSelfOrThrowRaw(ScriptingObjectPtr self)
{
    void* native = GetCachedPtrFromScriptingWrapper(self);
    if (native == nullptr)
        RaiseScriptingException(CreateNullReferenceException());
    return native;
}

void* GetPointerHolderSelfOrThrowRaw(ScriptingObjectPtr self)
{
    // Pointer-holders keep their record where wrappers keep m_CachedPtr.
    void* record = GetCachedPtrFromScriptingWrapper(self);
    if (record == nullptr)
        RaiseScriptingException(CreateArgumentNullException("_vorel_self"));
    return record;
}

// Keeps null and empty apart: a null managed string gives a null pointer, whereas EngineString
// gives an empty string for it. The pointer belongs to the marshaller's own string and must not be
// used after the marshaller is gone.
const char* ScriptingStringMarshaller::CString()
{
    if (managed == nullptr)
        return nullptr;
    return EngineString().c_str();
}

const core::string& ScriptingStringMarshaller::EngineString()
{
    // The flag makes later calls reuse the first result, so the conversion runs at most once per
    // marshaller.
    if (!converted && managed != nullptr)
        engineString = ScriptingStringToUTF8(managed);
    converted = true;
    return engineString;
}

ScriptingObjectArrayMarshaller::ScriptingObjectArrayMarshaller(ScriptingArrayPtr array)
    : m_Array(array)
    , m_Native(NewObjectWithLabel<dynamic_array<Object*>>(kMemTempAlloc, kMemDynamicArray))
{
    const int32_t length = GetScriptingArrayLength(array);
    // The length is known, so the list is sized once. One entry is added per managed element,
    // which keeps indices equal on both sides for WriteBack.
    m_Native->reserve(static_cast<size_t>(length));
    for (int32_t index = 0; index < length; ++index)
        m_Native->push_back(static_cast<Object*>(GetCachedPtrFromScriptingWrapper(*GetScriptingArrayElementPointerAddress(array, index))));
}

ScriptingObjectArrayMarshaller::~ScriptingObjectArrayMarshaller()
{
    // Frees the list with the label it was allocated under. The objects it points to are not owned
    // and stay alive.
    DeleteObjectWithLabel(m_Native, kMemTempAlloc);
}

// Has to be called explicitly, as the destructor does not write anything back. With three managed
// elements, a native list of two replaces the first two and keeps the third, while a list of five
// writes three and ignores the rest.
void ScriptingObjectArrayMarshaller::WriteBack()
{
    // A native that grew its list past the managed array cannot write beyond the array's end.
    const size_t count = m_Native->size();
    const size_t length = static_cast<size_t>(GetScriptingArrayLength(m_Array));
    for (size_t index = 0; index < count && index < length; ++index)
        SetScriptingArrayElementPointer(m_Array, static_cast<int32_t>(index), GetOrCreateScriptingWrapper((*m_Native)[index]));
}
