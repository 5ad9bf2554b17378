#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/GfxDevice/opengles/Api/GLApiLayer.h"
#include "Runtime/Testing/Rendering/ScopedGraphicsCaps.h"

// Test fixture: a real OpenGL ES 3 context made current, with an API layer initialised for the
// requested level and its state reset.
class GLTestContext : public testing::Test
{
protected:
    void SetUp() override { MakeContext(kGLESContextLevelES30); }

    void MakeContext(int32_t level)
    {
        m_Layer.reset();
        m_Context = EAGLContext::InitWithAPI(kEAGLRenderingAPIOpenGLES3);
        ASSERT_NE(m_Context, nullptr);
        ASSERT_TRUE(EAGLContext::SetCurrentContext(m_Context));
        m_Layer = std::make_unique<GLApiLayer>();
        m_Layer->Init(level);
        m_Layer->ResetState();
    }

    void TearDown() override
    {
        m_Layer.reset();
        EAGLContext::SetCurrentContext(nullptr);
    }

    // The layer fills the process's capabilities from its context; the next test finds its own.
    ScopedCaps m_Caps;
    std::shared_ptr<EAGLContext> m_Context;
    std::unique_ptr<GLApiLayer> m_Layer;
};
