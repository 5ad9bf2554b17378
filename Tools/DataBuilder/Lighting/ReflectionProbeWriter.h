#pragma once

#include "Runtime/BaseClasses/ObjectDefines.h"

#include <cstdint>

#include "Runtime/Math/Vector3f.h"

class GameObject;
class ReflectionProbe;

// The settings of a reflection probe made in code, for fixtures and the sample game; the others
// keep the component's defaults.
struct ReflectionProbeSource
{
    int32_t mode = 0;            // 0 baked, 1 real time, 2 custom
    int32_t refreshMode = 0;     // real time: 0 on awake, 1 every frame, 2 on request
    int32_t timeSlicing = 0;     // real time: 0 faces together, 1 a face a frame, 2 all at once
    int32_t resolution = 128;
    Vector3f boxSize = Vector3f(10.0f, 10.0f, 10.0f);
    Vector3f boxOffset = Vector3f(0.0f, 0.0f, 0.0f);
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float intensity = 1.0f;
    int16_t importance = 1;
    bool boxProjection = false;
    bool hdr = true;
    uint32_t cullingMask = 0xFFFFFFFFu;
    InstanceID bakedTexture = 0;
    InstanceID customTexture = 0;
};

// A reflection probe added to gameObject without awaking it, its values as given (the loader
// clamps them, as for any stored probe); null when the class is not registered. The caller adds
// it to a SerializedFileWriter with its game object. id, when not 0, is the instance id the
// component is made under, such as one bound to a file.
ReflectionProbe* AddReflectionProbe(GameObject& gameObject, const ReflectionProbeSource& source, InstanceID id = 0);
