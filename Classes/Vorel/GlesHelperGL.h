/*
 * A table of plain function pointers for the framebuffer, renderbuffer, texture, discard, blit and
 * resolve calls, with one accessor that hands out the table itself. An entry assigned through that
 * reference is what later calls through the table reach, so a replacement needs the same
 * signature, and whoever installs one has to keep the earlier value to put it back.
 */
#pragma once

#include <cstdint>

// The GL entry points the display surfaces' GL work goes through: the system's, looked up once;
// the OpenGL ES 2 extension calls are null where the driver lacks them. Tests wrap entries to
// watch what is made.
struct GlesHelperGL
{
    void (*genFramebuffers)(int32_t count, uint32_t* names);
    void (*deleteFramebuffers)(int32_t count, const uint32_t* names);
    void (*genRenderbuffers)(int32_t count, uint32_t* names);
    void (*deleteRenderbuffers)(int32_t count, const uint32_t* names);
    void (*bindRenderbuffer)(uint32_t target, uint32_t name);
    void (*renderbufferStorage)(uint32_t target, uint32_t format, int32_t width, int32_t height);
    void (*renderbufferStorageMultisample)(uint32_t target, int32_t samples, uint32_t format, int32_t width, int32_t height);
    // Core multisampled storage came with OpenGL ES 3; under OpenGL ES 2 this extension call takes
    // its place and is paired with resolveMultisampleFramebufferAPPLE, where OpenGL ES 3 resolves
    // with blitFramebuffer.
    void (*renderbufferStorageMultisampleAPPLE)(uint32_t target, int32_t samples, uint32_t format, int32_t width, int32_t height);
    void (*framebufferRenderbuffer)(uint32_t target, uint32_t attachment, uint32_t renderbufferTarget, uint32_t renderbuffer);
    void (*framebufferTexture2D)(uint32_t target, uint32_t attachment, uint32_t textureTarget, uint32_t texture, int32_t level);
    void (*genTextures)(int32_t count, uint32_t* names);
    void (*deleteTextures)(int32_t count, const uint32_t* names);
    void (*bindTexture)(uint32_t target, uint32_t texture);
    void (*texParameteri)(uint32_t target, uint32_t parameter, int32_t value);
    void (*texImage2D)(uint32_t target, int32_t level, int32_t internalFormat, int32_t width, int32_t height, int32_t border, uint32_t format,
        uint32_t type, const void* pixels);
    void (*getIntegerv)(uint32_t parameter, int32_t* values);
    uint32_t (*checkFramebufferStatus)(uint32_t target);
    // The OpenGL ES 3 counterpart of discardFramebufferEXT: both leave the contents of the listed
    // attachments undefined, so neither may name one that is still to be read.
    void (*invalidateFramebuffer)(uint32_t target, int32_t count, const uint32_t* attachments);
    void (*discardFramebufferEXT)(uint32_t target, int32_t count, const uint32_t* attachments);
    void (*blitFramebuffer)(int32_t sourceX0, int32_t sourceY0, int32_t sourceX1, int32_t sourceY1, int32_t destinationX0, int32_t destinationY0,
        int32_t destinationX1, int32_t destinationY1, uint32_t mask, uint32_t filter);
    void (*resolveMultisampleFramebufferAPPLE)();
};

GlesHelperGL& GetGlesHelperGL();
