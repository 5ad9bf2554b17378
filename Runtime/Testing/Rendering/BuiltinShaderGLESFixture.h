#pragma once
// The OpenGL ES device made current with what drawing through the project's built-in shaders
// needs: render textures allowed, the built-in textures, a script mapper and the shaders the test
// loads into m_Shaders. A test's own TearDown frees what it made, then calls this one.
#include <memory>

#include "Runtime/GfxDevice/opengles/GfxDeviceGLESTestFixture.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/BuiltinTextures.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Rendering/LoadedBuiltinShaders.h"
#include "Runtime/Testing/Rendering/ScopedGraphicsCaps.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"

class BuiltinShaderGLESFixture : public CurrentGfxDeviceGLESFixture
{
protected:
    void SetUp() override
    {
        CurrentGfxDeviceGLESFixture::SetUp();
        if (m_Device == nullptr || IsSkipped())
            return;
        m_Caps = std::make_unique<ScopedCaps>();
        AllowTestRenderTextures();
        CreateBuiltinTextures();
        m_Mapper = std::make_unique<ScopedManager<ScriptMapper, kScriptMapperSlot>>();
    }

    void TearDown() override
    {
        if (m_Device != nullptr && IsGfxDevice())
        {
            RenderTexture::SetActive(nullptr);
            m_Shaders.Unload();
            CleanupBuiltinTextures();
        }
        m_Mapper.reset();
        m_Caps.reset();
        CurrentGfxDeviceGLESFixture::TearDown();
    }

    // Whether the device is up for the test's own set-up and clean-up.
    bool HasDevice() const { return m_Device != nullptr && IsGfxDevice(); }

    std::unique_ptr<ScopedCaps> m_Caps;
    std::unique_ptr<ScopedManager<ScriptMapper, kScriptMapperSlot>> m_Mapper;
    LoadedBuiltinShaders m_Shaders;
};
