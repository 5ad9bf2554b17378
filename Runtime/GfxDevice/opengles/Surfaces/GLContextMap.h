#pragma once

#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/opengles/Api/GLApiLayer.h"

class GLFramebufferSet;

// What the device keeps for one native GL context it has rendered with: its framebuffers and its
// vertex array object. Lives until the device is destroyed.
struct GLContextRecord
{
    GLContextRecord(void* handle, GLApiLayer& layer);
    ~GLContextRecord();

    GLContextRecord(const GLContextRecord&) = delete;
    GLContextRecord& operator=(const GLContextRecord&) = delete;

    void* handle;
    GLApiLayer* layer;
    GLFramebufferSet* framebuffers;   // owned
    GLContextObject vertexArray;      // {0, -1} without vertex array objects
};

// The native GL contexts of the device, sorted by handle. The first record ever added is the
// master; handle 1 stands for it. Owner thread only.
class GLContextMap
{
public:
    enum : uintptr_t { kMasterHandle = 1 };

    GLContextMap() = default;
    ~GLContextMap();

    GLContextMap(const GLContextMap&) = delete;
    GLContextMap& operator=(const GLContextMap&) = delete;

    // Makes the context of the handle current (handle 1: the calling thread's context, or the
    // master once there is one), creating its record on first sight, and resets the layer's state.
    GLContextRecord* MakeCurrent(GLApiLayer& layer, void* handle);

    GLContextRecord* GetCurrent() const { return m_Current; }
    GLContextRecord* GetMaster() const { return m_Master; }
    size_t GetRecordCount() const { return m_Records.size(); }
    // The current record's vertex array object, made again when GL no longer knows it.
    GLContextObject GetVertexArray();
    GLContextObject GetDefaultFramebuffer() const;
    // Queues the surface's removal in every record's framebuffers but the current one.
    template<class Function> void ForEachOtherContext(Function function)
    {
        for (auto& entry : m_Records)
        {
            if (entry.second != m_Current)
                function(*entry.second);
        }
    }

private:
    typedef std::map<void*, GLContextRecord*, std::less<void*>, stl_allocator<std::pair<void* const, GLContextRecord*>, kMemGfxDevice> > RecordMap;

    RecordMap m_Records;
    void* m_CurrentHandle = nullptr;
    GLContextRecord* m_Current = nullptr;
    void* m_MasterHandle = nullptr;
    GLContextRecord* m_Master = nullptr;
};
