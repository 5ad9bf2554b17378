// The stages of the programs that read the camera's depth and G-buffer: the deferred and light
// pre-pass lights, the resolve, the reflections, the depth-normals, the motion vectors and the
// screen-space shadows (Content/Shaders: DeferredLight, DeferredResolve, DeferredReflections,
// CombineDepthNormals, MotionVectors, ScreenSpaceShadows). Depth is the device's reversed clip
// depth, as DeferredDepth.metalinc reads it.
#include "Platform/Metal/Stages/MTLGameStages.h"

#include "Platform/Metal/Stages/MTLLitLighting.h"

namespace mtlstage
{
namespace
{
// Filled from constant buffer 0 as one block, so the order and size of the members must match what
// the buffer's writer lays out.
struct VolumeGlobals
{
    float4x4 vorel_ObjectToWorld;
    float4x4 vorel_MatrixVP;
    // Blend factor for RAY: 0 takes the vertex's world position, 1 takes attribute 4.
    float _LightAsQuad;
};

struct VolumeVaryings
{
    float4 position;
    // A world-space point on the pixel's view ray, not a direction; SurfacePosition subtracts the
    // camera position itself.
    float3 RAY;
};

struct BlitGlobals
{
    float4x4 vorel_MatrixVP;
};

// Turns reversed depth into distance along the view axis by flipping it first. With near 1 and far
// 100, depth 1 gives 100 / 100 = 1 and depth 0 gives 100 / (100 - 99) = 100.
float EyeDepth(float4 projectionParams, float depth)
{
    const float nearPlane = projectionParams.y, farPlane = projectionParams.z;
    const float clip = 1.0f - depth;
    return nearPlane * farPlane / (farPlane - clip * (farPlane - nearPlane));
}

// Stretches the vector from the camera to rayPoint until its view depth equals the stored one. A
// ray point at view depth 2 with a surface at 10 is scaled by 5, so how far along the ray the
// point lies does not matter, but its view depth must not be zero.
float3 SurfacePosition(const float4x4& worldToCamera, float3 cameraPosition, float4 projectionParams, float depth, float3 rayPoint)
{
    const float rayDepth = (worldToCamera * make4(rayPoint, 1.0f)).z;
    return cameraPosition + (rayPoint - cameraPosition) * (EyeDepth(projectionParams, depth) / rayDepth);
}

// Maps stored 0..1 components back to -1..1; normalising then removes the length error left by
// quantising.
float3 DecodeNormal(float4 stored)
{
    return normalize(stored.xyz() * 2.0f - float3 { 1.0f, 1.0f, 1.0f });
}

// Members follow the layout of constant buffer 0. _LightPos.w scales the squared distance for the
// falloff, and _LightShadowData.x is the light left in full shadow.
struct LightGlobals
{
    float4 _LightPos;
    float4 _LightDir;
    float4 _LightColor;
    float4x4 vorel_WorldToLight;
    float4x4 vorel_WorldToShadow0;
    float4 _LightShadowData;
    float4 _ProjectionParams;
    float4 _WorldSpaceCameraPos;
    float4x4 vorel_WorldToCamera;
};

// Texture slots of the light pass. Slot 1 changes meaning: albedo normally, normals under
// VOREL_LIGHT_PREPASS, when slot 2 is not sampled.
enum { kDepthTexture = 0, kAlbedoOrNormals = 1, kGBufferNormals = 2, kCookie = 3, kShadowMap = 4 };

// Multiplies together the falloff, cookie and shadow terms whose keywords are defined, and hands
// back the surface-to-light vector through toLight. For a positional light that vector still has
// its full length.
float LightAttenuation(const MTLSoftwareStageResources& resources, const LightGlobals& globals, float3 position, float2 uv, float3& toLight)
{
    float attenuation = 1.0f;
    if (resources.Defined("DIRECTIONAL"))
    {
        toLight = -globals._LightDir.xyz();
    }
    else
    {
        toLight = globals._LightPos.xyz() - position;
        // The falloff is looked up by scaled squared distance, which avoids a square root: with w
        // = 0.01, a light 10 units away gives 100 * 0.01 = 1.
        attenuation = VorelLightFalloff(dot(toLight, toLight) * globals._LightPos.w);
    }
    if (resources.Defined("SPOT"))
    {
        const float4 cookie = globals.vorel_WorldToLight * make4(position, 1.0f);
        // The divide by w projects the point onto the cookie. The last argument is the negated w,
        // so a point with w = -4 passes 4.
        attenuation *= VorelSpotCookie(resources, kCookie, cookie.xy() * (1.0f / cookie.w) - float2 { 0.5f, 0.5f }, -cookie.w);
    }
    if (resources.Defined("SHADOWS_SCREEN"))
        attenuation *= Sample(resources, kShadowMap, uv).x;
    if (resources.Defined("SHADOWS_DEPTH"))
    {
        const float4 shadow = globals.vorel_WorldToShadow0 * make4(position, 1.0f);
        // A comparison result of 0 leaves _LightShadowData.x and 1 leaves full light, so with x =
        // 0.3 a shadowed point keeps 30 percent.
        attenuation *= mix(globals._LightShadowData.x, 1.0f, VorelShadowCompare(resources, kShadowMap, shadow.xyz() / shadow.w));
    }
    return attenuation;
}

void RegisterLightStages()
{
    RegisterVertex<VolumeVaryings>("deferredVolumeVertex", [](const MTLSoftwareVertexIn& in, VolumeVaryings& out) {
        VolumeGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        const float4 world = globals.vorel_ObjectToWorld * make4(Attribute(in, 0).xyz(), 1.0f);
        out.position = globals.vorel_MatrixVP * world;
        // A light drawn as a mesh uses its own surface point as the ray point; one drawn as a quad
        // has no such surface in the scene and takes the ray from attribute 4.
        out.RAY = mix(world.xyz(), Attribute(in, 4).xyz(), globals._LightAsQuad);
    });
    RegisterFragment<VolumeVaryings>("deferredLightFragment", [](const MTLSoftwareFragmentIn& in, const VolumeVaryings& varyings, MTLSoftwareFragmentOut& out) {
        const MTLSoftwareStageResources& resources = *in.resources;
        LightGlobals globals;
        ReadConstants(resources, 0, globals);
        // The fragment position is in pixels, so dividing by the depth texture's size gives the
        // right texel only while target and texture have equal dimensions.
        const float2 uv = varyings.position.xy() / TextureSize(resources, kDepthTexture);
        const bool prePass = resources.Defined("VOREL_LIGHT_PREPASS");
        // The pre-pass has no albedo yet, so white keeps the result as light alone.
        const float3 albedo = prePass ? float3 { 1.0f, 1.0f, 1.0f } : Sample(resources, kAlbedoOrNormals, uv).xyz();
        const float3 normal = DecodeNormal(Sample(resources, prePass ? kAlbedoOrNormals : kGBufferNormals, uv));
        const float depth = Sample(resources, kDepthTexture, uv).x;
        const float3 position = SurfacePosition(globals.vorel_WorldToCamera, globals._WorldSpaceCameraPos.xyz(), globals._ProjectionParams, depth, varyings.RAY);
        float3 toLight;
        const float attenuation = LightAttenuation(resources, globals, position, uv, toLight);
        const float3 light = VorelDiffuseLight(albedo, normal, toLight, globals._LightColor.xyz(), attenuation);
        // Without HDR the light is stored as 2^-light, so multiplying stored values adds lights: 1
        // and 2 become 0.5 and 0.25, whose product 0.125 is 2^-3. deferredResolveFragment undoes
        // this with -log2.
        SetColor(out, 0, make4(resources.Defined("VOREL_HDR_ON") ? light : exp2(-light), 1.0f));
        return true;
    });
    RegisterVertex<PositionVaryings>("blitVertex", [](const MTLSoftwareVertexIn& in, PositionVaryings& out) {
        BlitGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        out.position = globals.vorel_MatrixVP * make4(Attribute(in, 0).xyz(), 1.0f);
    });
    RegisterFragment<PositionVaryings>("deferredResolveFragment", [](const MTLSoftwareFragmentIn& in, const PositionVaryings& varyings, MTLSoftwareFragmentOut& out) {
        const float2 uv = varyings.position.xy() / TextureSize(*in.resources, 0);
        // Keeps log2 away from zero, where it would be infinite. The floor is 2^-16, so decoded
        // light tops out at 16.
        const float floor = 1.0f / 65536.0f;
        SetColor(out, 0, make4(-log2(max(Sample(*in.resources, 0, uv).xyz(), float3 { floor, floor, floor })), 1.0f));
        return true;
    });
}

struct ReflectionGlobals
{
    float4 vorel_SpecCube0_HDR;
    float4 vorel_SpecCube0_BoxMin;
    float4 vorel_SpecCube0_BoxMax;
    float4 vorel_SpecCube0_ProbePosition;
    float4 vorel_SpecCube1_ProbePosition;
    float4 _ProjectionParams;
    float4 _WorldSpaceCameraPos;
    float4x4 vorel_WorldToCamera;
};

// Rebuilds the surface point, reflects the view direction about its normal and samples the probe's
// cube at mip 0. The colour is scaled by the surface's specular, and alpha carries the probe's
// weight for blending.
float4 ProbeReflection(const MTLSoftwareStageResources& resources, const ReflectionGlobals& globals, float2 uv, float3 ray)
{
    const float3 specular = Sample(resources, 1, uv).xyz();
    const float3 normal = DecodeNormal(Sample(resources, 2, uv));
    const float3 camera = globals._WorldSpaceCameraPos.xyz();
    const float3 position = SurfacePosition(globals.vorel_WorldToCamera, camera, globals._ProjectionParams, Sample(resources, 0, uv).x, ray);
    float3 direction = reflect(normalize(position - camera), normal);
    const float3 boxMin = globals.vorel_SpecCube0_BoxMin.xyz(), boxMax = globals.vorel_SpecCube0_BoxMax.xyz();
    if (globals.vorel_SpecCube0_ProbePosition.w > 0.0f)
    {
        // For each axis the larger of the two plane distances is the one ahead, and the smallest
        // over the axes is where the ray leaves the box. From x = 0 in a box of -5 to 5 with
        // direction x 0.5, the distances are 10 and -10, so 10 is kept.
        const float3 far = max((boxMax - position) / direction, (boxMin - position) / direction);
        // The cube is looked up from the probe's centre, so the direction becomes the exit point
        // relative to the probe.
        direction = position + direction * std::min(std::min(far.x, far.y), far.z) - globals.vorel_SpecCube0_ProbePosition.xyz();
    }
    // Overshoot beyond the box per axis, zero inside. The largest axis drives the weight: 1 unit
    // outside with a blend distance of 4 gives 0.75.
    const float3 outside = max(max(boxMin - position, position - boxMax), float3 {});
    const float weight = saturate(1.0f - std::max(std::max(outside.x, outside.y), outside.z) / globals.vorel_SpecCube1_ProbePosition.w);
    const float3 reflection = SampleCube(resources, 3, direction, 0.0f).xyz() * globals.vorel_SpecCube0_HDR.x;
    return make4(reflection * specular, weight);
}

struct DepthNormalsGlobals
{
    float4 _ProjectionParams;
    float4x4 vorel_WorldToCamera;
};

void RegisterReflectionStages()
{
    RegisterFragment<VolumeVaryings>("deferredReflectionsFragment", [](const MTLSoftwareFragmentIn& in, const VolumeVaryings& varyings, MTLSoftwareFragmentOut& out) {
        ReflectionGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        const float2 uv = varyings.position.xy() / TextureSize(*in.resources, 2);
        SetColor(out, 0, ProbeReflection(*in.resources, globals, uv, varyings.RAY));
        return true;
    });
    RegisterFragment<VolumeVaryings>("deferredReflectionsAddFragment", [](const MTLSoftwareFragmentIn& in, const VolumeVaryings& varyings, MTLSoftwareFragmentOut& out) {
        const float2 uv = varyings.position.xy() / TextureSize(*in.resources, 0);
        const float3 reflection = Sample(*in.resources, 0, uv).xyz();
        // Uses the same encoding as deferredLightFragment, so reflections can accumulate in the
        // same target as the lights.
        SetColor(out, 0, make4(in.resources->Defined("VOREL_HDR_ON") ? reflection : exp2(-reflection), 1.0f));
        return true;
    });
    RegisterFragment<PositionVaryings>("combineDepthNormalsFragment", [](const MTLSoftwareFragmentIn& in, const PositionVaryings& varyings, MTLSoftwareFragmentOut& out) {
        DepthNormalsGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        const float2 uv = varyings.position.xy() / TextureSize(*in.resources, 1);
        const float depth = Sample(*in.resources, 0, uv).x;
        // Reversed depth is 0 at the far plane, so such a pixel has no surface to encode and
        // leaves before writing a colour.
        if (depth <= 0.0f)
            return false;
        const float3 world = DecodeNormal(Sample(*in.resources, 1, uv));
        // w = 0 drops the camera's translation. View z grows away from the camera, so negating it
        // makes normals that face the camera positive.
        const float3 view = normalize((globals.vorel_WorldToCamera * make4(world, 0.0f)).xyz()) * float3 { 1.0f, 1.0f, -1.0f };
        // Stereographic projection into 0..1: a normal straight at the camera, (0, 0, 1), lands on
        // (0.5, 0.5). Clamping z keeps the divisor above 1, so normals that tilt away stay in
        // range.
        const float2 encoded = float2 { view.x, view.y } * (0.5f / (1.0f + std::max(view.z, 0.0001f))) + float2 { 0.5f, 0.5f };
        const float linear01 = EyeDepth(globals._ProjectionParams, depth) / globals._ProjectionParams.z;
        // Splits depth over two 8-bit channels: 0.5 * 255 = 127.5 stores 127 / 255 and 0.5, and a
        // reader gets the depth back as coarse + fine / 255.
        const float fine = fract(linear01 * 255.0f);
        SetColor(out, 0, { encoded.x, encoded.y, linear01 - fine / 255.0f, fine });
        return true;
    });
}

struct ObjectMotionGlobals
{
    float4x4 vorel_ObjectToWorld;
    float4x4 vorel_MatrixVP;
    float4x4 _PreviousVP;
    float4x4 _NonJitteredVP;
    float4x4 _PreviousM;
    float _HasLastPositionData;
    float _MotionVectorDepthBias;
};

// CURRENT and PREVIOUS stay undivided clip positions, because they interpolate correctly across a
// triangle only before the divide by w.
struct ObjectMotionVaryings
{
    float4 position;
    float4 CURRENT;
    float4 PREVIOUS;
};

struct CameraMotionGlobals
{
    float4x4 vorel_ObjectToWorld;
    float4x4 vorel_MatrixVP;
    float4x4 _PreviousVP;
    float4x4 _NonJitteredVP;
};

struct CameraMotionVaryings
{
    float4 position;
    float2 TEXCOORD0;
    // Puts NEAR at floats 4 to 7 after position and DEPTHSTEP at 8 to 11, the bits that the 0xF00u
    // mask marks at registration. Changing the members means changing the mask.
    float2 padding;
    float4 NEAR;
    float4 DEPTHSTEP;
};

// The inverse of m by its cofactors, as MotionVectors.metal writes it.
float4x4 Inverse(const float4x4& m)
{
    const float4* c = m.columns;
    const float a00 = c[0].x, a01 = c[0].y, a02 = c[0].z, a03 = c[0].w, a10 = c[1].x, a11 = c[1].y, a12 = c[1].z, a13 = c[1].w;
    const float a20 = c[2].x, a21 = c[2].y, a22 = c[2].z, a23 = c[2].w, a30 = c[3].x, a31 = c[3].y, a32 = c[3].z, a33 = c[3].w;
    // The twelve b values are 2x2 determinants, b00 to b05 from the first two columns and b06 to
    // b11 from the last two. The determinant and the cofactors are built from these, so a changed
    // sign or index here spoils many entries.
    const float b00 = a00 * a11 - a01 * a10, b01 = a00 * a12 - a02 * a10, b02 = a00 * a13 - a03 * a10;
    const float b03 = a01 * a12 - a02 * a11, b04 = a01 * a13 - a03 * a11, b05 = a02 * a13 - a03 * a12;
    const float b06 = a20 * a31 - a21 * a30, b07 = a20 * a32 - a22 * a30, b08 = a20 * a33 - a23 * a30;
    const float b09 = a21 * a32 - a22 * a31, b10 = a21 * a33 - a23 * a31, b11 = a22 * a33 - a23 * a32;
    // m must be invertible, since its determinant is the divisor.
    const float inverseDeterminant = 1.0f / (b00 * b11 - b01 * b10 + b02 * b09 + b03 * b08 - b04 * b07 + b05 * b06);
    float4x4 inverse;
    inverse.columns[0] = { a11 * b11 - a12 * b10 + a13 * b09, a02 * b10 - a01 * b11 - a03 * b09, a31 * b05 - a32 * b04 + a33 * b03, a22 * b04 - a21 * b05 - a23 * b03 };
    inverse.columns[1] = { a12 * b08 - a10 * b11 - a13 * b07, a00 * b11 - a02 * b08 + a03 * b07, a32 * b02 - a30 * b05 - a33 * b01, a20 * b05 - a22 * b02 + a23 * b01 };
    inverse.columns[2] = { a10 * b10 - a11 * b08 + a13 * b06, a01 * b08 - a00 * b10 - a03 * b06, a30 * b04 - a31 * b02 + a33 * b00, a21 * b02 - a20 * b04 - a23 * b00 };
    inverse.columns[3] = { a11 * b07 - a10 * b09 - a12 * b06, a00 * b09 - a01 * b07 + a02 * b06, a31 * b01 - a30 * b03 - a32 * b00, a20 * b03 - a21 * b01 + a22 * b00 };
    return inverse * inverseDeterminant;
}

void RegisterMotionStages()
{
    RegisterVertex<ObjectMotionVaryings>("objectMotionVertex", [](const MTLSoftwareVertexIn& in, ObjectMotionVaryings& out) {
        ObjectMotionGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        const float4 position = Attribute(in, 0);
        const float4 world = globals.vorel_ObjectToWorld * make4(position.xyz(), 1.0f);
        out.position = globals.vorel_MatrixVP * world;
        // Multiplying by w makes the bias a constant offset after the perspective divide: a bias
        // of 0.001 shifts z / w by 0.001 at any distance.
        out.position.z -= globals._MotionVectorDepthBias * out.position.w;
        // Attribute 8 is used when the flag says it holds last frame's vertex positions. Otherwise
        // the current position is reused, and motion comes from the matrices alone.
        const float3 last = globals._HasLastPositionData > 0.5f ? Attribute(in, 8).xyz() : position.xyz();
        // Uses the unjittered matrix, unlike out.position, so that camera jitter is not recorded
        // as movement.
        out.CURRENT = globals._NonJitteredVP * world;
        out.PREVIOUS = globals._PreviousVP * (globals._PreviousM * make4(last, 1.0f));
    });
    RegisterFragment<ObjectMotionVaryings>("objectMotionFragment", [](const MTLSoftwareFragmentIn& in, const ObjectMotionVaryings& varyings, MTLSoftwareFragmentOut& out) {
        float forceNoMotion = 0.0f;
        ReadConstants(*in.resources, 0, forceNoMotion);
        // Clip space spans 2 units across the screen and texture space 1, hence the half: a shift
        // of 0.2 after the divide is a motion of 0.1.
        const float2 motion = (varyings.CURRENT.xy() * (1.0f / varyings.CURRENT.w) - varyings.PREVIOUS.xy() * (1.0f / varyings.PREVIOUS.w)) * 0.5f;
        SetColor(out, 0, forceNoMotion > 0.5f ? float4 { 0.0f, 0.0f, 0.0f, 1.0f } : float4 { motion.x, motion.y, 0.0f, 1.0f });
        return true;
    });
    // DEPTHSTEP (varyings 8 to 11) is flat.
    RegisterVertex<CameraMotionVaryings>(
        "cameraMotionVertex",
        [](const MTLSoftwareVertexIn& in, CameraMotionVaryings& out) {
            CameraMotionGlobals globals;
            ReadConstants(*in.resources, 0, globals);
            const float2 uv = Attribute(in, 4).xy();
            out.TEXCOORD0 = uv;
            out.position = globals.vorel_MatrixVP * (globals.vorel_ObjectToWorld * make4(Attribute(in, 0).xyz(), 1.0f));
            // Takes a point from this frame's clip space to the previous frame's by way of world
            // space.
            const float4x4 reprojection = globals._PreviousVP * Inverse(globals._NonJitteredVP);
            // Reprojection is linear before the divide, so it splits into the result at depth 0
            // and the change per unit of depth. The fragment stage then needs one multiply and add
            // instead of a matrix product.
            out.NEAR = reprojection * float4 { uv.x * 2.0f - 1.0f, uv.y * 2.0f - 1.0f, 0.0f, 1.0f };
            out.DEPTHSTEP = reprojection * float4 { 0.0f, 0.0f, 1.0f, 0.0f };
        },
        0xF00u);
    RegisterFragment<CameraMotionVaryings>("cameraMotionFragment", [](const MTLSoftwareFragmentIn& in, const CameraMotionVaryings& varyings, MTLSoftwareFragmentOut& out) {
        const float depth = Sample(*in.resources, 0, varyings.TEXCOORD0).x;
        const float4 previous = varyings.NEAR + varyings.DEPTHSTEP * depth;
        const float2 uv = varyings.TEXCOORD0;
        const float2 motion = (float2 { uv.x * 2.0f - 1.0f, uv.y * 2.0f - 1.0f } - previous.xy() * (1.0f / previous.w)) * 0.5f;
        SetColor(out, 0, { motion.x, motion.y, 0.0f, 1.0f });
        // The colour is written either way; this keyword also passes the sampled depth on to the
        // target's depth.
        if (in.resources->Defined("WRITE_DEPTH"))
        {
            out.writesDepth = true;
            out.depth = depth;
        }
        return true;
    });
}

struct ScreenShadowVaryings
{
    float4 position;
    float2 TEXCOORD0;
    // View-space ray that reaches the far plane, so scaling it by 0..1 linear depth gives the view
    // position.
    float3 TEXCOORD1;
};

struct ScreenShadowVertexGlobals
{
    float4x4 vorel_ObjectToWorld;
    float4x4 vorel_MatrixVP;
};

struct ScreenShadowGlobals
{
    float4 _ZBufferParams;
    float4x4 vorel_CameraToWorld;
    float4x4 vorel_WorldToShadow[4];
    float4 _LightSplitsNear;
    float4 _LightSplitsFar;
    float4 vorel_ShadowSplitSpheres[4];
    float4 vorel_ShadowSplitSqRadii;
    float4 vorel_ShadowFadeCenterAndType;
    float4 _LightShadowData;
};

// Sets a weight of 1 for the cascade that covers the point and 0 for the others. Split ranges
// include their near end and exclude their far end, so adjoining ranges do not both claim a
// boundary. A point outside every cascade gets four zeros.
void CascadeWeights(const MTLSoftwareStageResources& resources, const ScreenShadowGlobals& globals, float3 world, float viewDepth, float weights[4])
{
    // Indexes the vector's components as an array, which relies on x, y, z and w being contiguous
    // floats.
    const float* nearSplits = &globals._LightSplitsNear.x;
    const float* farSplits = &globals._LightSplitsFar.x;
    const float* radii = &globals.vorel_ShadowSplitSqRadii.x;
    const bool spheres = resources.Defined("SHADOWS_SPLIT_SPHERES");
    for (int i = 0; i < 4; ++i)
    {
        const float3 to = world - globals.vorel_ShadowSplitSpheres[i].xyz();
        weights[i] = spheres ? (dot(to, to) < radii[i] ? 1.0f : 0.0f) : (viewDepth >= nearSplits[i] && viewDepth < farSplits[i] ? 1.0f : 0.0f);
    }
    if (!spheres)
        return;
    // Spheres may overlap, so the first that holds the point wins: 0, 1, 1, 1 becomes 0, 1, 0, 0.
    // Running downwards subtracts neighbours not yet changed; upwards, the same input would end as
    // 0, 1, 0, 1.
    for (int i = 3; i > 0; --i)
        weights[i] = saturate(weights[i] - weights[i - 1]);
}

// Rebuilds the world position from depth, compares it with the shadow map through the chosen
// cascade, then applies shadow strength and distance fade.
float ScreenShadow(const MTLSoftwareStageResources& resources, const ScreenShadowGlobals& globals, const ScreenShadowVaryings& varyings)
{
    const float depth = Sample(resources, 0, { varyings.TEXCOORD0.x, 1.0f - varyings.TEXCOORD0.y }).x;
    // Linear depth as a fraction of the far plane: with x = 99 and y = 1, depth 1 gives 0.01 and
    // depth 0 gives 1.
    const float linear01 = 1.0f / (globals._ZBufferParams.x * depth + globals._ZBufferParams.y);
    const float3 view = varyings.TEXCOORD1 * linear01;
    const float3 world = (globals.vorel_CameraToWorld * make4(view, 1.0f)).xyz();
    float weights[4];
    CascadeWeights(resources, globals, world, view.z, weights);
    float3 coord;
    for (int i = 0; i < 4; ++i)
        coord = coord + (globals.vorel_WorldToShadow[i] * make4(world, 1.0f)).xyz() * weights[i];
    float lit = 1.0f;
    // A point that no cascade covers skips the shadow map and stays fully lit.
    if (weights[0] + weights[1] + weights[2] + weights[3] > 0.0f)
    {
        lit = 0.0f;
        const bool soft = resources.Defined("SOFT_FILTER");
        const float2 texel = float2 { 1.0f, 1.0f } / TextureSize(resources, 1);
        // The soft filter averages a 3x3 block of comparisons, so 6 lit texels of 9 give 0.67; the
        // hard one runs both loops once, at offset 0.
        for (int y = soft ? -1 : 0; y <= (soft ? 1 : 0); ++y)
        {
            for (int x = soft ? -1 : 0; x <= (soft ? 1 : 0); ++x)
                lit += VorelShadowCompare(resources, 1, { coord.x + float(x) * texel.x, coord.y + float(y) * texel.y, coord.z });
        }
        lit *= soft ? 1.0f / 9.0f : 1.0f;
    }
    const float4 fade = globals.vorel_ShadowFadeCenterAndType;
    const float shadow = mix(globals._LightShadowData.x, 1.0f, lit);
    // A positive w measures the fade from a centre point, otherwise from the view depth.
    const float fadeDistance = fade.w > 0.0f ? length(world - fade.xyz()) : view.z;
    // The fade is added so that shadows dissolve into full light with distance. With z = 0.1 and w
    // = -4 it is 0 at 40 units, 0.5 at 45 and 1 from 50 on.
    return saturate(shadow + saturate(fadeDistance * globals._LightShadowData.z + globals._LightShadowData.w));
}

void RegisterScreenShadowStages()
{
    RegisterVertex<ScreenShadowVaryings>("screenSpaceShadowsVertex", [](const MTLSoftwareVertexIn& in, ScreenShadowVaryings& out) {
        ScreenShadowVertexGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        out.TEXCOORD0 = Attribute(in, 4).xy();
        out.TEXCOORD1 = Attribute(in, 5).xyz();
        out.position = globals.vorel_MatrixVP * (globals.vorel_ObjectToWorld * make4(Attribute(in, 0).xyz(), 1.0f));
    });
    RegisterFragment<ScreenShadowVaryings>("screenSpaceShadowsFragment", [](const MTLSoftwareFragmentIn& in, const ScreenShadowVaryings& varyings, MTLSoftwareFragmentOut& out) {
        ScreenShadowGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        const float shadow = ScreenShadow(*in.resources, globals, varyings);
        SetColor(out, 0, { shadow, shadow, shadow, 1.0f });
        return true;
    });
}
}

// The four groups register distinct stage names, so none takes over a name from another.
void RegisterDeferredStages()
{
    RegisterLightStages();
    RegisterReflectionStages();
    RegisterMotionStages();
    RegisterScreenShadowStages();
}
}
