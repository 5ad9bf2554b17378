/*
 * Keeps one record per native GL context and switches the device between them. MakeCurrent points
 * the API layer at a context first and only then looks up or builds its record, since building one
 * can create GL objects, which belong to whichever context is current. The record it selects is
 * the one the vertex array and default framebuffer getters read, and both return an object named 0
 * until a context has been selected.
 */
#include "Runtime/GfxDevice/opengles/Surfaces/GLContextMap.h"

#include "PlatformDependent/iPhonePlayer/Display/GLESPlatform.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLFramebufferSet.h"

namespace
{
const GLContextObject kNoVertexArray = {0, reinterpret_cast<void*>(~uintptr_t(0))};
}

// The framebuffer set receives this record before its vertex array is filled in, which works
// because the set's constructor only stores the pointer.
GLContextRecord::GLContextRecord(void* contextHandle, GLApiLayer& contextLayer)
    : handle(contextHandle)
    , layer(&contextLayer)
    , framebuffers(NewObjectWithLabel<GLFramebufferSet>(kMemGfxDevice, this, contextLayer))
    , vertexArray(contextLayer.GetFeatures().hasVertexArrayObjects ? contextLayer.GenVertexArray() : kNoVertexArray)
{
}

GLContextRecord::~GLContextRecord()
{
    DeleteObjectWithLabel(framebuffers, kMemGfxDevice);
}

GLContextMap::~GLContextMap()
{
    for (auto& entry : m_Records)
        DeleteObjectWithLabel(entry.second, kMemGfxDevice);
}

GLContextRecord* GLContextMap::MakeCurrent(GLApiLayer& layer, void* handle)
{
    if (handle == reinterpret_cast<void*>(kMasterHandle))
    {
        handle = GetCurrentGLContextEntry();
        layer.SetCurrentContext(handle);
        if (m_Master != nullptr)
        {
            m_Current = m_Master;
            m_CurrentHandle = m_MasterHandle;
            layer.ResetState();
            return m_Master;
        }
    }
    else
        layer.SetCurrentContext(handle);

    if (handle != m_CurrentHandle || m_Current == nullptr)
    {
        auto found = m_Records.find(handle);
        if (found == m_Records.end())
        {
            // Read before the insert, after which the map is no longer empty and no record could
            // become master.
            const bool first = m_Records.empty();
            GLContextRecord* record = NewObjectWithLabel<GLContextRecord>(kMemGfxDevice, handle, layer);
            found = m_Records.insert(std::make_pair(handle, record)).first;
            if (first)
            {
                m_Master = record;
                m_MasterHandle = handle;
            }
        }
        m_Current = found->second;
        m_CurrentHandle = handle;
    }
    layer.ResetState();
    return m_Current;
}

GLContextObject GLContextMap::GetVertexArray()
{
    if (m_Current == nullptr)
        return kNoVertexArray;
    GLApiLayer& layer = *m_Current->layer;
    if (layer.GetFeatures().hasVertexArrayObjects && !layer.IsVertexArray(m_Current->vertexArray))
        m_Current->vertexArray = layer.GenVertexArray();
    return m_Current->vertexArray;
}

GLContextObject GLContextMap::GetDefaultFramebuffer() const
{
    if (m_Current == nullptr)
        return GLContextObject{0, kGLNoContext};
    return m_Current->framebuffers->GetDefaultFramebuffer();
}
