#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"

// A shader or pass tag text interned to a 32-bit id. Texts that differ only in ASCII letter case
// are one tag, spelt as first interned. 0 is the empty tag; the built-in tags and the light-mode
// names have fixed ids. Thread-safe.
struct ShaderTagID
{
    int32_t id = 0;

    bool IsValid() const { return id != 0; }
    bool operator==(const ShaderTagID& other) const { return id == other.id; }
    bool operator!=(const ShaderTagID& other) const { return id != other.id; }

    // 0 for null and the empty text.
    static ShaderTagID Intern(const char* text);
    // Empty for 0; "<unknown tag>" for an id never handed out.
    static core::string GetName(ShaderTagID tag);

    // Creates the table with the built-in tags and light modes; run at engine start-up.
    static void InitializeBuiltinTags();
    static void Cleanup();
};

// The well-known tags, filled by ShaderTagID::InitializeBuiltinTags (ids 1-17).
namespace ShaderTag
{
extern ShaderTagID LIGHTMODE;
extern ShaderTagID SHADOWCASTER;
extern ShaderTagID SHADOWCOLLECTOR;
extern ShaderTagID Vertex;
extern ShaderTagID VertexLM;
extern ShaderTagID VertexLMRGBM;
extern ShaderTagID True;
extern ShaderTagID QUEUE;
extern ShaderTagID REQUIREOPTIONS;
extern ShaderTagID FORCENOSHADOWCASTING;
extern ShaderTagID IGNOREPROJECTOR;
extern ShaderTagID SHADOWSUPPORT;
extern ShaderTagID PASSFLAGS;
extern ShaderTagID RenderType;
extern ShaderTagID DisableBatching;
extern ShaderTagID LodFading;
extern ShaderTagID RenderPipeline;
}

// The light mode a pass declares through its "LIGHTMODE" tag.
enum ShaderLightMode : int32_t
{
    kShaderLightModeAlways = 0,
    kShaderLightModeVertex = 1,
    kShaderLightModeVertexLM = 2,
    kShaderLightModeVertexLMRGBM = 3,
    kShaderLightModeForwardBase = 4,
    kShaderLightModeForwardAdd = 5,
    kShaderLightModePrepassBase = 6,
    kShaderLightModePrepassFinal = 7,
    kShaderLightModeShadowCaster = 8,
    kShaderLightModeShadowCollector = 9,
    kShaderLightModeDeferred = 10,
    kShaderLightModeMeta = 11,
    kShaderLightModeMotionVectors = 12,
    kShaderLightModeNeverExecuted = 13,
    kShaderLightModeSRPDefaultUnlit = 14,
    kShaderLightModeCount = 15,
};

// The tag of the light mode's name ("ALWAYS" ... "SRPDEFAULTUNLIT"); the empty tag outside 0-14
// and before start-up.
ShaderTagID GetShaderLightModeTag(int32_t mode);
