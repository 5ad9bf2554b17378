/*
 * Makes small GL textures and framebuffers with known contents, and reads GL state back for
 * checks. Names made here are kept in lists until DeleteAll, while the static queries own nothing.
 * Every call acts on the current context, so the one that made the objects, or one sharing them,
 * must be current when they are deleted, including in the destructor. The framebuffer and
 * renderbuffer queries put back the binding they change, so they can run in the middle of the code
 * under test.
 */
#include "Runtime/Testing/Rendering/GLTestObjects.h"

#include <GLES3/gl3.h>

#include <cstddef>

GLTestObjects::~GLTestObjects()
{
    DeleteAll();
}

uint32_t GLTestObjects::FilledTexture(int32_t size, uint32_t rgba)
{
    std::vector<uint32_t> pixels(std::size_t(size * size), rgba);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The default minifying filter needs mipmaps; with only level 0 uploaded, the texture would be
    // incomplete and could not be sampled properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_Textures.push_back(texture);
    return texture;
}

void GLTestObjects::ScreenBuffer(int32_t size, float red, float green, float blue, uint32_t& framebuffer, uint32_t& renderbuffer)
{
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size, size);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    // The clear fills the attached renderbuffer, so it must follow the attachment. It obeys the
    // scissor test and colour mask, and the clear colour stays changed afterwards, as does the
    // renderbuffer binding.
    glClearColor(red, green, blue, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(previous));
    m_Framebuffers.push_back(framebuffer);
    m_Renderbuffers.push_back(renderbuffer);
}

std::vector<uint32_t> GLTestObjects::Pixels(uint32_t framebuffer, int32_t width, int32_t height)
{
    // Pixel (x, y) lands at y * width + x, so with width 4, (1, 2) is element 9. The zeros remain
    // if the read fails.
    std::vector<uint32_t> pixels(std::size_t(width * height), 0);
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glFinish();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
    return pixels;
}

bool GLTestObjects::IsTexture(uint32_t name)
{
    // GL counts a name as a texture only once it has been bound, so one that was just generated,
    // or has been deleted, gives false.
    return glIsTexture(name) == GL_TRUE;
}

bool GLTestObjects::IsRenderbuffer(uint32_t name)
{
    return glIsRenderbuffer(name) == GL_TRUE;
}

bool GLTestObjects::IsFramebuffer(uint32_t name)
{
    return glIsFramebuffer(name) == GL_TRUE;
}

uint32_t GLTestObjects::FramebufferStatus(uint32_t framebuffer)
{
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    const GLenum status = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(previous));
    return status;
}

namespace
{
GLint RenderbufferParameter(uint32_t renderbuffer, GLenum parameter)
{
    GLint previous = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &previous);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    // Stays 0 if the query fails.
    GLint value = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, parameter, &value);
    glBindRenderbuffer(GL_RENDERBUFFER, GLuint(previous));
    return value;
}
}

int32_t GLTestObjects::RenderbufferFormat(uint32_t renderbuffer)
{
    return RenderbufferParameter(renderbuffer, GL_RENDERBUFFER_INTERNAL_FORMAT);
}

int32_t GLTestObjects::RenderbufferSamples(uint32_t renderbuffer)
{
    // Storage made without multisampling, such as ScreenBuffer's, gives 0.
    return RenderbufferParameter(renderbuffer, GL_RENDERBUFFER_SAMPLES);
}

uint32_t GLTestObjects::Attachment(uint32_t framebuffer, uint32_t attachment)
{
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    GLint type = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    GLint name = 0;
    // An empty attachment returns 0. The type is not passed on, and textures and renderbuffers are
    // numbered separately, so the caller must know which kind to expect.
    if (type != GL_NONE)
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(previous));
    return uint32_t(name);
}

void GLTestObjects::DeleteAll()
{
    glDeleteFramebuffers(GLsizei(m_Framebuffers.size()), m_Framebuffers.data());
    glDeleteRenderbuffers(GLsizei(m_Renderbuffers.size()), m_Renderbuffers.data());
    glDeleteTextures(GLsizei(m_Textures.size()), m_Textures.data());
    // Emptying the lists makes a second call delete nothing, so DeleteAll can be called before the
    // destructor runs it again.
    m_Framebuffers.clear();
    m_Renderbuffers.clear();
    m_Textures.clear();
}
