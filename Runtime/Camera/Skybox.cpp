/*
 * Draws the sky in a fixed order: device matrices first, then light constants, then passes,
 * because each pass is applied with the context those constants were written to. DrawSkybox sets
 * up the frame and picks cube or sphere from the pass count and the shader's flag. Both drawing
 * routines find their passes through ActivePass, drop those the material disables, apply the pass
 * and issue the draw through DrawVertices. The vertex buffers live in the file-wide s_Meshes, are
 * built on first use, and persist until ReleaseSkyboxMeshes.
 */
#include "Runtime/Camera/Skybox.h"

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/DeviceMatricesState.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightShaderSetup.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Math/SphericalHarmonics/SphericalHarmonicsL2.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTagID.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The four bytes are equal, so the colour reads as 1.0 in each component whatever the channel
// order.
const uint32_t kWhite = 0xFFFFFFFFu;
// The devices here keep the default infinite-projection epsilon.
const float kInfiniteProjectionEpsilon = 1.0f;
// One mask serves both meshes, since the cube's uv and the sphere's direction both travel in
// texture coordinate 0.
const uint32_t kSkyChannels = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);

// Must match SkyVertexFormat(2) byte for byte: position at 0, colour at 12, uv at 16, so 12 + 4 +
// 8 = 24 bytes.
struct CubeVertex
{
    float position[3];
    uint32_t color;
    float uv[2];
};
static_assert(sizeof(CubeVertex) == 24);

// Must match SkyVertexFormat(3): the direction sits at offset 16 as a three-float texture
// coordinate, so 12 + 4 + 12 = 28 bytes.
struct SphereVertex
{
    Vector3f position;
    uint32_t color;
    Vector3f direction;
};
static_assert(sizeof(SphereVertex) == 28);

// Six faces of two triangles each, in pass order: +z, -z, +x, -x, +y, -y.
const CubeVertex kCube[36] = {
    { { -1, 1, 1 }, kWhite, { 0, 1 } }, { { 1, 1, 1 }, kWhite, { 1, 1 } }, { { 1, -1, 1 }, kWhite, { 1, 0 } },
    { { -1, 1, 1 }, kWhite, { 0, 1 } }, { { 1, -1, 1 }, kWhite, { 1, 0 } }, { { -1, -1, 1 }, kWhite, { 0, 0 } },
    { { 1, 1, -1 }, kWhite, { 0, 1 } }, { { -1, 1, -1 }, kWhite, { 1, 1 } }, { { -1, -1, -1 }, kWhite, { 1, 0 } },
    { { 1, 1, -1 }, kWhite, { 0, 1 } }, { { -1, -1, -1 }, kWhite, { 1, 0 } }, { { 1, -1, -1 }, kWhite, { 0, 0 } },
    { { 1, 1, 1 }, kWhite, { 0, 1 } }, { { 1, 1, -1 }, kWhite, { 1, 1 } }, { { 1, -1, -1 }, kWhite, { 1, 0 } },
    { { 1, 1, 1 }, kWhite, { 0, 1 } }, { { 1, -1, -1 }, kWhite, { 1, 0 } }, { { 1, -1, 1 }, kWhite, { 0, 0 } },
    { { -1, 1, -1 }, kWhite, { 0, 1 } }, { { -1, 1, 1 }, kWhite, { 1, 1 } }, { { -1, -1, 1 }, kWhite, { 1, 0 } },
    { { -1, 1, -1 }, kWhite, { 0, 1 } }, { { -1, -1, 1 }, kWhite, { 1, 0 } }, { { -1, -1, -1 }, kWhite, { 0, 0 } },
    { { -1, 1, -1 }, kWhite, { 0, 1 } }, { { 1, 1, -1 }, kWhite, { 1, 1 } }, { { 1, 1, 1 }, kWhite, { 1, 0 } },
    { { -1, 1, -1 }, kWhite, { 0, 1 } }, { { 1, 1, 1 }, kWhite, { 1, 0 } }, { { -1, 1, 1 }, kWhite, { 0, 0 } },
    { { -1, -1, 1 }, kWhite, { 0, 1 } }, { { 1, -1, 1 }, kWhite, { 1, 1 } }, { { 1, -1, -1 }, kWhite, { 1, 0 } },
    { { -1, -1, 1 }, kWhite, { 0, 1 } }, { { 1, -1, -1 }, kWhite, { 1, 0 } }, { { -1, -1, -1 }, kWhite, { 0, 0 } },
};
// 36 vertices of 24 bytes; this is also the size uploaded to the cube's buffer.
static_assert(sizeof(kCube) == 864);

// The cube stands alone, while the three sphere fields are filled together by EnsureSphere. The
// buffers are owned and deleted here; the format is a borrowed pointer and is merely dropped.
struct SkyboxMeshes
{
    GfxBuffer* cube = nullptr;
    GfxBuffer* sphere = nullptr;
    int32_t sphereVertexCount = 0;
    MeshVertexFormat* sphereFormat = nullptr;
};
SkyboxMeshes s_Meshes;

struct Triangle
{
    Vector3f a, b, c;
};

// Midpoint on the unit sphere: the chord's middle lies inside the sphere, so it is pushed back out
// to length 1. For (1, 0, 0) and (0, 1, 0) the middle (0.5, 0.5, 0) has length 0.707 and becomes
// (0.707, 0.707, 0). Opposite points would give a zero length to divide by; edges that start from
// the octahedron never join such points.
Vector3f Midpoint(const Vector3f& a, const Vector3f& b)
{
    const Vector3f middle = (a + b) * 0.5f;
    return middle * (1.0f / Magnitude(middle));
}

// Replaces each triangle by four, so three rounds take 8 to 32, 128 and 512. Triangles that share
// an edge compute the same midpoint for it, which keeps the surface closed.
void Subdivide(std::vector<Triangle>& triangles)
{
    std::vector<Triangle> finer;
    finer.reserve(triangles.size() * 4);
    for (const Triangle& t : triangles)
    {
        const Vector3f s = Midpoint(t.a, t.b), u = Midpoint(t.a, t.c), v = Midpoint(t.b, t.c);
        // The three corner triangles and the middle one list their vertices in the parent's
        // winding, so facing survives every round.
        finer.push_back({ t.a, s, u });
        finer.push_back({ s, t.b, v });
        finer.push_back({ v, u, s });
        finer.push_back({ t.c, u, v });
    }
    triangles.swap(finer);
}

// Triangles near the horizon (every vertex within threshold of it) are split once more: a
// triangle at the apex opposite their flattest edge, the rest along the shorter diagonal.
void RefineHorizon(std::vector<Triangle>& triangles, float threshold)
{
    std::vector<Triangle> refined;
    refined.reserve(triangles.size() * 3);
    for (const Triangle& t : triangles)
    {
        // One vertex beyond the threshold is enough to pass the triangle through unchanged.
        if (std::fabs(t.a.y) > threshold || std::fabs(t.b.y) > threshold || std::fabs(t.c.y) > threshold)
        {
            refined.push_back(t);
            continue;
        }
        // Edges ab, bc, ca with their opposite vertices; ties go to the later edge.
        const Vector3f edges[3][3] = { { t.a, t.b, t.c }, { t.b, t.c, t.a }, { t.c, t.a, t.b } };
        int32_t flattest = 0;
        for (int32_t edge = 1; edge < 3; ++edge)
        {
            // With heights 0, 0 and 0.2 the differences are 0, 0.2 and 0.2, so edge ab stays
            // flattest and c becomes the apex.
            if (std::fabs(edges[edge][0].y - edges[edge][1].y) <= std::fabs(edges[flattest][0].y - edges[flattest][1].y))
                flattest = edge;
        }
        const Vector3f& p = edges[flattest][0];
        const Vector3f& q = edges[flattest][1];
        const Vector3f& v = edges[flattest][2];
        // The two steeper edges are split and the flattest, p to q, stays whole. That leaves the
        // apex triangle v, s, u and the quad s, p, q, u, which is cut in two below.
        const Vector3f s = Midpoint(v, p), u = Midpoint(v, q);
        refined.push_back({ v, s, u });
        // The quad is cut from s to q when that is the shorter diagonal, otherwise from u to p,
        // which also takes ties. Both cuts keep the parent's winding.
        if (Magnitude(u - p) > Magnitude(s - q))
        {
            refined.push_back({ s, p, q });
            refined.push_back({ u, s, q });
        }
        else
        {
            refined.push_back({ u, s, p });
            refined.push_back({ u, p, q });
        }
    }
    triangles.swap(refined);
}

// Builds the sphere as a plain triangle list, with shared corners repeated. The second refinement
// uses a narrower band, so triangles close to the horizon are split twice. The result depends on
// no input, so separate calls agree on the vertex count.
std::vector<SphereVertex> BuildSkySphere()
{
    const Vector3f px(1, 0, 0), nx(-1, 0, 0), py(0, 1, 0), ny(0, -1, 0), pz(0, 0, 1), nz(0, 0, -1);
    // All eight faces are wound alike, with (b - a) x (c - a) pointing to the centre, as on the
    // cube, because the sky is seen from inside.
    std::vector<Triangle> triangles = {
        { py, nz, px }, { py, px, pz }, { py, pz, nx }, { py, nx, nz },
        { ny, px, nz }, { ny, pz, px }, { ny, nx, pz }, { ny, nz, nx },
    };
    for (int32_t level = 0; level < 3; ++level)
        Subdivide(triangles);
    RefineHorizon(triangles, 0.5f);
    RefineHorizon(triangles, 0.25f);
    std::vector<SphereVertex> vertices;
    vertices.reserve(triangles.size() * 3);
    for (const Triangle& t : triangles)
    {
        // On a unit sphere a point is also its own direction from the centre, so the corner fills
        // both fields.
        for (const Vector3f& corner : { t.a, t.b, t.c })
            vertices.push_back({ corner, kWhite, corner });
    }
    return vertices;
}

// Passes a null buffer back when creation fails, without trying to upload; callers must test the
// result before drawing.
GfxBuffer* MakeVertexBuffer(GfxDevice& device, const void* data, uint32_t size, uint32_t stride)
{
    GfxBufferDesc desc;
    desc.size = size;
    desc.stride = stride;
    desc.target = GfxBufferDesc::kTargetVertex;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    if (buffer != nullptr)
        device.InitializeBuffer(buffer, data, 0);
    return buffer;
}

// Position, colour and a texture coordinate of uvDimension floats, in one stream.
MeshVertexFormat& SkyVertexFormat(uint8_t uvDimension)
{
    // Offsets 0, 12 and 16 are those of both vertex structs. Changing a struct means changing this
    // layout and the strides passed to DrawVertices.
    VertexChannelsInfo layout = {};
    layout.channels[kVertexChannelPosition] = ChannelInfo { 0, 0, kChannelFormatFloat32, 3 };
    layout.channels[kVertexChannelColor] = ChannelInfo { 0, 12, kChannelFormatUNorm8, 4 };
    layout.channels[kVertexChannelTexCoord0] = ChannelInfo { 0, 16, kChannelFormatFloat32, uvDimension };
    return GetMeshVertexFormat(layout);
}

// Builds and uploads the sphere once. If the buffer cannot be made it stays null, so the next call
// goes through the whole build again.
bool EnsureSphere(GfxDevice& device)
{
    if (s_Meshes.sphere != nullptr)
        return true;
    const std::vector<SphereVertex> vertices = BuildSkySphere();
    s_Meshes.sphereFormat = &SkyVertexFormat(3);
    s_Meshes.sphere = MakeVertexBuffer(device, vertices.data(), uint32_t(vertices.size() * sizeof(SphereVertex)), sizeof(SphereVertex));
    s_Meshes.sphereVertexCount = int32_t(vertices.size());
    return s_Meshes.sphere != nullptr;
}

// first and count are in vertices, not triangles, and should be multiples of three.
void DrawVertices(GfxDevice& device, GfxBuffer* buffer, uint32_t stride, VertexDeclaration* declaration, int32_t first, int32_t count)
{
    VertexStreamSource stream;
    stream.buffer = buffer;
    stream.stride = stride;
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    range.firstVertex = first;
    range.vertexCount = count;
    device.DrawBuffers(nullptr, 0, &stream, 1, &range, 1, declaration);
}

// The pass of the material's active sub-shader; null when there is none.
const Tintrix::Pass* ActivePass(const Material& material, int32_t index, int32_t& count)
{
    // count is written even when index is out of range, so callers can pass 0 just to learn the
    // pass count. For a one-pass shader, index 1 yields null with count 1.
    const Shader* shader = material.GetShader();
    const Tintrix::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntime() : nullptr;
    count = runtime != nullptr && runtime->GetSubShaderCount() > 0 ? runtime->GetActiveSubShader().GetPassCount() : 0;
    // A count above 0 implies a non-null runtime, so the range test also guards the dereference.
    return index >= 0 && index < count ? runtime->GetActiveSubShader().GetPass(index) : nullptr;
}

// The material is asked by light mode tag rather than by pass, so passes sharing a light mode are
// disabled together. Without shared data the pass counts as enabled.
bool IsPassDisabled(Material& material, const Tintrix::Pass& pass)
{
    SharedMaterialData* data = material.EnsurePropertiesUpToDate();
    if (data == nullptr)
        return false;
    // The answer is read before Release, after which data must not be touched.
    const bool disabled = data->IsPassDisabled(GetShaderLightModeTag(pass.m_LightMode).id);
    data->Release();
    return disabled;
}

int32_t InternPropertyName(const char* text)
{
    FastPropertyName name;
    name.Init(text);
    return name.index;
}

// The camera's projection with its near plane pulled in a hundredfold and its far plane at
// infinity, so that the far-away sky mesh stays inside the depth range.
Matrix4x4f InfiniteSkyProjection(const Camera& camera, float epsilonScale)
{
    const float nearPlane = 0.01f * camera.GetNear();
    // An oblique matrix would carry clip-plane terms elsewhere in its third row, which the writes
    // below do not replace.
    Matrix4x4f projection = camera.GetNonObliqueProjectionMatrix(nearPlane);
    const float epsilon = epsilonScale * 0.000001f;
    // At distance d the depth after the divide is (1 - epsilon) - nearPlane * (2 - epsilon) / d.
    // That is -1 at the near plane and approaches 1 - epsilon, here 0.999999, so even the farthest
    // vertex stays just short of the far limit of 1.
    projection.Get(2, 2) = epsilon - 1.0f;
    projection.Get(3, 2) = -1.0f;
    projection.Get(2, 3) = nearPlane * (epsilon - 2.0f);
    return projection;
}
}

// Rebuilds the whole sphere on each call and touches neither the device nor s_Meshes, so it is
// costly but works before any draw.
int32_t GetSkySphereVertexCount()
{
    return int32_t(BuildSkySphere().size());
}

void SetSkyboxLightConstants(ShaderPassContext& context)
{
    // The names are interned on the first call and the indices kept for later ones.
    static const int32_t lightPosition = InternPropertyName("_WorldSpaceLightPos0");
    static const int32_t lightColor = InternPropertyName("_LightColor0");
    Vector4f towardsSun(0.0f, 0.0f, -1.0f, 0.0f), sunColor(0.0f, 0.0f, 0.0f, 0.0f);
    const RenderSettings* settings = GetRenderSettings();
    if (Light* sun = settings != nullptr ? settings->GetSun() : nullptr)
    {
        // A light shines along its local +z, so local -z points back towards it. An unrotated sun
        // gives (0, 0, -1), the same as the default above; w = 0 marks a direction rather than a
        // position.
        const Vector3f direction = sun->GetGameObject().QueryTransform()->TransformDirection(Vector3f(0.0f, 0.0f, -1.0f));
        towardsSun = Vector4f(direction.x, direction.y, direction.z, 0.0f);
        const ColorRGBAf& color = sun->GetLightData().finalColor;
        sunColor = Vector4f(color.r, color.g, color.b, color.a);
    }
    context.properties.SetVector(lightPosition, towardsSun, 0);
    context.properties.SetVector(lightColor, sunColor, 0);
    GfxDevice& device = GetGfxDevice();
    SetVertexLightConstants(0, nullptr, nullptr, context.keywords, context.properties, device.GetViewMatrix());
    // Takes the values from the property sheet, so it has to follow the SetVector calls.
    PushLightBuiltins(context.properties, device);
    int32_t firstSH = -1;
    if (FindBuiltinVector("vorel_SHAr", &firstSH))
    {
        // Every vector is zero except the last; with seven of them, index 6 gets w = 1.
        for (int32_t i = 0; i < SphericalHarmonicsL2::kShaderConstantCount; ++i)
            device.SetBuiltinVector(firstSH + i, Vector4f(0.0f, 0.0f, 0.0f, i == SphericalHarmonicsL2::kShaderConstantCount - 1 ? 1.0f : 0.0f));
    }
    context.keywords.Disable(kShaderKeywordLightprobeSH);
}

void DrawSkyboxFace(Material& material, int32_t face, ShaderPassContext& context)
{
    int32_t passCount = 0;
    const Tintrix::Pass* pass = ActivePass(material, face, passCount);
    GfxDevice& device = GetGfxDevice();
    // A missing or disabled pass leaves this face undrawn; the other faces are unaffected.
    if (pass == nullptr || IsPassDisabled(material, *pass))
        return;
    MeshVertexFormat& format = SkyVertexFormat(2);
    if (s_Meshes.cube == nullptr)
        s_Meshes.cube = MakeVertexBuffer(device, kCube, sizeof(kCube), sizeof(CubeVertex));
    const int32_t channels = material.ApplyPass(*pass, context, material.GetShader());
    if (channels < 0 || s_Meshes.cube == nullptr)
        return;
    // Face 2 starts at vertex 12, the +x face in kCube.
    DrawVertices(device, s_Meshes.cube, sizeof(CubeVertex), format.GetVertexDeclaration(device, kSkyChannels), face * 6, 6);
}

void DrawSkySphere(Material& material, ShaderPassContext& context)
{
    GfxDevice& device = GetGfxDevice();
    if (!EnsureSphere(device))
        return;
    int32_t passCount = 0;
    // Called for the count alone; the returned pass is ignored.
    ActivePass(material, 0, passCount);
    for (int32_t index = 0; index < passCount; ++index)
    {
        const Tintrix::Pass* pass = ActivePass(material, index, passCount);
        const int32_t mode = pass->m_LightMode;
        if ((mode != kShaderLightModeAlways && mode != kShaderLightModeVertex && mode != kShaderLightModeForwardBase) || IsPassDisabled(material, *pass))
            continue;
        // A pass that cannot be applied is skipped, and later passes still get their turn.
        if (material.ApplyPass(*pass, context, material.GetShader()) < 0)
            continue;
        DrawVertices(device, s_Meshes.sphere, sizeof(SphereVertex), s_Meshes.sphereFormat->GetVertexDeclaration(device, kSkyChannels), 0, s_Meshes.sphereVertexCount);
    }
}

void DrawSkybox(Material& material, const Camera& camera, ShaderPassContext& context)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // Restores the matrices when it goes out of scope, so it must be a named local created before
    // the first matrix is changed.
    DeviceMatricesState saved(device);
    Matrix4x4f world;
    world.SetTranslate(camera.GetPosition());
    const float scale = 10.0f * camera.GetFar();
    Matrix4x4f scaling;
    scaling.SetScale(Vector3f(scale, scale, scale));
    // Scaling applies to the vertex first and the translation after it. For a camera at (5, 0, 0)
    // with far plane 1000, corner (1, 1, 1) lands at (10005, 10000, 10000).
    world.MultiplyInPlace(scaling);
    device.SetProjectionMatrix(InfiniteSkyProjection(camera, kInfiniteProjectionEpsilon));
    // Must follow the new projection, or the combined matrix would still hold the old one. The
    // view matrix is not set here, so the caller's is used.
    device.UpdateViewProjectionMatrix();
    device.SetWorldMatrix(world);
    SetSkyboxLightConstants(context);
    // Six passes draw the cube face by face unless the shader's parsed flag bit 0 asks for the sphere.
    int32_t passCount = 0;
    // A material without a shader gives count 0, takes the sphere branch and draws nothing.
    ActivePass(material, 0, passCount);
    const Shader* shader = material.GetShader();
    const bool sixFaces = passCount == 6 && shader != nullptr && (shader->GetParsedFlags() & 1u) == 0;
    if (sixFaces)
    {
        for (int32_t face = 0; face < 6; ++face)
            DrawSkyboxFace(material, face, context);
    }
    else
        DrawSkySphere(material, context);
}

void ReleaseSkyboxMeshes()
{
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        if (s_Meshes.cube != nullptr)
            device.DeleteBuffer(s_Meshes.cube);
        if (s_Meshes.sphere != nullptr)
            device.DeleteBuffer(s_Meshes.sphere);
    }
    // Cleared even without a device, so no stale pointer survives and the next draw builds new
    // buffers.
    s_Meshes = SkyboxMeshes();
}
