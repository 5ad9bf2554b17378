// Each pixel's motion on screen since the last frame, in texture units (this frame's position
// minus last frame's, both from matrices without jitter), into a two-channel texture.
// OBJECT_MOTION: an opaque object drawn with its last object matrix and, when it has them
// (_HasLastPositionData), its vertices' last positions from the fifth texture coordinate; one
// forcing no motion writes 0. Otherwise the camera's own motion over the whole view: the depth
// texture gives each pixel's point, seen last frame through _PreviousVP; WRITE_DEPTH also writes
// that depth, for a motion texture with a depth buffer of its own that the objects then test
// against. The device's clip depth runs 0..1 into a -1..1 depth range, so the depth texture
// holds 0.5 + 0.5 x clip depth.
#ifdef VERTEX
#version 300 es
uniform highp mat4 vorel_ObjectToWorld;
uniform highp mat4 vorel_MatrixVP;
uniform highp mat4 _PreviousVP;
uniform highp mat4 _NonJitteredVP;
in highp vec4 in_POSITION0;
#ifdef OBJECT_MOTION
uniform highp mat4 _PreviousM;
uniform highp float _HasLastPositionData;
uniform highp float _MotionVectorDepthBias;
in highp vec3 in_TEXCOORD4;
out highp vec4 vs_CURRENT;
out highp vec4 vs_PREVIOUS;
void main()
{
    vec4 world = vorel_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0);
    gl_Position = vorel_MatrixVP * world;
    gl_Position.z += _MotionVectorDepthBias * gl_Position.w;
    vec3 last = _HasLastPositionData > 0.5 ? in_TEXCOORD4 : in_POSITION0.xyz;
    vs_CURRENT = _NonJitteredVP * world;
    vs_PREVIOUS = _PreviousVP * (_PreviousM * vec4(last, 1.0));
}
#else
in highp vec2 in_TEXCOORD0;
out highp vec2 vs_TEXCOORD0;
out highp vec4 vs_NEAR;
flat out highp vec4 vs_DEPTHSTEP;
void main()
{
    vs_TEXCOORD0 = in_TEXCOORD0;
    gl_Position = vorel_MatrixVP * (vorel_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
    // A view point's last clip position is linear in its clip position: at depth z it is
    // vs_NEAR + z x vs_DEPTHSTEP.
    mat4 reprojection = _PreviousVP * inverse(_NonJitteredVP);
    vs_NEAR = reprojection * vec4(in_TEXCOORD0 * 2.0 - 1.0, 0.0, 1.0);
    vs_DEPTHSTEP = reprojection * vec4(0.0, 0.0, 1.0, 0.0);
}
#endif
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
layout(location = 0) out vec4 out_Color;
#ifdef OBJECT_MOTION
uniform highp float _ForceNoMotion;
in highp vec4 vs_CURRENT;
in highp vec4 vs_PREVIOUS;
void main()
{
    vec2 motion = 0.5 * (vs_CURRENT.xy / vs_CURRENT.w - vs_PREVIOUS.xy / vs_PREVIOUS.w);
    out_Color = vec4(_ForceNoMotion > 0.5 ? vec2(0.0) : motion, 0.0, 1.0);
}
#else
uniform highp sampler2D _CameraDepthTexture;
in highp vec2 vs_TEXCOORD0;
in highp vec4 vs_NEAR;
flat in highp vec4 vs_DEPTHSTEP;
void main()
{
    float depth = texture(_CameraDepthTexture, vs_TEXCOORD0).r;
    vec4 previous = vs_NEAR + (2.0 * depth - 1.0) * vs_DEPTHSTEP;
    out_Color = vec4(0.5 * (vs_TEXCOORD0 * 2.0 - 1.0 - previous.xy / previous.w), 0.0, 1.0);
#ifdef WRITE_DEPTH
    gl_FragDepth = depth;
#endif
}
#endif
#endif
