#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

class Camera;
struct RenderSurfaceBase;
class RenderTexture;
struct RenderTextureDescriptor;
struct ShaderPassContext;

// Grab passes copy the current render target into a texture that later passes read as a
// property. The textures come from the render-buffer manager and live for one camera: the
// unnamed grab's until the next unnamed grab, each named grab's (one per name, copied once)
// until ReleaseGrabPassTextures. Main thread only.
namespace Tintrix
{
class Pass;

// One grab a render loop prepared before its draws: the texture (in its sheet with its "_ST",
// "_TexelSize" and "_HDR" companions), the surface the copy goes into and the part of the
// target it copies. An unnamed grab is copied at every application, a named one once.
struct PreparedGrab
{
    enum : uint8_t
    {
        kUnnamed = 1 << 0,
        kFilled = 1 << 1,
    };

    explicit PreparedGrab(MemLabelId label) : sheet(label) {}

    ShaderPropertySheet sheet;
    int32_t name = -1;
    RenderTexture* texture = nullptr;
    RenderSurfaceBase* surface = nullptr;
    RectInt rect;
    uint8_t flags = 0;
};

// The grabs one render loop prepared, by grab name; owns its records.
class GrabPassMap
{
public:
    explicit GrabPassMap(MemLabelId label);
    ~GrabPassMap();
    GrabPassMap(const GrabPassMap&) = delete;
    GrabPassMap& operator=(const GrabPassMap&) = delete;

    PreparedGrab* Find(int32_t name) const;
    PreparedGrab& Add(int32_t name);
    size_t GetCount() const { return m_Grabs.size(); }

private:
    MemLabelId m_Label;
    dynamic_array<PreparedGrab*> m_Grabs;
};

// Description of a grab texture for the current target: the active render texture's size,
// depth, dimension and format, else the camera's pixel rectangle and colour format; never
// multisampled, no depth buffer. outCopyRect is the part of the target to copy.
void MakeGrabTextureDesc(const Camera& camera, RenderTextureDescriptor& outDesc, RectInt& outCopyRect);

// The grab texture for the name, created on the device and, with copy, filled from the current
// target. A named grab already taken for this camera comes back unchanged with outReused set.
// Null when the render-buffer manager gives no texture.
RenderTexture* GrabIntoTemporaryTexture(const Camera& camera, int32_t grabName, bool unnamed, bool copy, bool& outReused);

// Grabs into the texture property grabName (-1: "_GrabTexture") of the context's sheet, with
// its texel size and scale-offset. Nothing while no camera renders.
void ApplyGrabPass(int32_t grabName, ShaderPassContext& context);

// Takes the grab pass's texture for the camera's draws into the map, without copying yet, and
// publishes it in the global pass context's sheet. True when the texture is there (also when the
// name was prepared before); false without a camera or a texture.
bool PrepareGrabPass(GrabPassMap& grabs, const Pass& pass, const Camera* camera);

// The prepared grab of the name: copies the current target into it (an unnamed grab every time,
// a named one once) and sets its texture into the context's sheet. Nothing when it was not
// prepared.
void ApplyNamedGrabPass(int32_t grabName, ShaderPassContext& context, const GrabPassMap& grabs);

// Returns every grab texture to the render-buffer manager; after each camera.
void ReleaseGrabPassTextures();
// Forgets the grab textures without returning them, while every object is destroyed.
void ResetGrabPassTextures();
}
