/*
 * Gives rendering tests a round trip through real files: WriteData turns content text into a
 * resources file, a level file and a shared assets file in a temporary folder, LoadSceneOnDevice
 * installs a recording device and loads scene 0 from them, and RenderFrame renders display 0. They
 * are called in that order, since loading needs the written files and rendering needs the device.
 * SetUp puts build settings that list one scene into the manager context, and TearDown takes them
 * out after removing what was loaded. Tests compare the device's records with the live objects,
 * which FindOnly can look up.
 */
#pragma once

// A Data folder that the data builder writes from content text plays one frame on a device that
// records what it is asked to draw.

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/IMGUI/GUIClip.h"
#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/GUIStyleResources.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontFaces.h"
#include "Modules/TextRendering/TextMeshCache.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "PlatformDependent/iPhonePlayer/Display/Displays.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Programs/GpuProgram.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/Misc/Resources/BuiltinResourceManager.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/PlayerLoop/FramePresentation.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Misc/Resources/PreloadData.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/Rendering/DrawRecordingDevice.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/Rendering/MeshFixtures.h"
#include "Runtime/Testing/ScopedCurrentDirectory.h"
#include "Runtime/Testing/Managers/ScopedScreenManager.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Testing/WaitUntil.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tools/DataBuilder/Builtin/BuiltinContentWriter.h"
#include "Tools/DataBuilder/Builtin/BuiltinFontWriter.h"
#include "Tools/DataBuilder/Builtin/BuiltinSkinWriter.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/Scenes/SceneTextWriter.h"

// WriteData appends a test's own shaders directly to this text, so the last line has to end in a
// newline. Vorel/Lit has two passes, which lets a test tell from the number of draws whether the
// additive one ran.
const char* const kShaderList = "shader 17 Hidden/InternalErrorShader\npass - Program.glsl\n"
                                "shader 20002 Vorel/Lit\nproperty _Color 1 1 1 1\npass FORWARDBASE Program.glsl\npass FORWARDADD Program.glsl zwrite 0 blend 1 1\n"
                                "shader 20100 UI/Default\nkeyword VOREL_UI_CLIP_RECT\npass - Program.glsl ztest vorel_GUIZTestMode zwrite 0 cull 0 blend 5 10\n"
                                "shader 20110 Sprites/Default\npass - Program.glsl zwrite 0 cull 0 blend 5 10\n";
// Has to equal the id of UI/Default in kShaderList, because the shader is looked up in the default
// resources by this id.
const int64_t kUIShaderLocalID = 20100;
// Read from the machine the tests run on, and only when WriteData is given withFont.
const char* const kInstalledFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Draws are written down in order with the main light's colour the programs would read.
class FrameRecordingDevice : public DrawRecordingDevice
{
public:
    // The indexes are looked up once here, so that DrawBuffers can read both values by index at
    // each draw.
    FrameRecordingDevice()
    {
        FindBuiltinVector("_LightColor0", &m_LightColorIndex);
        FindBuiltinVector("_WorldSpaceLightPos0", &m_LightPositionIndex);
    }

    // Every program is usable: nothing is compiled here.
    GpuProgram* CreateGpuProgram(int32_t, const dynamic_array<uint8_t>&, GpuProgramCreationParams&) override { return new GpuProgram(); }
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override
    {
        DrawRecordingDevice::Clear(clearFlags, color, depth, stencil);
        events.push_back("clear");
        clears.push_back(clearFlags);
    }
    // The switch is noted before the base class handles it, so it is recorded whatever the result.
    bool SetActiveDisplay(int32_t displayIndex) override
    {
        events.push_back("display " + std::to_string(displayIndex));
        return DrawRecordingDevice::SetActiveDisplay(displayIndex);
    }
    // The light values are copied at the moment of the draw, because a later light may overwrite
    // them. One entry goes into each list per draw, so lightColors[i] belongs to draws[i] until a
    // test clears one list without the other.
    void DrawBuffers(GfxBuffer* indexBuffer, int32_t indexSize, const VertexStreamSource* streams, int32_t streamCount, const DrawBuffersRange* ranges,
        int32_t rangeCount, VertexDeclaration* declaration) override
    {
        DrawRecordingDevice::DrawBuffers(indexBuffer, indexSize, streams, streamCount, ranges, rangeCount, declaration);
        events.push_back("draw");
        lightColors.push_back(GetBuiltinParamValues().vectors[m_LightColorIndex]);
        lightPositions.push_back(GetBuiltinParamValues().vectors[m_LightPositionIndex]);
    }

    // Clears, display switches and draws share this one list, which is what lets a test check
    // their order against each other, such as "clear" before "draw".
    std::vector<std::string> events;
    std::vector<uint32_t> clears;       // the flags of each clear
    std::vector<Vector4f> lightColors;  // per draw
    std::vector<Vector4f> lightPositions;

private:
    int32_t m_LightColorIndex = 0;
    int32_t m_LightPositionIndex = 0;
};

class DataFolderFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping leaves SetUp before anything is created. GoogleTest still calls TearDown, which
        // recognises this case by m_Build being null.
        if (IsGfxDevice())
            GTEST_SKIP() << "the engine runtime owns the device";
        StartManagedTestRuntime();
        m_PreviousBuild = GetManagerFromContext(kBuildSettingsSlot);
        m_Build = static_cast<BuildSettings*>(Object::Produce(&BuildSettings::s_TypeRecord, &BuildSettings::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        // The single entry gets build index 0, the index WriteData uses for the level and shared
        // assets files.
        m_Build->scenes.push_back(core::string("Assets/Frame.scene"));
        m_Build->AwakeFromLoad(0);
        SetManagerInContext(kBuildSettingsSlot, m_Build);
    }

    void TearDown() override
    {
        if (m_Build == nullptr)
            return;
        // The default resources are listed under both their path in the folder and the binding
        // path that WriteData remaps to it, so objects and streams registered under either name
        // are covered.
        const std::vector<std::string> files = { m_Writer.PathOf(DataFolderWriter::LevelName(0)), m_Writer.PathOf(DataFolderWriter::SharedAssetsName(0)),
            m_Writer.PathOf(DataFolderWriter::kDefaultResourcesName), kBuiltinResourcesBindingPath };
        // As a scene change and the player's exit do, the scene's objects and the assets read for it
        // go while the device that holds their buffers is still there.
        UnloadOldScenes();
        UnloadUnusedAssets(true, false);
        DestroyObjectsReadFrom(files);
        // The device is null if the test ended before LoadSceneOnDevice. It goes after the objects
        // above, and m_Device must not be used from here on.
        if (m_Device != nullptr)
            DestroyGfxDevice();
        // The streams are unloaded last because DestroyObjectsReadFrom still asks the persistent
        // manager which file each object came from.
        for (const std::string& file : files)
            GetPersistentManager().UnloadStream(file.c_str(), true);
        // The earlier settings go back first, so the context does not point at m_Build once it is
        // destroyed.
        SetManagerInContext(kBuildSettingsSlot, m_PreviousBuild);
        Object::DestroySingleObject(m_Build);
    }

    // The live objects read from the files, such as the default resources, which the collection
    // of unused assets keeps.
    static void DestroyObjectsReadFrom(const std::vector<std::string>& paths)
    {
        PersistentManager& manager = GetPersistentManager();
        std::vector<int32_t> fileIndices;
        for (const std::string& path : paths)
            fileIndices.push_back(manager.PathToFileIndex(path.c_str(), false));
        dynamic_array<InstanceID> ids(kMemTempAlloc);
        // The ids are gathered before anything is destroyed, and each is turned into a pointer
        // only when its turn comes. An object that went away together with an earlier one then
        // gives null instead of a stale pointer.
        Object::FindAllDerivedObjectIDs(&Object::s_TypeRecord, ids, false);
        for (InstanceID id : ids)
        {
            // Looking up without loading matters here: a load would bring back objects from the
            // very files being emptied.
            Object* object = Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad);
            SerializedObjectIdentifier identifier {};
            if (object != nullptr && object->IsPersistent() && manager.InstanceIDToSerializedObjectIdentifier(id, identifier)
                && std::find(fileIndices.begin(), fileIndices.end(), identifier.fileIndex) != fileIndices.end())
                Object::DestroySingleObject(object);
        }
    }

    // The default resources with the shaders of kShaderList and the built-in meshes, and scene 0
    // from the scene text; nothing written stays in memory, so loading reads the files. edit, when
    // given, changes the scene's objects before they are written.
    // moreShaders are appended to the list; withFont adds the built-in font "Arial.ttf", withSkin
    // the built-in GUI skin (which needs the scripting manager's GUI classes).
    void WriteData(const std::string& sceneText, const std::function<void(const std::vector<Object*>&)>& edit = nullptr,
        const std::string& moreShaders = std::string(), bool withFont = false, bool withSkin = false)
    {
        // The stages do no work, because the recording device hands out a program without
        // compiling its source.
        m_Folder.WriteFile("Content/Shaders/Program.glsl", "#ifdef VERTEX\n#endif\n#ifdef FRAGMENT\n#endif\n");
        m_Folder.WriteFile("Content/Shaders/Program.metal", "vertex float4 programVertex() { return float4(0.0); }\nfragment float4 programFragment() { return float4(1.0); }\n");
        m_Folder.WriteFile("Content/Shaders/BuiltinShaders.txt", kShaderList + moreShaders);
        const std::string scenePath = m_Folder.WriteFile("Content/Scene.txt", sceneText);
        std::vector<Object*> made;
        {
            // The built-in content has to outlive the scene text step, which takes it as an
            // argument to resolve what the scene names. The block ends its life before any loading
            // starts.
            BuiltinContent builtin;
            std::string error;
            ASSERT_TRUE(builtin.Make(m_Folder.Child("Content"), error)) << error;
            std::vector<DataFolderObject> resources = builtin.GetObjects();
            BuiltinFontObjects font;
            if (withFont)
                font = MakeBuiltinFont(m_Writer, kInstalledFontPath);
            resources.insert(resources.end(), font.objects.begin(), font.objects.end());
            BuiltinSkinObjects skin;
            if (withSkin)
                skin = MakeBuiltinSkin(m_Writer, font.font, error);
            // Checks both directions: a requested skin must have produced objects, and without
            // withSkin there must be none. A failure prints the error text from MakeBuiltinSkin.
            EXPECT_EQ(skin.objects.empty(), !withSkin) << error;
            resources.insert(resources.end(), skin.objects.begin(), skin.objects.end());
            ASSERT_TRUE(m_Writer.WriteDefaultResources(resources));
            // These objects are needed until the file above is written. The skin's go before the
            // font's, since the skin was made with that font.
            for (const std::vector<Object*>* written : { &skin.made, &font.made })
            {
                for (Object* object : *written)
                    Object::DestroySingleObject(object);
            }
            std::vector<DataFolderObject> level;
            ASSERT_TRUE(AddSceneText(m_Writer, 0, scenePath, builtin, level, made, error)) << error;
            // The pointers given to edit are valid only during the call, as the objects are
            // destroyed right after the level is written. A test that wants to look at them later
            // has to find the loaded ones.
            if (edit)
                edit(made);
            ASSERT_TRUE(m_Writer.WriteLevel(0, level));
            DestroySceneTextObjects(made);
        }
        // The shared assets file holds nothing but this preload object, under local id 1.
        PreloadData* preload = static_cast<PreloadData*>(Object::Produce(&PreloadData::s_TypeRecord, &PreloadData::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_TRUE(m_Writer.WriteSharedAssets(0, { { 1, preload } }));
        Object::DestroySingleObject(preload);
        // References to built-in resources use the binding path, so it has to lead to this test's
        // file before the scene is loaded.
        GetPersistentManager().SetPathRemap(kBuiltinResourcesBindingPath, m_Writer.PathOf(DataFolderWriter::kDefaultResourcesName).c_str());
    }

    void LoadSceneOnDevice()
    {
        // The fixture keeps this pointer to read the records, while the device is taken down
        // through DestroyGfxDevice.
        m_Device = NewObjectWithLabel<FrameRecordingDevice>(kMemGfxDevice);
        InitializeGfxDevice(m_Device);
        if (LoadSceneOperation* operation = PlayerLoadFirstScene(true))
            operation->Release();
        // Loading moves on only while UpdatePreloading is called, so the wait itself drives it and
        // ends when no operation is pending.
        ASSERT_TRUE(WaitUntil([] {
            GetPreloadManager().UpdatePreloading();
            return !GetPreloadManager().HasPendingOperations();
        }));
    }

    // The records are not emptied between frames: two calls on a scene with one visible cube leave
    // two draws. Overlay canvases need PresentFrame instead.
    void RenderFrame()
    {
        m_Device->BeginFrame();
        GetRenderManager().RenderDisplayCameras(0);
        m_Device->EndFrame();
    }

    // The order of these members matters: the directory and the writer are initialised from
    // m_Folder's path, and being destroyed in reverse order they go before the folder does.
    TemporaryFolder m_Folder;
    ScopedCurrentDirectory m_Directory { m_Folder.Path() };
    DataFolderWriter m_Writer { m_Folder.Path() };
    BuildSettings* m_Build = nullptr;
    Object* m_PreviousBuild = nullptr;
    FrameRecordingDevice* m_Device = nullptr;
};

// The one loaded object of the class; null when there is none or more than one.
template<class T>
const T* FindOnly()
{
    dynamic_array<Object*> found(kMemTempAlloc);
    // Searching by type record makes the cast below valid. A second object of the class left over
    // from elsewhere also gives null, so callers check the result before using it.
    Object::FindAllDerivedObjects(&T::s_TypeRecord, found, false);
    return found.size() == 1 ? static_cast<const T*>(found[0]) : nullptr;
}
