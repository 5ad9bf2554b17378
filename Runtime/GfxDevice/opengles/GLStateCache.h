#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/opengles/Api/GLEntryPoints.h"

class GLApiLayer;

// The device's texture-unit state: which texture and packed sampler state each unit holds, and
// the sampler objects made for each packed state.
//
// Packed sampler state: bits 0-1 filter, 2-3 wrap U, 4-5 wrap V, 6-7 wrap W; 512 or more binds
// no sampler object (sampler 0).
class GLStateCache
{
public:
    enum { kUnitCount = 64, kSamplerStateCount = 512 };

    explicit GLStateCache(GLApiLayer& layer);
    ~GLStateCache();

    GLStateCache(const GLStateCache&) = delete;
    GLStateCache& operator=(const GLStateCache&) = delete;

    // Binds the texture with its sampling state to the unit; a unit past the device's count is
    // refused with an error.
    void SetTexture(GLuint texture, GLenum target, int32_t unit, uint32_t samplerState);
    // Forgets the units that hold the texture, so the next bind there is sent.
    void ForgetTexture(GLuint texture);
    // Forgets every unit record; sampler objects are kept.
    void Reset();
    // Deletes the sampler objects.
    void DestroySamplers();

    int32_t GetUnitsInUse() const { return m_UnitsInUse; }

private:
    struct Unit { GLuint texture; uint32_t samplerState; GLenum target; };

    GLApiLayer* m_Layer;
    Unit m_Units[kUnitCount];
    int32_t m_UnitsInUse = 0;
    GLuint m_Samplers[kSamplerStateCount] = {};
};
