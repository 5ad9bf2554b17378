#pragma once
// A camera that clears to black and renders the scene into a small render texture on the OpenGL
// ES device, with the project's built-in shaders the test loads into m_Shaders and the scene's
// render settings. Objects the test makes go into m_Objects and m_GameObjects, destroyed before
// the device goes. The camera sits at the origin looking down +z until the test moves it. The
// built-in resources are registered, so the built-in clear shader is found once loaded.
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Misc/Resources/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Rendering/BuiltinShaderGLESFixture.h"

// Destroys a camera scene's game objects and objects, with the temporary targets its renders
// took, on whatever device is current.
inline void DestroyCameraScene(std::vector<GameObject*>& gameObjects, std::vector<Object*>& objects)
{
    RenderTexture::SetActive(nullptr);
    GetRenderManager().SetCurrentCamera(nullptr);
    for (GameObject* object : gameObjects)
        DestroyObjectImmediate(object);
    GetRenderBufferManager().ReleaseAll();
    for (Object* object : objects)
        Object::DestroySingleObject(object);
    gameObjects.clear();
    objects.clear();
}

class CameraTargetGLESFixture : public BuiltinShaderGLESFixture
{
protected:
    static constexpr int32_t kTargetSize = 32;

    void SetUp() override
    {
        BuiltinShaderGLESFixture::SetUp();
        if (m_Device == nullptr || IsSkipped())
            return;
        // Registered afresh: an earlier test's unloaded default resources leave the table naming
        // ids the shaders this test loads no longer have.
        GetBuiltinResourceManager().RegisterBuiltinResources();
        m_Settings = std::make_unique<ScopedManager<RenderSettings, kRenderSettingsSlot>>();
        m_Target = static_cast<RenderTexture*>(Object::Produce(&RenderTexture::s_TypeRecord, &RenderTexture::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
        m_Target->Reset();
        RenderTextureDescriptor descriptor = m_Target->GetDescriptor();
        descriptor.width = descriptor.height = kTargetSize;
        m_Target->SetRenderTextureDesc(descriptor);
        EXPECT_TRUE(m_Target->Create());
        m_Objects.push_back(m_Target);
        m_Eye = MakeGameObject("Eye");
        m_GameObjects.push_back(m_Eye);
        m_Camera = static_cast<Camera*>(AddComponentByType(*m_Eye, &Camera::s_TypeRecord, nullptr, nullptr));
        m_Camera->SetClearFlags(Camera::kClearSolidColor);
        m_Camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        m_Camera->SetTargetTexture(m_Target);
    }

    void TearDown() override
    {
        if (HasDevice())
            DestroyCameraScene(m_GameObjects, m_Objects);
        m_Settings.reset();
        BuiltinShaderGLESFixture::TearDown();
    }

    // The project's shaders (listed in folder) whose names pass keep, with the built-in clear
    // shader that every player's default resources hold: a camera draws the clear of a partial
    // viewport with it, and without it clears nothing there.
    template<class Keep>
    static std::vector<BuiltinShaderDescription> WithClearShader(const std::string& folder, Keep keep)
    {
        return LoadedBuiltinShaders::FromList(folder, [&](const std::string& name) { return keep(name) || name == "Hidden/Internal-Clear"; });
    }

    // A material of the loaded shader of that name; null when there is none.
    Material* MakeMaterial(const char* shaderName)
    {
        Shader* shader = ScriptMapper::FindShader(shaderName);
        Material* material = shader != nullptr ? Material::CreateMaterial(shader, 0) : nullptr;
        if (material != nullptr)
            m_Objects.push_back(material);
        return material;
    }

    // A game object at the origin drawing the mesh with the material.
    MeshRenderer* AddMeshObject(const char* name, Mesh* mesh, Material* material)
    {
        GameObject* object = MakeGameObject(name);
        m_GameObjects.push_back(object);
        static_cast<MeshFilter*>(AddComponentByType(*object, &MeshFilter::s_TypeRecord, nullptr, nullptr))->SetMesh(mesh);
        MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponentByType(*object, &MeshRenderer::s_TypeRecord, nullptr, nullptr));
        renderer->SetMaterialCount(1);
        renderer->SetMaterialIDRaw(material != nullptr ? material->GetInstanceID() : 0, 0);
        return renderer;
    }

    // The RGB (0 to 255) of the target's pixel (x, y from the bottom left) after one render of
    // the camera.
    std::vector<int32_t> RenderAndRead(int32_t x = kTargetSize / 2, int32_t y = kTargetSize / 2)
    {
        m_Camera->StandaloneRender(kRenderSetTargetAndViewport, nullptr, nullptr);
        RenderTexture::SetActive(m_Target);
        uint8_t rgba[4] = {};
        EXPECT_TRUE(m_Device->ReadScreenPixels(x, y, 1, 1, rgba));
        return { rgba[0], rgba[1], rgba[2] };
    }

    std::unique_ptr<ScopedManager<RenderSettings, kRenderSettingsSlot>> m_Settings;
    RenderTexture* m_Target = nullptr;
    GameObject* m_Eye = nullptr;
    Camera* m_Camera = nullptr;
    std::vector<GameObject*> m_GameObjects;
    std::vector<Object*> m_Objects;
};
