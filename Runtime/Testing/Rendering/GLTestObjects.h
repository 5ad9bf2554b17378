#pragma once

#include <cstdint>
#include <vector>

// GL objects that display-surface tests make and inspect on the current context, straight
// through GL (apart from the engine's entry-point tables). The objects made here go with DeleteAll
// or the destructor.
class GLTestObjects
{
public:
    ~GLTestObjects();

    // A size x size RGBA8 texture filled with one colour (0xAABBGGRR).
    uint32_t FilledTexture(int32_t size, uint32_t rgba);
    // A framebuffer over a size x size RGBA8 renderbuffer, cleared to the colour.
    void ScreenBuffer(int32_t size, float red, float green, float blue, uint32_t& framebuffer, uint32_t& renderbuffer);
    // Every pixel of the framebuffer's width x height colour from the origin, bottom row first.
    static std::vector<uint32_t> Pixels(uint32_t framebuffer, int32_t width, int32_t height);
    static bool IsTexture(uint32_t name);
    static bool IsRenderbuffer(uint32_t name);
    static bool IsFramebuffer(uint32_t name);
    // The status of the framebuffer, bound as draw framebuffer for the check.
    static uint32_t FramebufferStatus(uint32_t framebuffer);
    // The internal format and sample count of a renderbuffer.
    static int32_t RenderbufferFormat(uint32_t renderbuffer);
    static int32_t RenderbufferSamples(uint32_t renderbuffer);
    // The object attached to the framebuffer's attachment (GL_COLOR_ATTACHMENT0 and so on).
    static uint32_t Attachment(uint32_t framebuffer, uint32_t attachment);

    void DeleteAll();

private:
    std::vector<uint32_t> m_Textures;
    std::vector<uint32_t> m_Framebuffers;
    std::vector<uint32_t> m_Renderbuffers;
};
