/*
 * Draws a texture through a small built-in GLSL program, whose source is assembled from format
 * strings to suit the context's level. EnsureBlitProgram must have filled the GLBlitProgram record
 * before a draw; BlitTexture returns without drawing while its program is zero. BlitTextureToRect
 * turns pixel rectangles into a texture window, sets the viewport and passes the draw on to
 * BlitTexture. Blending, depth test, stencil test and culling stay off after a blit, so later
 * draws must set what they need.
 */
#include "Runtime/GfxDevice/opengles/Programs/GLBlitProgram.h"

#include <cstdio>

#include "Runtime/GfxDevice/opengles/Api/GLApiLayer.h"
#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Programs/GLShaderOperations.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLFramebufferSet.h"

namespace
{
// One triangle covering the viewport: x, y, u, v.
const float kBlitVertices[12] = {-1, 3, 0, 2, -1, -1, 0, 0, 3, -1, 2, 0};
const uint16_t kBlitIndices[3] = {0, 1, 2};

const char* kVersionES3 = "#version 300 es";
const char* kVersionDesktop = "#version 150";
const char* kDefinesES2 = "#define ATTRIBUTE_IN attribute\n#define VARYING_IN varying\n#define VARYING_OUT varying\n"
    "#define FRAG_COLOR gl_FragColor\n#define SAMPLE_TEXTURE_2D texture2D\n";
const char* kDefines = "#define ATTRIBUTE_IN in\n#define VARYING_IN in\n#define VARYING_OUT out\n"
    "#define DECLARE_FRAG_COLOR out vec4 fragColor\n#define FRAG_COLOR fragColor\n#define SAMPLE_TEXTURE_2D texture\n";
// The triangle reaches uv 2 at its far corners, so the viewport's corner at (1, 1) gets uv (1, 1)
// and the rest is clipped. With offset 0.25 and scale 0.5 the visible uv runs from 0.25 to 0.75.
const char* kVertexFormat = "%s\n%s\nprecision highp float;\nATTRIBUTE_IN vec4 vertex;\nuniform vec4 uvOffsetAndScale;\n"
    "VARYING_OUT vec2 texCoord;\nvoid main()\n{\n    gl_Position = vec4(vertex.xy, 0.0, 1.0);\n"
    "    texCoord = vertex.zw * uvOffsetAndScale.zw + uvOffsetAndScale.xy;\n}\n";
// The ES 2 defines leave out DECLARE_FRAG_COLOR, so that variant declares no output and writes
// gl_FragColor.
const char* kFragmentFormat = "%s\n%s\nprecision mediump float;\nVARYING_IN vec2 texCoord;\n#ifdef DECLARE_FRAG_COLOR\n"
    "    DECLARE_FRAG_COLOR;\n#endif\nuniform sampler2D tex;\n%svoid main()\n{\n    vec4 c = SAMPLE_TEXTURE_2D(tex, texCoord);\n"
    "    FRAG_COLOR = %s;\n}\n";
const char* kLinearToSRGB = "vec3 LinearToSRGB(vec3 c)\n{\n    return mix(c * 12.92, pow(c, vec3(0.41666)) * 1.055 - vec3(0.055), "
    "step(vec3(0.003130), c));\n}\n";

typedef void (*BindAttribLocationProc)(GLuint, GLuint, const GLchar*);
}

bool EnsureBlitProgram(GLApiLayer& layer, GLBlitProgram& blit, bool keepAlpha, bool linearToSRGB)
{
    // An existing program is kept even if this call asks for other alpha or colour handling;
    // DestroyBlitProgram must run first to get another variant.
    if (blit.program != 0)
        return true;

    const int32_t level = layer.GetLevel();
    const char* version = level >= 2 && level <= 4 ? kVersionES3 : level == 1 ? "" : kVersionDesktop;
    const char* defines = level == 1 ? kDefinesES2 : kDefines;
    const char* function = linearToSRGB ? kLinearToSRGB : "";
    const char* output = linearToSRGB ? (keepAlpha ? "vec4(LinearToSRGB(c.rgb), c.a)" : "vec4(LinearToSRGB(c.rgb), 1.0)")
                                      : (keepAlpha ? "c" : "vec4(c.rgb, 1.0)");

    char vertexSource[1024];
    char fragmentSource[2048];
    std::snprintf(vertexSource, sizeof(vertexSource), kVertexFormat, version, defines);
    std::snprintf(fragmentSource, sizeof(fragmentSource), kFragmentFormat, version, defines, function, output);

    GLuint vertex = CompileShader(layer, 0, vertexSource);
    GLuint fragment = CompileShader(layer, 4, fragmentSource);
    blit.program = CreateProgram(layer, vertex, 0, 0, 0, fragment);
    // Attribute locations take effect at link time, so this must come before LinkProgram;
    // BlitTexture feeds its vertices to attribute 0.
    if (blit.program != 0 && layer.gl.glBindAttribLocation)
        layer.gl.glBindAttribLocation(blit.program, 0, "vertex");
    LinkProgram(layer, blit.program);
    DeleteShader(layer, vertex);
    DeleteShader(layer, fragment);
    if (blit.program == 0)
        return false;

    if (layer.gl.glGetUniformLocation)
    {
        blit.texLocation = layer.gl.glGetUniformLocation(blit.program, "tex");
        blit.uvOffsetAndScaleLocation = layer.gl.glGetUniformLocation(blit.program, "uvOffsetAndScale");
    }
    blit.vertexBuffer = layer.CreateBuffer(1, sizeof(kBlitVertices), kBlitVertices, GL_STATIC_DRAW);
    blit.indexBuffer = layer.CreateBuffer(0, sizeof(kBlitIndices), kBlitIndices, GL_STATIC_DRAW);
    return true;
}

void BlitTexture(GLApiLayer& layer, const GLBlitProgram& blit, GLuint texture, GLenum target, const float uvOffsetAndScale[4])
{
    if (blit.program == 0)
        return;
    static const float kWholeTexture[4] = {0, 0, 1, 1};
    layer.UseProgram(blit.program, false);
    layer.SetVertexAttrib(0, blit.vertexBuffer, 0, 4, 16, 0);
    layer.BindBuffer(0, blit.indexBuffer);
    layer.BindTextureToUnit(0, texture, target);
    // A sampler uniform holds a unit number, here the unit the texture was just bound to.
    if (layer.gl.glUniform1i)
        layer.gl.glUniform1i(blit.texLocation, 0);
    if (layer.gl.glUniform4fv)
        layer.gl.glUniform4fv(blit.uvOffsetAndScaleLocation, 1, uvOffsetAndScale != nullptr ? uvOffsetAndScale : kWholeTexture);

    layer.Disable(kGLBlend);
    layer.Disable(kGLDepthTest);
    layer.Disable(kGLStencilTest);
    layer.SetCullMode(0);
    layer.DrawElements(0, 0, 3, 0, 1, 2);
    layer.BindBuffer(0, 0);
}

void BlitTextureToRect(GLFramebufferSet& set, int32_t sourceWidth, int32_t sourceHeight, GLuint texture, GLenum target,
    const RectInt& source, const RectInt& destination)
{
    if (sourceWidth <= 0 || sourceHeight <= 0)
        return;
    GLApiLayer& layer = set.GetLayer();
    // For a 256x256 texture, a source at (64, 0) of 128x128 gives offset (0.25, 0) and scale (0.5,
    // 0.5).
    const float window[4] = {float(source.x) / float(sourceWidth), float(source.y) / float(sourceHeight),
        float(source.width) / float(sourceWidth), float(source.height) / float(sourceHeight)};
    // The state is read before the first change, so that the caller's values can be put back after
    // the draw.
    const bool scissorOn = layer.IsEnabled(kGLScissorTest);
    const RectInt scissor = set.GetScissor();
    const RectInt viewport = set.GetViewport();
    set.SetViewport(destination);
    layer.Disable(kGLScissorTest);
    BlitTexture(layer, set.GetBlitProgram(), texture, target, window);
    set.SetViewport(viewport);
    if (scissorOn)
    {
        layer.Enable(kGLScissorTest);
        set.SetScissor(scissor);
    }
}

void DestroyBlitProgram(GLApiLayer& layer, GLBlitProgram& blit)
{
    if (blit.program != 0)
        DeleteProgram(layer, blit.program);
    layer.DeleteBuffer(blit.vertexBuffer);
    layer.DeleteBuffer(blit.indexBuffer);
    // Zeroing the record lets EnsureBlitProgram build a new program and keeps BlitTexture from
    // using deleted names.
    blit = GLBlitProgram();
}
