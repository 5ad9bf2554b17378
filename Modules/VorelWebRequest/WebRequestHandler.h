#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

// What the download and upload handlers share: a reference count (the managed wrapper holds one
// reference from creation, every request using the handler one more; the last release destroys
// the handler on whatever thread that happens), a weak handle to the managed wrapper and a
// content type.
class WebRequestHandler
{
public:
    WebRequestHandler();
    // Unbinds the managed wrapper.
    virtual ~WebRequestHandler();

    WebRequestHandler(const WebRequestHandler&) = delete;
    WebRequestHandler& operator=(const WebRequestHandler&) = delete;

    virtual void OnUnbindScriptingObject() {}
    virtual void OnBindScriptingObject() {}

    void Retain() { m_RefCount.fetch_add(1); }
    // The handler may be gone when this returns.
    void Release();
    // Drops the handle to the previous wrapper and takes a weak one to the new (null: none).
    void BindScriptingObject(ScriptingObjectPtr wrapper);

    const core::string& GetContentType() const { return m_ContentType; }
    void SetContentType(const char* contentType) { m_ContentType.assign(contentType != nullptr ? contentType : ""); }

private:
    std::atomic<int32_t> m_RefCount { 1 };
    ScriptingGCHandle m_Wrapper;  // weak; none until bound
    core::string m_ContentType;
};
