#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/opengles/Api/GLEntryPoints.h"
#include "Runtime/Math/Geometry/Rect.h"

class GLApiLayer;
class GLFramebufferSet;

// A built-in program that draws a texture over the current viewport, through a window of
// texture coordinates. Zero when not created.
struct GLBlitProgram
{
    GLuint program;
    GLuint vertexBuffer;
    GLuint indexBuffer;
    GLint texLocation;
    GLint uvOffsetAndScaleLocation;
};

// Creates the program on first use (the first call decides whether alpha is kept and whether
// colours are converted from linear to sRGB); true when the record holds a program.
bool EnsureBlitProgram(GLApiLayer& layer, GLBlitProgram& blit, bool keepAlpha, bool linearToSRGB);
// Draws the texture with blending, depth, stencil and culling off. uvOffsetAndScale: x and y
// offset, then x and y scale; null for the whole texture.
void BlitTexture(GLApiLayer& layer, const GLBlitProgram& blit, GLuint texture, GLenum target, const float uvOffsetAndScale[4]);
// Draws the source rectangle of a texture of the given size over the destination rectangle of the
// bound draw framebuffer, through the set's blit program, whatever scissor the caller has set;
// the set's viewport, its scissor rectangle and the scissor test are as before afterwards. The
// set's target must be bound (no pass pending).
void BlitTextureToRect(GLFramebufferSet& set, int32_t sourceWidth, int32_t sourceHeight, GLuint texture, GLenum target,
    const RectInt& source, const RectInt& destination);
void DestroyBlitProgram(GLApiLayer& layer, GLBlitProgram& blit);
