// Each pixel's motion on screen since the last frame, in texture units (this frame's position
// minus last frame's, both from matrices without jitter), into a two-channel texture.
// OBJECT_MOTION: an opaque object drawn with its last object matrix and, when it has them
// (_HasLastPositionData), its vertices' last positions from the fifth texture coordinate; one
// forcing no motion writes 0. Otherwise the camera's own motion over the whole view: the depth
// texture gives each pixel's point, seen last frame through _PreviousVP; WRITE_DEPTH also writes
// that depth, for a motion texture with a depth buffer of its own that the objects then test
// against. The device's clip depth runs reversed (1 at the near plane) and the depth texture
// holds it as it is.
#include <metal_stdlib>
using namespace metal;
#ifdef OBJECT_MOTION
struct VGlobals_Type
{
    float4x4 vorel_ObjectToWorld;
    float4x4 vorel_MatrixVP;
    float4x4 _PreviousVP;
    float4x4 _NonJitteredVP;
    float4x4 _PreviousM;
    float _HasLastPositionData;
    float _MotionVectorDepthBias;
};
struct FGlobals_Type
{
    float _ForceNoMotion;
};
struct ObjectMotionInput
{
    float4 POSITION0 [[attribute(0)]];
    float3 TEXCOORD4 [[attribute(8)]];
};
struct ObjectMotionVaryings
{
    float4 position [[position]];
    float4 CURRENT;
    float4 PREVIOUS;
};
vertex ObjectMotionVaryings objectMotionVertex(constant VGlobals_Type& VGlobals [[buffer(0)]], ObjectMotionInput input [[stage_in]])
{
    float4 world = VGlobals.vorel_ObjectToWorld * float4(input.POSITION0.xyz, 1.0);
    ObjectMotionVaryings output;
    output.position = VGlobals.vorel_MatrixVP * world;
    output.position.z -= VGlobals._MotionVectorDepthBias * output.position.w;
    float3 last = VGlobals._HasLastPositionData > 0.5 ? input.TEXCOORD4 : input.POSITION0.xyz;
    output.CURRENT = VGlobals._NonJitteredVP * world;
    output.PREVIOUS = VGlobals._PreviousVP * (VGlobals._PreviousM * float4(last, 1.0));
    return output;
}
fragment float4 objectMotionFragment(constant FGlobals_Type& FGlobals [[buffer(0)]], ObjectMotionVaryings input [[stage_in]])
{
    float2 motion = 0.5 * (input.CURRENT.xy / input.CURRENT.w - input.PREVIOUS.xy / input.PREVIOUS.w);
    return float4(FGlobals._ForceNoMotion > 0.5 ? float2(0.0) : motion, 0.0, 1.0);
}
#else
struct VGlobals_Type
{
    float4x4 vorel_ObjectToWorld;
    float4x4 vorel_MatrixVP;
    float4x4 _PreviousVP;
    float4x4 _NonJitteredVP;
};
struct CameraMotionInput
{
    float4 POSITION0 [[attribute(0)]];
    float2 TEXCOORD0 [[attribute(4)]];
};
struct CameraMotionVaryings
{
    float4 position [[position]];
    float2 TEXCOORD0;
    float4 NEAR;
    float4 DEPTHSTEP [[flat]];
};
struct CameraMotionOutput
{
    float4 color [[color(0)]];
#ifdef WRITE_DEPTH
    float depth [[depth(any)]];
#endif
};
// The inverse of m by its cofactors.
float4x4 Inverse(float4x4 m)
{
    float a00 = m[0][0], a01 = m[0][1], a02 = m[0][2], a03 = m[0][3];
    float a10 = m[1][0], a11 = m[1][1], a12 = m[1][2], a13 = m[1][3];
    float a20 = m[2][0], a21 = m[2][1], a22 = m[2][2], a23 = m[2][3];
    float a30 = m[3][0], a31 = m[3][1], a32 = m[3][2], a33 = m[3][3];
    float b00 = a00 * a11 - a01 * a10, b01 = a00 * a12 - a02 * a10, b02 = a00 * a13 - a03 * a10;
    float b03 = a01 * a12 - a02 * a11, b04 = a01 * a13 - a03 * a11, b05 = a02 * a13 - a03 * a12;
    float b06 = a20 * a31 - a21 * a30, b07 = a20 * a32 - a22 * a30, b08 = a20 * a33 - a23 * a30;
    float b09 = a21 * a32 - a22 * a31, b10 = a21 * a33 - a23 * a31, b11 = a22 * a33 - a23 * a32;
    float inverseDeterminant = 1.0 / (b00 * b11 - b01 * b10 + b02 * b09 + b03 * b08 - b04 * b07 + b05 * b06);
    return float4x4(
        float4(a11 * b11 - a12 * b10 + a13 * b09, a02 * b10 - a01 * b11 - a03 * b09, a31 * b05 - a32 * b04 + a33 * b03, a22 * b04 - a21 * b05 - a23 * b03),
        float4(a12 * b08 - a10 * b11 - a13 * b07, a00 * b11 - a02 * b08 + a03 * b07, a32 * b02 - a30 * b05 - a33 * b01, a20 * b05 - a22 * b02 + a23 * b01),
        float4(a10 * b10 - a11 * b08 + a13 * b06, a01 * b08 - a00 * b10 - a03 * b06, a30 * b04 - a31 * b02 + a33 * b00, a21 * b02 - a20 * b04 - a23 * b00),
        float4(a11 * b07 - a10 * b09 - a12 * b06, a00 * b09 - a01 * b07 + a02 * b06, a31 * b01 - a30 * b03 - a32 * b00, a20 * b03 - a21 * b01 + a22 * b00))
        * inverseDeterminant;
}
vertex CameraMotionVaryings cameraMotionVertex(constant VGlobals_Type& VGlobals [[buffer(0)]], CameraMotionInput input [[stage_in]])
{
    CameraMotionVaryings output;
    output.TEXCOORD0 = input.TEXCOORD0;
    output.position = VGlobals.vorel_MatrixVP * (VGlobals.vorel_ObjectToWorld * float4(input.POSITION0.xyz, 1.0));
    // A view point's last clip position is linear in its clip position: at depth z it is
    // NEAR + z x DEPTHSTEP.
    float4x4 reprojection = VGlobals._PreviousVP * Inverse(VGlobals._NonJitteredVP);
    output.NEAR = reprojection * float4(input.TEXCOORD0 * 2.0 - 1.0, 0.0, 1.0);
    output.DEPTHSTEP = reprojection * float4(0.0, 0.0, 1.0, 0.0);
    return output;
}
fragment CameraMotionOutput cameraMotionFragment(CameraMotionVaryings input [[stage_in]], texture2d<float> _CameraDepthTexture [[texture(0)]],
    sampler sampler_CameraDepthTexture [[sampler(0)]])
{
    float depth = _CameraDepthTexture.sample(sampler_CameraDepthTexture, input.TEXCOORD0).r;
    float4 previous = input.NEAR + depth * input.DEPTHSTEP;
    CameraMotionOutput output;
    output.color = float4(0.5 * (input.TEXCOORD0 * 2.0 - 1.0 - previous.xy / previous.w), 0.0, 1.0);
#ifdef WRITE_DEPTH
    output.depth = depth;
#endif
    return output;
}
#endif
