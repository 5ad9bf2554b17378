#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector4f.h"

class GfxDevice;
class Material;
class MeshRenderer;
struct ChartMap;

// One renderer of a GI system as the meta pass draws it.
struct MetaPassRendererEntry
{
    int32_t renderer = 0;                          // instance id
    Vector4f lightmapST { 1.0f, 1.0f, 0.0f, 0.0f };  // real-time lightmap scale and offset in the system
    Vector4f secondST { 1.0f, 1.0f, 0.0f, 0.0f };
};

// Draws the renderers with their materials' "META" pass into a width x height target whose
// pixels are the system's lightmap texels, reads it back, runs the dilation passes (within
// charts when a chart map of the image's size is given; another size is ignored) and halves it
// downsample times into output: RGBA8 for albedo, four half floats for emission. Main thread;
// begins and ends a device frame when called outside one and restores the device state it
// changed on every path. RenderAlbedo fails (logged) without a usable graphics device.
bool RenderAlbedo(int32_t width, int32_t height, const MetaPassRendererEntry* entries, int32_t entryCount, void* output, int32_t downsample,
                  int32_t dilationPasses, const ChartMap* chartMap);
bool RenderEmission(int32_t width, int32_t height, const MetaPassRendererEntry* entries, int32_t entryCount, void* output, int32_t downsample,
                    int32_t dilationPasses, const ChartMap* chartMap);
// The index of the last pass of the active subshader whose light mode is "META"; -1 when none
// or without a shader.
int32_t GetMetaPassIndex(Material& material);

// One material slot of a renderer as the meta pass draws it.
struct MetaDrawItem
{
    Material* material;  // may be null
    int32_t subMesh;
};
// Refills items with the renderer's slots: slot i draws submesh firstSubMesh + i, a statically
// batched renderer's slots past its submesh count the last of them.
void BuildMetaPassDrawList(const MeshRenderer& renderer, dynamic_array<MetaDrawItem>& items);

// The lightmap scale-offset GI drawing lays a renderer out with: both built-in vectors
// ("vorel_LightmapST", "vorel_DynamicLightmapST") of the device's parameter block.
void SetGILightmapSTs(GfxDevice& device, const Vector4f& scaleOffset);
// The same, and also as a per-draw sheet bound to the device, which reaches the pass set up
// last; call after the pass set-up.
void BindGILightmapSTs(GfxDevice& device, const Vector4f& scaleOffset);

// GI's own hidden material of the shader of that name (hide flags 61), kept under cached (an
// instance id) and made again once its shader was replaced or unloaded; null while no such
// shader is found.
Material* GetHiddenGIMaterial(int32_t& cached, const char* shaderName);

// The interned id of a shader property name.
int32_t InternGIPropertyName(const char* text);

// The CPU half, for images read back: dilation passes, then downsamples, into output.
void PostProcessRGBA32(const uint8_t* image, int32_t width, int32_t height, int32_t downsample, int32_t dilationPasses, uint8_t* output,
                       const ChartMap* chartMap);
void PostProcessRGBAHalf(const uint16_t* image, int32_t width, int32_t height, int32_t downsample, int32_t dilationPasses, uint16_t* output,
                         const ChartMap* chartMap);
