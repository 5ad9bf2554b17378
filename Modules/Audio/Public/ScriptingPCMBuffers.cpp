/*
 * Keeps two managed float arrays alive through strong handles and lends them out with their
 * visible length set to the request. Capacity is tracked natively, because the managed length
 * changes from call to call and no longer tells how much storage there is. The reader array grows
 * on demand, while the filter array changes size only through Rebuild.
 */
#include "Modules/Audio/Public/ScriptingPCMBuffers.h"

#include <cstring>

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
ScriptingArrayPtr NewFloatArray(uint32_t length)
{
    ScriptingClassPtr floatClass = GetCommonScriptingClasses().floatClass;
    return floatClass != nullptr ? CreateScriptingArray(floatClass, sizeof(float), static_cast<int32_t>(length)) : nullptr;
}

void Hold(ScriptingGCHandle& handle, ScriptingArrayPtr array)
{
    // A handle of -1 holds nothing. The old handle is released first, since acquiring over it
    // would lose it and keep its array alive.
    if (handle.handle != -1)
        GCHandle::Release(handle);
    if (array != nullptr)
        GCHandle::AcquireStrong(handle, reinterpret_cast<ScriptingObjectPtr>(array));
}

// The managed length a caller sees; the storage behind it stays as created.
void SetManagedLength(ScriptingArrayPtr array, uint32_t length)
{
    // The length field is written as 64 bits, so the 32-bit value is widened first.
    const int64_t value = length;
    std::memcpy(reinterpret_cast<uint8_t*>(array) + kScriptingArrayLengthOffset, &value, sizeof(value));
}
}

ScriptingPCMBuffers::ScriptingPCMBuffers(uint32_t filterLength)
    : m_ClipReaderCapacity(0)
    , m_FilterCapacity(0)
{
    Rebuild(filterLength);
}

ScriptingPCMBuffers::~ScriptingPCMBuffers()
{
    // Takes both mutexes with deadlock avoidance, so neither array is dropped while a holder of
    // its mutex uses it.
    std::scoped_lock lock(m_FilterMutex, m_ClipReaderMutex);
    Hold(m_ClipReader, nullptr);
    Hold(m_Filter, nullptr);
}

void ScriptingPCMBuffers::Rebuild(uint32_t filterLength)
{
    std::lock_guard<std::mutex> filter(m_FilterMutex);
    std::lock_guard<std::mutex> clipReader(m_ClipReaderMutex);
    ScriptingArrayPtr reader = NewFloatArray(kClipReaderLength);
    ScriptingArrayPtr filterArray = NewFloatArray(filterLength);
    Hold(m_ClipReader, reader);
    Hold(m_Filter, filterArray);
    // A failed allocation leaves capacity 0, so the next non-empty reader request allocates again
    // and a filter request gets null.
    m_ClipReaderCapacity = reader != nullptr ? static_cast<uint32_t>(kClipReaderLength) : 0u;
    m_FilterCapacity = filterArray != nullptr ? filterLength : 0;
}

ScriptingArrayPtr ScriptingPCMBuffers::Resize(ScriptingGCHandle& handle, uint32_t capacity, uint32_t count)
{
    ScriptingArrayPtr array = reinterpret_cast<ScriptingArrayPtr>(GetScriptingGCHandleTarget(handle));
    if (array == nullptr || count > capacity)
        return nullptr;
    if (static_cast<uint32_t>(GetScriptingArrayLength(array)) != count)
        SetManagedLength(array, count);
    return array;
}

ScriptingArrayPtr ScriptingPCMBuffers::GetClipReaderArray(uint32_t count)
{
    std::scoped_lock lock(m_FilterMutex, m_ClipReaderMutex);
    if (count > m_ClipReaderCapacity)
    {
        // With 4,096 in place, a request for 10,000 allocates; a later one for 100 reuses that
        // array and just shortens its visible length. If allocation fails, the old array stays.
        ScriptingArrayPtr grown = NewFloatArray(count);
        if (grown == nullptr)
            return nullptr;
        Hold(m_ClipReader, grown);
        m_ClipReaderCapacity = count;
    }
    return Resize(m_ClipReader, m_ClipReaderCapacity, count);
}

ScriptingArrayPtr ScriptingPCMBuffers::GetFilterArray(uint32_t count)
{
    return Resize(m_Filter, m_FilterCapacity, count);
}
