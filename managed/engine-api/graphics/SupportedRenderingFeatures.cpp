/*
 * Holds what the active render pipeline supports in lighting and answers the engine's questions
 * about it. One static object is active at a time; the questions read it through get_active, which
 * makes a default one when there is none. The ByRef methods write their answer to an address
 * passed as an integer, and the bool versions wrap them for C++ callers. Most answers are mask
 * tests: a request is supported when it has no bit outside the supported mask.
 */
#include "managed/engine-api/graphics/SupportedRenderingFeatures.h"

#include <cstring>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/core/CoreModule.h"

namespace VorelEngine::Experimental::Rendering
{
namespace
{
const int32_t kBakeTypeMixed = 1;
const int32_t kBakeTypeBaked = 2;

// Writes exactly one byte, so a one-byte bool at the address is filled without touching its
// neighbours. The address is not checked and has to be valid.
void WriteBool(intptr_t result, bool value)
{
    const uint8_t byte = value ? 1 : 0;
    std::memcpy(reinterpret_cast<void*>(result), &byte, 1);
}
}

SupportedRenderingFeatures* SupportedRenderingFeatures::s_Active = nullptr;

void SupportedRenderingFeatures::ctor()
{
    reflectionProbeSupportFlags = 0;
    // 0 states no preference, which sends FallbackMixedLightingModeByRef to the supported modes.
    defaultMixedLightingModes = 0;
    mixedLightingModes = kMixedModeIndirectOnly | kMixedModeSubtractive | kMixedModeShadowmask;
    // 7 is 1 + 2 + 4, so mixed, baked and the remaining type are all allowed.
    lightmapBakeTypes = 7;
    lightmapsModes = 1;
    rendererSupportsLightProbeProxy = true;
    rendererSupportsMotionVectors = true;
    rendererSupportsReceiveShadows = true;
    rendererSupportsReflectionProbes = true;
}

SupportedRenderingFeatures* SupportedRenderingFeatures::NewDefault()
{
    // The constructor is called by hand after the allocation; it is what fills in the default
    // values.
    SupportedRenderingFeatures* features = OrvaneNew<SupportedRenderingFeatures>();
    features->ctor();
    return features;
}

SupportedRenderingFeatures* SupportedRenderingFeatures::get_active()
{
    // Also covers a field that was set to null: the next question gets defaults again.
    if (s_Active == nullptr)
        s_Active = NewDefault();
    return s_Active;
}

void SupportedRenderingFeatures::FallbackMixedLightingModeByRef(intptr_t result)
{
    SupportedRenderingFeatures* features = get_active();
    const int32_t defaults = features->defaultMixedLightingModes;
    const int32_t supported = features->mixedLightingModes;
    int32_t mode = 0;
    // The preference counts only if all its bits are supported, and it has to be a single flag to
    // pick mode 2 or 1; a combination gives 0. Otherwise the highest supported mode wins: if
    // shadowmask is preferred but only subtractive is supported, the result is 1. With nothing
    // supported it is 0 as well, so 0 does not prove that mode 0 is available.
    if (defaults != 0 && (defaults & ~supported) == 0)
        mode = defaults == kMixedModeShadowmask ? 2 : defaults == kMixedModeSubtractive ? 1 : 0;
    else
        mode = (supported & kMixedModeShadowmask) != 0 ? 2 : (supported & kMixedModeSubtractive) != 0 ? 1 : 0;
    std::memcpy(reinterpret_cast<void*>(result), &mode, sizeof(mode));
}

void SupportedRenderingFeatures::IsMixedLightingModeSupportedByRef(int32_t mode, intptr_t result)
{
    SupportedRenderingFeatures* features = get_active();
    // Mixed modes mean nothing unless mixed baking itself is supported. The range check keeps the
    // shift below defined and limits it to the bits 1, 2 and 4.
    if (!IsLightmapBakeTypeSupported(kBakeTypeMixed) || mode < 0 || mode > 2)
    {
        WriteBool(result, false);
        return;
    }
    WriteBool(result, (features->mixedLightingModes & (1 << mode)) != 0);
}

void SupportedRenderingFeatures::IsLightmapBakeTypeSupportedByRef(int32_t bakeType, intptr_t result)
{
    SupportedRenderingFeatures* features = get_active();
    // Mixed lights need baked data and a mode to mix in, so bit 1 in the mask is not enough. With
    // the mask 7 but no mixed modes, asking for 1 gives false.
    if (bakeType == kBakeTypeMixed && ((features->lightmapBakeTypes & kBakeTypeBaked) == 0 || features->mixedLightingModes == 0))
    {
        WriteBool(result, false);
        return;
    }
    // Every requested bit has to be allowed: 6 against the mask 7 leaves 0 and passes, against 2
    // it leaves 4 and fails. A request of 0 passes.
    WriteBool(result, (bakeType & ~features->lightmapBakeTypes) == 0);
}

void SupportedRenderingFeatures::IsLightmapsModeSupportedByRef(int32_t mode, intptr_t result)
{
    // With the default mask 1, mode 1 passes, while 2 & ~1 leaves 2 and fails.
    WriteBool(result, (mode & ~get_active()->lightmapsModes) == 0);
}

bool SupportedRenderingFeatures::IsMixedLightingModeSupported(int32_t mode)
{
    bool supported = false;
    // The local's address travels as an integer, the form in which the engine passes it, so both
    // routes give the same answer.
    IsMixedLightingModeSupportedByRef(mode, reinterpret_cast<intptr_t>(&supported));
    return supported;
}

bool SupportedRenderingFeatures::IsLightmapBakeTypeSupported(int32_t bakeType)
{
    bool supported = false;
    IsLightmapBakeTypeSupportedByRef(bakeType, reinterpret_cast<intptr_t>(&supported));
    return supported;
}
}

namespace
{
using VorelEngine::Experimental::Rendering::SupportedRenderingFeatures;

// A free function taking the object as an explicit first argument, as a constructor entry for the
// runtime.
void SupportedRenderingFeatures_ctor(SupportedRenderingFeatures* self) { self->ctor(); }
void SupportedRenderingFeatures_cctor() { SupportedRenderingFeatures::s_Active = SupportedRenderingFeatures::NewDefault(); }
}

ORVANE_CLASS(SupportedRenderingFeatures, "VorelEngine.Experimental.Rendering", "SupportedRenderingFeatures", kCoreModule, System::Object)
{
    ORVANE_FIELD(reflectionProbeSupportFlags, kOrvaneFieldPrivate);
    ORVANE_FIELD(defaultMixedLightingModes, kOrvaneFieldPrivate);
    ORVANE_FIELD(mixedLightingModes, kOrvaneFieldPrivate);
    ORVANE_FIELD(lightmapBakeTypes, kOrvaneFieldPrivate);
    ORVANE_FIELD(lightmapsModes, kOrvaneFieldPrivate);
    ORVANE_FIELD(rendererSupportsLightProbeProxy, kOrvaneFieldPrivate);
    ORVANE_FIELD(rendererSupportsMotionVectors, kOrvaneFieldPrivate);
    ORVANE_FIELD(rendererSupportsReceiveShadows, kOrvaneFieldPrivate);
    ORVANE_FIELD(rendererSupportsReflectionProbes, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_Active, kOrvaneFieldPrivate);
    // Fills s_Active when the runtime initializes the class.
    ORVANE_STATIC_CONSTRUCTOR(&SupportedRenderingFeatures_cctor);
    ORVANE_METHOD(".ctor", &SupportedRenderingFeatures_ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_active", &SupportedRenderingFeatures::get_active, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("set_active", &SupportedRenderingFeatures::set_active, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("FallbackMixedLightingModeByRef", &SupportedRenderingFeatures::FallbackMixedLightingModeByRef, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("IsMixedLightingModeSupportedByRef", &SupportedRenderingFeatures::IsMixedLightingModeSupportedByRef, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("IsLightmapBakeTypeSupportedByRef", &SupportedRenderingFeatures::IsLightmapBakeTypeSupportedByRef, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("IsLightmapsModeSupportedByRef", &SupportedRenderingFeatures::IsLightmapsModeSupportedByRef, kOrvaneStatic, kOrvaneNotVirtual);
}
