#pragma once

#include <cstdint>

class Camera;
class Material;
struct ShaderPassContext;

// Draws a skybox material around the camera: a unit mesh at the camera's position scaled ten
// times its far plane, under a projection whose far plane is at infinity, lit by the sun. A
// material of exactly six passes draws the six faces of a cube, face i with pass i; any other
// draws a tessellated unit sphere with each of its passes of light mode ALWAYS, VERTEX or
// FORWARDBASE that the material does not disable, applied with context. The device's matrices are
// as before afterwards. Rendering thread only.
void DrawSkybox(Material& material, const Camera& camera, ShaderPassContext& context);
void DrawSkyboxFace(Material& material, int32_t face, ShaderPassContext& context);
void DrawSkySphere(Material& material, ShaderPassContext& context);
// "_WorldSpaceLightPos0" and "_LightColor0" from the scene's sun ((0, 0, -1, 0) and black without
// one), no vertex lights, neutral spherical harmonics and "LIGHTPROBE_SH" off, in context and the
// device's built-in values; they stay set.
void SetSkyboxLightConstants(ShaderPassContext& context);
// Deletes the two vertex buffers, made by the first draw, and forgets the sphere's format; for
// device shutdown.
void ReleaseSkyboxMeshes();
// The sphere's vertex count: eight octahedron triangles, three subdivisions, two horizon
// refinements.
int32_t GetSkySphereVertexCount();
