#pragma once

#include <cstdint>

// Per-device geometry written by the CPU every frame and drawn once. Each back end provides its
// own through GfxDevice::CreateDynamicVBO; the device owns it and deletes it under its label.
class DynamicVBO
{
public:
    DynamicVBO() = default;
    virtual ~DynamicVBO() = default;
    DynamicVBO(const DynamicVBO&) = delete;
    DynamicVBO& operator=(const DynamicVBO&) = delete;

    // Start of the render thread's frame `frame`.
    virtual void NewFrame(uint32_t frame) { (void)frame; }
};
