#include "Tools/DataBuilder/DataFolderFrameTestFixture.h"

#include "managed/engine-api/imgui/GUI.h"
#include "managed/engine-api/imgui/GUIContent.h"
#include "managed/engine-api/imgui/GUIPassTestSupport.h"
#include "managed/engine-api/imgui/GUIStyle.h"
#include "managed/engine-api/imgui/GUIUtility.h"

namespace GUIFrameScripts
{
int32_t s_Clicks = 0;
bool s_DefaultSkin = false;  // else the test skin
const VorelEngine::Rect kLabelRect { 10.0f, 10.0f, 80.0f, 20.0f };
const VorelEngine::Rect kButtonRect { 10.0f, 40.0f, 60.0f, 30.0f };

// A label and a button of the current skin or the test skin, whose styles take the built-in font.
struct Panel : VorelEngine::MonoBehaviour
{
    void OnGUI()
    {
        VorelEngine::GUISkin* skin = s_DefaultSkin ? VorelEngine::GUI::get_skin() : GUIPassTestSkin();
        VorelEngine::GUI::Label(kLabelRect, VorelEngine::GUIContent::Temp(OrvaneNewString("Hello")), skin->m_Label);
        if (VorelEngine::GUI::Button(kButtonRect, VorelEngine::GUIContent::Temp(OrvaneNewString("Go")), skin->m_Button))
            ++s_Clicks;
    }
};
}

ORVANE_CLASS(GUIFrameScripts::Panel, "GUIFrameScripts", "Panel", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_METHOD("OnGUI", &GUIFrameScripts::Panel::OnGUI, kOrvaneInstance, kOrvaneNotVirtual);
}

namespace
{
// A script's label and button on a Data folder's frame, drawn with the test skin or with the
// built-in skin the folder holds.
class GUIFrame : public DataFolderFrame
{
protected:
    void PlayGUIFrame(bool defaultSkin);
};

// The built-in skin's frame: the GUI's default-skin binding must be the engine's, which a test of
// the test skin replaces for the rest of its process.
class DefaultSkinGUIFrame : public GUIFrame
{
};

// A tap queued for the GUI clicks the button once, and the display's repaint after the cameras
// draws the label's text mesh with the text material, whose "_MainTex" is the built-in font's
// glyph texture, inside the clip.
void GUIFrame::PlayGUIFrame(bool defaultSkin)
{
    ScopedFixtureMonoManager scripting;
    WriteData("camera Camera position 0 1 -5\n", nullptr,
        "shader 20120 Hidden/Internal-GUITextureClip\ntexture _MainTex white\nfloat _ManualTex2SRGB 0\npass - Program.glsl ztest 8 zwrite 0 cull 0 blend 5 10\n"
        "shader 20121 Hidden/Internal-GUITextureClipText\nproperty _Color 1 1 1 1\ntexture _MainTex white\npass - Program.glsl ztest 8 zwrite 0 cull 0 blend 5 10\n",
        true, defaultSkin);
    // Registered again: an earlier test may have bound the file's ids afresh.
    GetBuiltinResourceManager().RegisterBuiltinResources();
    LoadSceneOnDevice();
    ScopedScreenManager screen(320, 240);
    if (GetGlobalShaderPassContext() == nullptr)
        InitializeGlobalShaderPassContext();
    GUIFrameScripts::s_DefaultSkin = defaultSkin;
    if (defaultSkin)
    {
        // As the player's preload list does at start-up, the skin's script is read first.
        ASSERT_NE(Object::IDToPointer(BuiltinSkinScriptReference()), nullptr);
        RegisterAllInternalCalls();
        ForgetGUIStyleResources();
        ScriptingObjectPtr builtinSkin = GetGUIDefaultSkin();
        ASSERT_NE(builtinSkin, nullptr);
        if (reinterpret_cast<ScriptingObjectPtr>(VorelEngine::GUIUtility::GetDefaultSkin()) != builtinSkin)
            GTEST_SKIP() << "this process serves the test skin as the default";
    }
    else
    {
        InstallGUIPassBindings();
        GUIPassTestSkin();
    }
    ForgetGUIStyleResources();
    LogRecorder log;
    TextRendering::ClearTextMeshGeneratorCache();

    // The GUI finds its shaders by name.
    Object* previousMapper = GetManagerFromContext(kScriptMapperSlot);
    ScriptMapper* mapper = static_cast<ScriptMapper*>(Object::Produce(&ScriptMapper::s_TypeRecord, &ScriptMapper::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    for (const auto& [localID, name] : { std::pair<int64_t, const char*>(20120, "Hidden/Internal-GUITextureClip"), { 20121, "Hidden/Internal-GUITextureClipText" } })
        mapper->GetShaders().Add(GetPersistentManager().GetInstanceIDFromPathAndLocalID(kBuiltinResourcesBindingPath, localID), core::string(name));
    SetManagerInContext(kScriptMapperSlot, mapper);

    GameObject* panelObject = CreateGameObject("Panel", "Transform", nullptr);
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(&MonoScript::s_TypeRecord, &MonoScript::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    script->m_ClassName = "Panel";
    script->m_Namespace = "GUIFrameScripts";
    script->m_AssemblyName = kTestScriptImage;
    script->AwakeFromLoad(0);
    MonoBehaviour* panel = static_cast<MonoBehaviour*>(Object::Produce(&MonoBehaviour::s_TypeRecord, &MonoBehaviour::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    panel->m_Script = PPtr<MonoScript>(script);
    panel->CreateScriptInstance(nullptr, nullptr, script);
    panelObject->AddComponentPairNoAwake(panel);
    panel->AwakeFromLoad(0);

    GUIFrameScripts::s_Clicks = 0;
    for (int32_t type : { kInputEventMouseDown, kInputEventMouseUp })
    {
        InputEvent tap(0);
        tap.type = type;
        tap.mousePosition = Vector2f(30.0f, 55.0f);
        tap.clickCount = 1;
        GetGUIEventManager().QueueEvent(tap);
    }
    PlayerLoopNativeFunction sendQueuedEvents = GetPlayerLoopStepTable().nativeSteps[53];
    ASSERT_NE(sendQueuedEvents, nullptr);
    sendQueuedEvents();
    EXPECT_EQ(GUIFrameScripts::s_Clicks, 1);
    EXPECT_EQ(GetGUIEventManager().Size(), 0) << "both halves of the tap were used";
    sendQueuedEvents();
    EXPECT_EQ(GUIFrameScripts::s_Clicks, 1);

    m_Device->draws.clear();
    PresentFrame(false);
    m_Device->EndFrame();
    EXPECT_EQ(GUIFrameScripts::s_Clicks, 1);
    if (defaultSkin)
    {
        // The pass drew with the skin of the data: its label style, found without a complaint.
        ASSERT_NE(VorelEngine::GUI::s_Skin, nullptr);
        EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(VorelEngine::GUI::s_Skin), GetGUIDefaultSkin());
        ASSERT_NE(VorelEngine::GUI::s_Skin->m_Label, nullptr);
        EXPECT_EQ(static_cast<::GUIStyle*>(VorelEngine::GUI::s_Skin->m_Label->m_Ptr)->m_Name, "label");
        EXPECT_TRUE(log.WithPrefix("Failed to find default skin").empty());
        EXPECT_TRUE(log.WithPrefix("The referenced script").empty());
    }

    Material* textMaterial = GetGUITextMaterial();
    ASSERT_NE(textMaterial, nullptr);
    TextRendering::Font* font = TextRendering::GetDefaultFont();
    ASSERT_NE(font, nullptr);
    FastPropertyName mainTex;
    mainTex.Init("_MainTex");
    ASSERT_NE(font->GetGlyphTextureID(), 0);
    EXPECT_EQ(textMaterial->GetTexture(mainTex.index), static_cast<Texture*>(PPtr<Texture>(font->GetGlyphTextureID())));

    // The label's text: four vertices a character, placed by a translation inside the label's rectangle.
    const DrawRecordingDevice::Draw* text = nullptr;
    for (const DrawRecordingDevice::Draw& draw : m_Device->draws)
    {
        if (draw.stride == 24u && draw.vertices.size() == 24u * 4u * 6u)
            text = &draw;
    }
    ASSERT_NE(text, nullptr);
    const Vector2f origin(text->world.Get(0, 3), text->world.Get(1, 3));
    EXPECT_GE(origin.x, GUIFrameScripts::kLabelRect.m_XMin);
    EXPECT_LT(origin.x, GUIFrameScripts::kLabelRect.m_XMin + GUIFrameScripts::kLabelRect.m_Width);
    EXPECT_GE(origin.y, GUIFrameScripts::kLabelRect.m_YMin);
    EXPECT_LT(origin.y, GUIFrameScripts::kLabelRect.m_YMin + GUIFrameScripts::kLabelRect.m_Height);
    const Rectf clip = GetGUIDeviceClipRect();
    EXPECT_GE(origin.x, clip.x);
    EXPECT_LT(origin.x, clip.x + clip.width);

    DestroyGameObjectHierarchy(*panelObject);
    Object::DestroySingleObject(script);
    TextRendering::ClearTextMeshGeneratorCache();
    for (Material* material : { GetGUITextMaterial(), GetGUITextureMaterial() })
        Object::DestroySingleObject(material);
    ForgetGUIStyleResources();
    // The loaded font would otherwise outlive the folder and the device it packs glyphs with.
    Object* glyphs = Object::IDToPointer(font->GetGlyphTextureID());
    Object::DestroySingleObject(font);
    if (glyphs != nullptr)
        Object::DestroySingleObject(glyphs);
    SetManagerInContext(kScriptMapperSlot, previousMapper);
    Object::DestroySingleObject(mapper);
}
}

TEST_F(GUIFrame, GUILabelAndButtonTakeATapAndDrawTheLabelText)
{
    PlayGUIFrame(false);
}

// With the built-in skin of the data, a label and a button of GUI.skin work the same way.
TEST_F(DefaultSkinGUIFrame, GUILabelAndButtonOfTheBuiltinSkinTakeATapAndDrawTheLabelText)
{
    PlayGUIFrame(true);
}
