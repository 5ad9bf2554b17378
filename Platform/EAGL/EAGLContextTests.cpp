/*
 * Tests the contexts against a real EGL and OpenGL ES implementation: which API numbers are
 * accepted, what a sharegroup shares and for how long, and how the current context follows threads
 * and ownership. Each test makes a context current before its GL calls, since GL acts on the
 * calling thread's current context. Results are checked through GL itself, by its version string,
 * pixels read back and texture names, as well as through the class's own accessors.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <string>
#include <thread>

#include "Platform/EAGL/EAGLContext.h"

namespace
{
std::string CurrentGLVersion()
{
    // glGetString answers null when no context is current, and a std::string must not be built
    // from null.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version != nullptr ? version : "";
}

// The major version of the current context's "OpenGL ES m.n ..." line; 0 without one.
int CurrentGLESMajorVersion()
{
    const std::string version = CurrentGLVersion();
    const std::string prefix = "OpenGL ES ";
    // The size check keeps the index below in range. For "OpenGL ES 3.2 ..." the prefix is 10
    // characters long and the character at index 10 is '3', giving 3; only a single digit is read.
    if (version.rfind(prefix, 0) != 0 || version.size() <= prefix.size())
        return 0;
    return version[prefix.size()] - '0';
}

GLuint MakeTexture()
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // glGenTextures only reserves a name; the first bind creates the object, without which
    // glIsTexture would answer false. glFinish completes the creation before another context of
    // the sharegroup looks for it.
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFinish();
    return texture;
}

class EAGLContextTest : public testing::Test
{
protected:
    // Also runs after an ASSERT has ended a test early, so no context stays current for the next
    // test on this thread.
    void TearDown() override { EAGLContext::SetCurrentContext(nullptr); }
};

TEST_F(EAGLContextTest, MakesContextsOfApiTwoAndThreeOnlyThatRender)
{
    struct Case
    {
        int api;
        bool made;
    };
    const Case cases[] = {
        { 2, true }, { 3, true }, { 0, false }, { 1, false }, { 4, false }, { -3, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.api);
        std::shared_ptr<EAGLContext> context = EAGLContext::InitWithAPI(c.api);
        if (!c.made)
        {
            EXPECT_EQ(context, nullptr);
            continue;
        }
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->API(), c.api);
        EXPECT_NE(context->Sharegroup(), nullptr);
        ASSERT_TRUE(EAGLContext::SetCurrentContext(context));
        EXPECT_EQ(EAGLContext::CurrentContext(), context);
        // Mesa may hand out a later version that keeps the requested one's interface.
        EXPECT_GE(CurrentGLESMajorVersion(), c.api) << CurrentGLVersion();

        // Something really renders: a cleared framebuffer object reads back its colour.
        GLuint texture = MakeTexture();
        glBindTexture(GL_TEXTURE_2D, texture);
        // Null pixels leave the contents undefined, so the colour read back has to be put there by
        // the clear.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        unsigned char pixel[4] = {};
        glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(pixel[0], 255);
        EXPECT_EQ(pixel[1], 0);
        EXPECT_EQ(pixel[3], 255);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
        EXPECT_TRUE(EAGLContext::SetCurrentContext(nullptr));
        EXPECT_EQ(EAGLContext::CurrentContext(), nullptr);
    }
}

TEST_F(EAGLContextTest, ContextsOfOneSharegroupShareObjectsThatOutliveTheContextThatMadeThem)
{
    std::shared_ptr<EAGLContext> maker = EAGLContext::InitWithAPI(kEAGLRenderingAPIOpenGLES3);
    ASSERT_NE(maker, nullptr);
    std::shared_ptr<EAGLContext> member = EAGLContext::InitWithAPI(kEAGLRenderingAPIOpenGLES3, maker->Sharegroup());
    std::shared_ptr<EAGLContext> stranger = EAGLContext::InitWithAPI(kEAGLRenderingAPIOpenGLES3);
    ASSERT_NE(member, nullptr);
    ASSERT_NE(stranger, nullptr);
    EXPECT_EQ(member->Sharegroup(), maker->Sharegroup());
    EXPECT_NE(stranger->Sharegroup(), maker->Sharegroup());

    ASSERT_TRUE(EAGLContext::SetCurrentContext(maker));
    const GLuint texture = MakeTexture();
    ASSERT_NE(texture, 0u);
    // The thread's slot holds a reference too, so it has to be emptied before reset can destroy
    // the maker. The texture then survives through the sharegroup, which member still holds.
    ASSERT_TRUE(EAGLContext::SetCurrentContext(nullptr));
    maker.reset();

    ASSERT_TRUE(EAGLContext::SetCurrentContext(member));
    EXPECT_EQ(glIsTexture(texture), GL_TRUE);
    ASSERT_TRUE(EAGLContext::SetCurrentContext(stranger));
    // The stranger's sharegroup has made no texture, so the same number names nothing there.
    EXPECT_EQ(glIsTexture(texture), GL_FALSE);
}

TEST_F(EAGLContextTest, EachThreadHasItsOwnCurrentContextAndOneContextIsCurrentOnOneThreadAtATime)
{
    std::shared_ptr<EAGLContext> mainContext = EAGLContext::InitWithAPI(kEAGLRenderingAPIOpenGLES2);
    std::shared_ptr<EAGLContext> workerContext = EAGLContext::InitWithAPI(kEAGLRenderingAPIOpenGLES2, mainContext->Sharegroup());
    ASSERT_NE(mainContext, nullptr);
    ASSERT_NE(workerContext, nullptr);
    ASSERT_TRUE(EAGLContext::SetCurrentContext(mainContext));

    bool workerStartedWithNone = false;
    bool workerRefusedMainContext = false;
    bool workerKeptItsOwn = false;
    int workerVersion = 0;
    // The worker only records what it sees; join orders those writes before the checks on the main
    // thread, so the flags need no lock.
    std::thread worker([&] {
        workerStartedWithNone = EAGLContext::CurrentContext() == nullptr;
        EAGLContext::SetCurrentContext(workerContext);
        // Refused because the main thread still has this context current.
        workerRefusedMainContext = !EAGLContext::SetCurrentContext(mainContext);
        workerKeptItsOwn = EAGLContext::CurrentContext() == workerContext;
        workerVersion = CurrentGLESMajorVersion();
        // The thread ends with its context current; ending releases it.
    });
    worker.join();

    EXPECT_TRUE(workerStartedWithNone);
    EXPECT_TRUE(workerRefusedMainContext);
    EXPECT_TRUE(workerKeptItsOwn);
    EXPECT_GE(workerVersion, 2);
    EXPECT_EQ(EAGLContext::CurrentContext(), mainContext);
    // Released by the ended thread, the worker's context can be made current here.
    EXPECT_TRUE(EAGLContext::SetCurrentContext(workerContext));
}

TEST_F(EAGLContextTest, CurrentContextStaysAliveWhileCurrent)
{
    std::shared_ptr<EAGLContext> context = EAGLContext::InitWithAPI(kEAGLRenderingAPIOpenGLES3);
    ASSERT_NE(context, nullptr);
    std::weak_ptr<EAGLContext> watch = context;
    // Moved in, so the thread's slot holds the only strong reference and clearing it must destroy
    // the context.
    ASSERT_TRUE(EAGLContext::SetCurrentContext(std::move(context)));
    EXPECT_FALSE(watch.expired());
    EXPECT_FALSE(CurrentGLVersion().empty());
    ASSERT_TRUE(EAGLContext::SetCurrentContext(nullptr));
    EXPECT_TRUE(watch.expired());
}
}
