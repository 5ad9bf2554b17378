#pragma once

#include <cstdint>

class Camera;
class Shader;
struct ShaderPassContext;

// What drawing a camera's built-in textures asks of the render that culled it: the camera's set-up
// on the device, its camera events, and the two scene passes over the culled scene. The camera's
// render supplies it, holding the culling results the passes draw.
class CameraTexturePasses
{
public:
    virtual ~CameraTexturePasses() = default;

    // The camera's matrices and shader constants on the device, without touching the target.
    virtual void SetupRender(Camera& camera, ShaderPassContext& context) = 0;
    // Runs what is registered for the camera event.
    virtual void FireCameraEvent(Camera& camera, int32_t event, ShaderPassContext& context) = 0;
    // The visible scene through its depth pass, with the culling's replacement shader and tag.
    virtual void RenderDepthPass(Camera& camera, ShaderPassContext& context, uint32_t renderFlags) = 0;
    // The visible scene with the sub-shaders of the shader that the tag chooses.
    virtual void RenderReplacementPass(Camera& camera, Shader& shader, const char* tag, ShaderPassContext& context) = 0;
    // The culling found a directional light with shadows, outside a replacement render: its
    // screen-space shadows will read the camera's depth.
    virtual bool CulledDirectionalShadows() const { return false; }
};
