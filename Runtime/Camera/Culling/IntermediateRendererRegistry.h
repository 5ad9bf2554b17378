#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/OpenHashMap.h"

class IntermediateRendererList;

// The draws script code queued for one camera only: one list per camera instance id, made on
// first use, emptied after the camera renders and at the next frame's clear, dropped with the
// camera. Every id, -1 and -2 included, can hold a list. Main thread only.
class IntermediateRendererRegistry
{
public:
    IntermediateRendererRegistry();
    ~IntermediateRendererRegistry();

    IntermediateRendererRegistry(const IntermediateRendererRegistry&) = delete;
    IntermediateRendererRegistry& operator=(const IntermediateRendererRegistry&) = delete;

    // The camera's list, made empty on first use; null only when memory ran out.
    IntermediateRendererList* GetOrCreateList(int32_t cameraID);
    // The camera's list or null; never makes one.
    IntermediateRendererList* FindList(int32_t cameraID);
    // Destroys the camera's draws from newLength on; nothing for a camera without a list.
    void ClearCameraList(int32_t cameraID, uint32_t newLength);
    void ClearAllLists();
    // Destroys the camera's draws and its list.
    void RemoveCamera(int32_t cameraID);

    uint32_t GetListCount() const { return m_Lists.size(); }

private:
    OpenHashMap<uint32_t, IntermediateRendererList*> m_Lists;
};

// Made at engine start-up, destroyed at shutdown; null outside that time.
IntermediateRendererRegistry* GetIntermediateRendererManager();
