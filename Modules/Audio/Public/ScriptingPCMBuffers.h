#pragma once

#include <cstdint>
#include <mutex>

#include "Runtime/Scripting/ScriptingGCHandle.h"

// The two managed float arrays that script PCM readers and script filters fill on the kit's
// threads, each behind its own mutex and held by a strong handle. They are reused, not
// reallocated per call: a request for n floats gets the array with its managed length set to n.
class ScriptingPCMBuffers
{
public:
    enum : uint32_t { kClipReaderLength = 4096 };

    explicit ScriptingPCMBuffers(uint32_t filterLength);
    ~ScriptingPCMBuffers();
    ScriptingPCMBuffers(const ScriptingPCMBuffers&) = delete;
    ScriptingPCMBuffers& operator=(const ScriptingPCMBuffers&) = delete;

    // (Re)creates both arrays under both mutexes, the filter's first.
    void Rebuild(uint32_t filterLength);

    // The clip-reader array sized to count floats. A request above its length grows it under both
    // mutexes, so a reader never writes past the array. Call without holding either mutex.
    ScriptingArrayPtr GetClipReaderArray(uint32_t count);
    // The filter array sized to count floats (at most the length it was built with; larger requests
    // get null). Call with the filter mutex held.
    ScriptingArrayPtr GetFilterArray(uint32_t count);

    std::mutex& GetClipReaderMutex() { return m_ClipReaderMutex; }
    std::mutex& GetFilterMutex() { return m_FilterMutex; }
    uint32_t GetClipReaderCapacity() const { return m_ClipReaderCapacity; }

private:
    ScriptingArrayPtr Resize(ScriptingGCHandle& handle, uint32_t capacity, uint32_t count);

    std::mutex m_FilterMutex;
    std::mutex m_ClipReaderMutex;
    ScriptingGCHandle m_ClipReader;
    ScriptingGCHandle m_Filter;
    uint32_t m_ClipReaderCapacity;
    uint32_t m_FilterCapacity;
};
