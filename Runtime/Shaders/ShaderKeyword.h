#pragma once

#include <cstdint>

// Shader keywords: names that select shader variants, each turned once into an index 0-255 of
// one process-wide table. The built-in keywords hold fixed indices. Thread-safe.
enum : int32_t
{
    kMaxShaderKeywords = 256,
    // What a name resolves to once the table is full: it sets and matches no bit of a set.
    kInvalidShaderKeyword = -1,
};

enum BuiltinShaderKeyword : int32_t
{
    kShaderKeywordSpot = 0,
    kShaderKeywordDirectional = 1,
    kShaderKeywordDirectionalCookie = 2,
    kShaderKeywordPoint = 3,
    kShaderKeywordPointCookie = 4,
    kShaderKeywordShadowsDepth = 5,
    kShaderKeywordShadowsScreen = 6,
    kShaderKeywordShadowsCube = 7,
    kShaderKeywordShadowsSoft = 8,
    kShaderKeywordShadowsSplitSpheres = 9,
    kShaderKeywordShadowsSingleCascade = 10,
    kShaderKeywordLightmapOn = 11,
    kShaderKeywordDirLightmapCombined = 12,
    kShaderKeywordDynamicLightmapOn = 13,
    kShaderKeywordLightmapShadowMixing = 14,
    kShaderKeywordShadowsShadowmask = 15,
    kShaderKeywordLightprobeSH = 16,
    kShaderKeywordFogLinear = 17,
    kShaderKeywordFogExp = 18,
    kShaderKeywordFogExp2 = 19,
    kShaderKeywordEmission = 20,
    kShaderKeywordVertexLightOn = 21,
    kShaderKeywordSoftParticlesOn = 22,
    kShaderKeywordHDROn = 23,
    kShaderKeywordLODFadeCrossfade = 24,
    kShaderKeywordInstancingOn = 25,
    kShaderKeywordProceduralInstancingOn = 26,
    kShaderKeywordSinglePassStereo = 27,
    kShaderKeywordETC1ExternalAlpha = 28,
    kShaderKeywordStereoInstancingOn = 29,
    kShaderKeywordStereoMultiviewOn = 30,
    kShaderKeywordStereoCubemapRenderOn = 31,
    kShaderKeywordEditorVisualization = 32,
    kBuiltinShaderKeywordCount = 33,
};

namespace ShaderKeyword
{
// The index of the keyword, adding it when new; names are case-sensitive. Past 256 keywords a
// new name is reported once and gets kInvalidShaderKeyword.
int32_t Create(const char* name);
// The keyword's text; "" for an index no keyword has.
const char* GetName(int32_t index);
// Keywords in the table.
int32_t GetCount();

// Creates the table with the built-in keywords; run at engine start-up.
void StaticInitialize();
void StaticCleanup();
}
