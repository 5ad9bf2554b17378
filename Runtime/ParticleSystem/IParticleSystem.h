#pragma once

// The particle module as the engine core reaches it through its interface slot.
class IParticleSystem
{
public:
    virtual ~IParticleSystem() = default;
    // Before renderers are drawn: every particle system's update job has finished.
    virtual void PrepareForRendering() = 0;
};
