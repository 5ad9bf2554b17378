/*
 * Checks how a device is created, how it follows native contexts and threads, and how it reports a
 * presented frame. The first test calls the level choice alone; the others run on the fixture's
 * initialised device. They compare the device's context map with the context that is current
 * natively, so the native switch and the SetActiveContext call have to go in step.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESTestFixture.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLContextMap.h"

TEST(GfxDeviceGLESCreationTest, RendererAndShellAPIChooseTheContextLevel)
{
    struct Case { int32_t renderer; int32_t shellAPI; int32_t level; };
    // Renderers 8 and 17 have a fixed level whatever the shell API. Renderer 11 takes the API less
    // one for 2 to 5 and falls back to 4 for 0 and 6, just outside that range. Renderer 16 matches
    // no case and gives 0.
    const Case cases[] = {
        {8, 3, 1}, {17, 3, 12}, {11, 2, 1}, {11, 3, 2}, {11, 4, 3}, {11, 5, 4}, {11, 0, 4}, {11, 6, 4}, {16, 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseGLESContextLevel(c.renderer, c.shellAPI), c.level) << c.renderer << " " << c.shellAPI;
}

class GfxDeviceGLESInitTest : public GfxDeviceGLESFixture {};

TEST_F(GfxDeviceGLESInitTest, InitLogsTheDeviceAndRegistersTheMasterContext)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    char expected[160];
    // The double space is intended: one comes from the format string, the other from the start of
    // the level name. The text stops before the handle, whose value differs from run to run.
    std::snprintf(expected, sizeof(expected), "OPENGL LOG: Creating OpenGL ES %d.%d graphics device ; Context level  <OpenGL ES 3.0> ; Context handle ",
        int(caps.glMajorVersion), int(caps.glMinorVersion));
    EXPECT_TRUE(m_Console->Contains(expected)) << m_Console->Text();
    EXPECT_EQ(m_Device->GetRenderer(), kGfxRendererOpenGLES3x);
    EXPECT_EQ(GetCurrentGLESContextLevel(), kGLESContextLevelES30);
    EXPECT_EQ(GetCurrentGLStateCache(), &m_Device->GetTextureUnits());
    EXPECT_TRUE(m_Device->IsThreadable());
    EXPECT_TRUE(caps.hasMipStreaming);

    GLContextMap& contexts = *m_Device->GetContextMap();
    ASSERT_EQ(contexts.GetRecordCount(), 1u);
    EXPECT_EQ(contexts.GetMaster(), contexts.GetCurrent());
    EXPECT_EQ(contexts.GetMaster()->handle, GetCurrentGLContextEntry());
    EXPECT_EQ(m_Device->GetFramebufferSet(), contexts.GetMaster()->framebuffers);
}

TEST_F(GfxDeviceGLESInitTest, EachNativeContextGetsOneRecordAndHandleOneReturnsToTheMaster)
{
    GLContextMap& contexts = *m_Device->GetContextMap();
    void* master = GetCurrentGLContextEntry();
    std::shared_ptr<EAGLContext> second = EAGLContext::InitWithAPI(kEAGLRenderingAPIOpenGLES3, m_Context->Sharegroup());
    ASSERT_NE(second, nullptr);
    // The test switches the native context itself, then tells the device which handle is current.
    ASSERT_TRUE(EAGLContext::SetCurrentContext(second));
    void* secondHandle = GetCurrentGLContextEntry();
    ASSERT_NE(secondHandle, master);

    m_Device->SetActiveContext(secondHandle);
    // Repeated on purpose: the second call must find the record made by the first, so the count
    // below stays at 2.
    m_Device->SetActiveContext(secondHandle);
    EXPECT_EQ(contexts.GetRecordCount(), 2u);
    EXPECT_EQ(contexts.GetCurrent()->handle, secondHandle);
    EXPECT_NE(contexts.GetCurrent(), contexts.GetMaster());

    ASSERT_TRUE(EAGLContext::SetCurrentContext(m_Context));
    // Names the master by the reserved handle instead of its native one, which must not add a
    // third record.
    m_Device->SetActiveContext(reinterpret_cast<void*>(uintptr_t(GLContextMap::kMasterHandle)));
    EXPECT_EQ(contexts.GetRecordCount(), 2u);
    EXPECT_EQ(contexts.GetCurrent(), contexts.GetMaster());
    EXPECT_EQ(m_Device->GetFramebufferSet(), contexts.GetMaster()->framebuffers);
}

TEST_F(GfxDeviceGLESInitTest, ThreadOwnershipHandsTheMainContextToAnotherThreadAndBack)
{
    void* master = GetCurrentGLContextEntry();
    // The current EAGL context is a per-thread setting, so this thread lets go before the worker
    // takes the context.
    m_Device->ReleaseThreadOwnership();
    EXPECT_EQ(GetCurrentGLContextEntry(), kGLNoContext);

    void* seenOnWorker = nullptr;
    std::thread worker([&] {
        m_Device->AcquireThreadOwnership();
        seenOnWorker = GetCurrentGLContextEntry();
        m_Device->ReleaseThreadOwnership();
    });
    // Joining first makes it safe to read seenOnWorker, which the worker writes through a
    // reference.
    worker.join();
    EXPECT_EQ(seenOnWorker, master);

    m_Device->AcquireThreadOwnership();
    EXPECT_EQ(GetCurrentGLContextEntry(), master);
}

namespace
{
VorelFrameStats s_Presented;
int32_t s_PresentCount = 0;
void ReceivePresent(const VorelFrameStats& stats)
{
    s_Presented = stats;
    ++s_PresentCount;
}
}

TEST_F(GfxDeviceGLESInitTest, PresentHandsTheFrameStatisticsToTheAppController)
{
    SetPresentFrameStatsReceiver(ReceivePresent);
    s_PresentCount = 0;
    m_Device->BeginFrame();
    EXPECT_TRUE(m_Device->IsInsideFrame());
    // Written between BeginFrame and EndFrame; the values must outlast EndFrame, since they are
    // handed over in PresentFrame.
    m_Device->GetFrameStats().drawCalls = 3;
    m_Device->GetFrameStats().vertices = 12;
    m_Device->EndFrame();
    EXPECT_FALSE(m_Device->IsInsideFrame());
    m_Device->PresentFrame();
    // Removed before the checks, so that presents in later tests do not reach this receiver.
    SetPresentFrameStatsReceiver(nullptr);

    EXPECT_EQ(s_PresentCount, 1);
    EXPECT_EQ(s_Presented.drawCalls, 3u);
    EXPECT_EQ(s_Presented.vertices, 12u);
}
