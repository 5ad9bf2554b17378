#pragma once

#include <cstdint>

// A group of bounding spheres whose visibility scripts follow. The group registers itself while
// it lives; the culling system reads the registered groups. Created and destroyed on the main
// thread only.
class CullingGroup
{
public:
    CullingGroup();
    ~CullingGroup();
    CullingGroup(const CullingGroup&) = delete;
    CullingGroup& operator=(const CullingGroup&) = delete;

    // Groups registered now.
    static uint32_t GetRegisteredCount();
};
