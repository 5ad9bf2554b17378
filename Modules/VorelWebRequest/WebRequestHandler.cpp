/*
 * Ties a handler's reference-counted lifetime to its weak link with the managed wrapper.
 */
#include "Modules/VorelWebRequest/WebRequestHandler.h"

#include "Runtime/Allocator/Memory.h"

WebRequestHandler::WebRequestHandler()
    : m_ContentType(kMemWebRequest)
{
}

WebRequestHandler::~WebRequestHandler()
{
    // The derived part is already destroyed here, so the unbind hook runs as the base version.
    BindScriptingObject(nullptr);
}

void WebRequestHandler::Release()
{
    // fetch_sub returns the count before the drop, so 1 marks the last reference.
    if (m_RefCount.fetch_sub(1) == 1)
        DeleteObjectWithLabel(this, kMemWebRequest);
}

void WebRequestHandler::BindScriptingObject(ScriptingObjectPtr wrapper)
{
    if (m_Wrapper.handle != -1)
    {
        OnUnbindScriptingObject();
        GCHandle::Release(m_Wrapper);
    }
    if (wrapper == nullptr)
        return;
    GCHandle::AcquireWeak(m_Wrapper, wrapper);
    OnBindScriptingObject();
}
