// The lit surface's light pre-pass final pass: "_Color" under the ambient light plus the light
// the light pass gathered at the pixel. Without VOREL_HDR_ON the light buffer holds exp2(-light),
// so that lights multiply into it, and the light is -log2 of it. The ambient is the one the
// pre-pass loop stores for the frame ("vorel_Ambient").
#ifdef VERTEX
#version 300 es
invariant gl_Position;
uniform highp mat4 vorel_ObjectToWorld;
uniform highp mat4 vorel_MatrixVP;
in highp vec4 in_POSITION0;
void main()
{
    gl_Position = vorel_MatrixVP * (vorel_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform mediump vec4 _Color;
uniform mediump vec4 vorel_Ambient;
uniform highp sampler2D _LightBuffer;
layout(location = 0) out vec4 out_Color;
void main()
{
    vec2 uv = gl_FragCoord.xy / vec2(textureSize(_LightBuffer, 0));
    vec3 stored = texture(_LightBuffer, uv).rgb;
#ifdef VOREL_HDR_ON
    vec3 light = stored;
#else
    vec3 light = -log2(max(stored, vec3(1.0 / 65536.0)));
#endif
    out_Color = vec4(_Color.rgb * (vorel_Ambient.rgb + light), _Color.a);
}
#endif
