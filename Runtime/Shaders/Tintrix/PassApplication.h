#pragma once

#include <cstdint>

class GfxDevice;
class Shader;
class ShaderPropertySheet;
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceRasterState;
struct DeviceStencilState;
struct ShaderKeywordSet;
struct ShaderPassContext;

// Applying a pass to the device: choosing one variant per stage for the keyword set, binding the
// programs with their values and setting the render states; and the built-in time values every
// program can read. Main thread (or the thread issuing the current camera's device calls).
namespace Tintrix
{
class GrabPassMap;
class Pass;
class PassState;
class SubProgram;

enum { kPassStageCount = 6 };

// States a renderer forces over the pass's own.
struct RenderStateOverride
{
    enum : uint32_t
    {
        kBlend = 1,
        kRaster = 2,
        kDepth = 4,
        kStencil = 8,  // the stencil state and its reference
    };

    uint32_t flags = 0;
    const DeviceBlendState* blend = nullptr;
    const DeviceRasterState* raster = nullptr;
    const DeviceDepthState* depth = nullptr;
    const DeviceStencilState* stencil = nullptr;
    int32_t stencilRef = 0;
};

// Counts a set-pass call and applies the pass by its kind. The vertex channel mask of the chosen
// vertex variant, -1 when there is none or the pass is not a normal one. A grab pass takes its
// texture from grabs when the render loop prepared them, else grabs for the current camera.
// grabs, outPrograms (six) and override may be null.
int32_t ApplyPass(const Pass& pass, int32_t stateKey, const ShaderPropertySheet* materialSheet, ShaderPassContext& context,
    Shader* shader, const GrabPassMap* grabs, SubProgram** outPrograms, const RenderStateOverride* override);

// Chooses the variant of each stage for the context's keywords into programs (six). Variants the
// device refuses are removed from every stage and the choice made again; when no usable choice
// remains, the error shader's first pass is taken instead and the shader queued for a recheck (a
// refusal happened) or a reset. False when the error shader's programs were taken.
bool SelectPrograms(PassState& state, Shader* shader, const ShaderPassContext& context, SubProgram* programs[kPassStageCount]);

// A hash of the values the pass's variants for the keyword set read from the sheet, with the pass
// and the keywords: two materials that give a pass equal hashes feed it the same constants.
uint32_t ComputeConstantsHash(const Pass& pass, const ShaderKeywordSet& keywords, const ShaderPropertySheet& sheet);

// The time values of every program: "_Time", "_LastTime", "_SinTime", "_CosTime", "_PiTime" and
// "vorel_DeltaTime". A negative time takes the time manager's.
void SetBuiltinTimeShaderParams(float time);
// The same on the device with given times; the deltas are clamped to [0.005, 0.2].
void SetBuiltinTimeValues(GfxDevice& device, float time, float deltaTime, float smoothDeltaTime);
}
