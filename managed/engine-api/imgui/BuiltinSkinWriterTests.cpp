/*
 * Checks that the built-in GUI skin survives a round trip through a default-resources file. The
 * fixture makes the font and the skin as objects, writes both into one file, destroys them and
 * points the registry at the result, so each later look-up has to load from disk. The tests then
 * compare the loaded managed skin, its native styles and its textures with what the writer is
 * expected to produce. The last test stands outside the fixture and covers the writer when the
 * scripting manager has no GUI classes.
 */
#include "Tools/DataBuilder/Builtin/BuiltinSkinWriter.h"

#include <gtest/gtest.h>

#include <string>

#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/GUIStyleResources.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"
#include "Runtime/Misc/Resources/BuiltinResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Serialization/ManagedFieldAccess.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Tools/DataBuilder/Builtin/BuiltinFontWriter.h"
#include "Tools/DataBuilder/Builtin/DefaultResourcesTest.h"
#include "managed/engine-api/imgui/GUIStyle.h"

namespace
{
// The font behind the built-in font resource has to be installed on the test machine; without it
// the fixture's set-up is expected to stop at its first assertion.
const char* const kInstalledFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kSkinName = "GameSkin/GameSkin.guiskin";

// Answers the native record behind a managed style, so the tests can compare engine fields
// directly. The pointer is borrowed from the wrapper and must not be freed.
const GUIStyle* NativeStyle(VorelEngine::GUIStyle* style)
{
    return static_cast<const GUIStyle*>(GetScriptingWrapperNativeRecord(reinterpret_cast<ScriptingObjectPtr>(style)));
}

// A Data folder whose default resources hold the built-in font and skin, which start-up's path
// remap points at; the registry is the fixture's own. Nothing written stays in memory, so the
// registry loads what the file holds.
class BuiltinSkinWriterTest : public DefaultResourcesTest
{
protected:

    // A fatal assertion in a helper returns from the helper alone, so tests call this inside
    // ASSERT_NO_FATAL_FAILURE; a plain call would let them run on with resources half written.
    void WriteDefaultResources()
    {
        m_Folder.MakeFolder("Data");
        const DataFolderWriter writer(m_Folder.Child("Data"));
        BuiltinFontObjects font = MakeBuiltinFont(writer, kInstalledFontPath);
        ASSERT_FALSE(font.objects.empty());
        std::string error;
        // The font's id goes into the skin, which is why the font is made first; the loaded skin's
        // m_Font is later compared with the same font resource.
        BuiltinSkinObjects skin = MakeBuiltinSkin(writer, font.font, error);
        EXPECT_TRUE(error.empty()) << error;
        // Font and skin go out in one write, because the skin refers to the font and both are
        // looked up in the same default resources.
        std::vector<DataFolderObject> objects = font.objects;
        objects.insert(objects.end(), skin.objects.begin(), skin.objects.end());
        EXPECT_TRUE(writer.WriteDefaultResources(objects));
        // Destroyed only after the write, which still needs the objects, and before the registry
        // is pointed at the file, so that a look-up cannot be answered by the originals.
        for (const std::vector<Object*>* made : { &skin.made, &font.made })
        {
            for (Object* object : *made)
                Object::DestroySingleObject(object);
        }
        UseWrittenDefaultResources();
        // As the player's preload list does at start-up, the skin's script is read before the skin.
        ASSERT_NE(Object::IDToPointer(BuiltinSkinScriptReference()), nullptr);
    }

    // A member of the derived fixture, so it is made after the base fixture's parts and destroyed
    // before them; managed classes are therefore available for the whole of a test body.
    ScopedFixtureMonoManager m_Scripting;
};

// The skin loads as a script asset bound to the "GUISkin" script, with a live managed skin whose
// font is the built-in font and whose styles carry what was written, backgrounds included.
TEST_F(BuiltinSkinWriterTest, DefaultSkinLoadsAsALiveManagedSkinWithItsStyles)
{
    ASSERT_NO_FATAL_FAILURE(WriteDefaultResources());
    // Started after the resources are written, so the two checks for warnings and errors below
    // judge the loading of the skin and not its making.
    LogRecorder log;
    Object* object = m_Registry.GetResource(&MonoBehaviour::s_TypeRecord, kSkinName);
    ASSERT_NE(object, nullptr);
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(*object);
    EXPECT_STREQ(behaviour.GetName(), "GameSkin");
    // Compares ids, which proves that the script reference in the file resolves to the built-in
    // "GUISkin" script and not merely to one of the same name.
    EXPECT_EQ(behaviour.m_Script.GetInstanceID(), m_Registry.GetResourceInstanceID(&MonoScript::s_TypeRecord, "GUISkin"));
    EXPECT_EQ(behaviour.GetScriptFullClassName(), "VorelEngine.GUISkin");
    EXPECT_TRUE(log.OfType(kLogTypeWarning).empty());
    EXPECT_TRUE(log.OfType(kLogTypeError).empty());

    ScriptingObjectPtr instance = behaviour.GetInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_STREQ(GetScriptingClassName(GetScriptingObjectClass(instance)), "GUISkin");
    VorelEngine::GUISkin* skin = reinterpret_cast<VorelEngine::GUISkin*>(instance);
    ASSERT_NE(skin->m_Font, nullptr);
    // The font is compared by instance id, since the managed field holds a wrapper and not the
    // native font itself.
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(skin->m_Font)),
        m_Registry.GetResourceInstanceID(&TextRendering::Font::s_TypeRecord, "Arial.ttf"));
    // Met while the skin was read, the font was read on the loading path, not refused.
    TextRendering::Font* font = static_cast<TextRendering::Font*>(m_Registry.GetResource(&TextRendering::Font::s_TypeRecord, "Arial.ttf"));
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->GetDynamic());

    // One row per style: the managed style to open and the values its native record must hold. The
    // name is also printed on failure, as the loop would not otherwise tell which style was wrong.
    struct Expected
    {
        VorelEngine::GUIStyle* style;
        const char* name;
        const char* normalBackground;  // null: none
        int32_t alignment;
        bool wordWrap;
        float fixedHeight;
    };
    // Some images serve two styles: "textarea" uses the text field's background, and both slider
    // thumbs share one picture. The fixed heights here are set on the horizontal sliders,
    // scrollbars and their thumbs; the other rows expect 0.
    const Expected expected[] = {
        { skin->m_Box, "box", "GameSkin/box.png", 1, false, 0.0f },
        { skin->m_Button, "button", "GameSkin/button.png", 4, false, 0.0f },
        { skin->m_Toggle, "toggle", "GameSkin/toggle.png", 0, false, 0.0f },
        { skin->m_Label, "label", nullptr, 0, true, 0.0f },
        { skin->m_TextField, "textfield", "GameSkin/textfield.png", 0, false, 0.0f },
        { skin->m_TextArea, "textarea", "GameSkin/textfield.png", 0, true, 0.0f },
        { skin->m_Window, "window", "GameSkin/window.png", 1, false, 0.0f },
        { skin->m_HorizontalSlider, "horizontalslider", "GameSkin/horizontalslider.png", 0, false, 12.0f },
        { skin->m_HorizontalSliderThumb, "horizontalsliderthumb", "GameSkin/slider thumb.png", 0, false, 12.0f },
        { skin->m_VerticalSlider, "verticalslider", "GameSkin/verticalslider.png", 0, false, 0.0f },
        { skin->m_VerticalSliderThumb, "verticalsliderthumb", "GameSkin/slider thumb.png", 0, false, 0.0f },
        { skin->m_HorizontalScrollbar, "horizontalscrollbar", "GameSkin/horizontal scrollbar.png", 0, false, 15.0f },
        { skin->m_HorizontalScrollbarThumb, "horizontalscrollbarthumb", "GameSkin/horizontal scrollbar thumb.png", 0, false, 13.0f },
        { skin->m_VerticalScrollbar, "verticalscrollbar", "GameSkin/vertical scrollbar.png", 0, false, 0.0f },
        { skin->m_VerticalScrollbarThumb, "verticalscrollbarthumb", "GameSkin/vertical scrollbar thumb.png", 0, false, 0.0f },
        { skin->m_ScrollView, "scrollview", nullptr, 0, false, 0.0f },
    };
    for (const Expected& entry : expected)
    {
        const GUIStyle* style = NativeStyle(entry.style);
        ASSERT_NE(style, nullptr) << entry.name;
        EXPECT_EQ(style->m_Name, entry.name);
        // A style without a background must hold id 0, so "label" and "scrollview" are compared
        // with 0 and no resource is looked up for them.
        const InstanceID background = entry.normalBackground != nullptr ? m_Registry.GetResourceInstanceID(&Texture2D::s_TypeRecord, entry.normalBackground) : 0;
        EXPECT_EQ(style->m_States[kGUIStyleNormal].background, background) << entry.name;
        EXPECT_EQ(style->m_Alignment, entry.alignment) << entry.name;
        // The native flag is turned into a boolean first, so any nonzero value counts as wrapping.
        EXPECT_EQ(style->m_WordWrap != 0, entry.wordWrap) << entry.name;
        EXPECT_EQ(style->m_FixedHeight, entry.fixedHeight) << entry.name;
        EXPECT_FLOAT_EQ(style->m_States[kGUIStyleNormal].textColor.a, 1.0f) << entry.name;
    }
    // The button stands for the states the table leaves out: hover and on-normal each have a
    // picture of their own, apart from the normal one. Padding and border are sampled by one side
    // each.
    const GUIStyle* button = NativeStyle(skin->m_Button);
    EXPECT_EQ(button->m_States[kGUIStyleHover].background, m_Registry.GetResourceInstanceID(&Texture2D::s_TypeRecord, "GameSkin/button hover.png"));
    EXPECT_EQ(button->m_States[kGUIStyleOnNormal].background, m_Registry.GetResourceInstanceID(&Texture2D::s_TypeRecord, "GameSkin/button on.png"));
    EXPECT_EQ(button->m_Padding.left, 6);
    EXPECT_EQ(button->m_Border.bottom, 4);
    EXPECT_EQ(NativeStyle(skin->m_Window)->m_ContentOffset[1], -18.0f);

    // Read from the data, not the constructor's defaults: no custom styles, a flashing cursor.
    ASSERT_NE(skin->m_CustomStyles, nullptr);
    // An empty array and a null one are different results here: the assertion before it requires
    // the array to exist, this one requires it to have no elements.
    EXPECT_EQ(GetScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(skin->m_CustomStyles)), 0);
    ASSERT_NE(skin->m_Settings, nullptr);
    EXPECT_TRUE(skin->m_Settings->m_DoubleClickSelectsWord);
    EXPECT_EQ(skin->m_Settings->m_CursorFlashSpeed, 2.0f);
    EXPECT_FLOAT_EQ(skin->m_Settings->m_SelectionColor.a, 0.65f);
}

// Every skin texture loads under its resource name, its corners clear and its middle opaque.
TEST_F(BuiltinSkinWriterTest, SkinTexturesLoadUnderTheirResourceNames)
{
    ASSERT_NO_FATAL_FAILURE(WriteDefaultResources());
    for (const char* name : { "GameSkin/box.png", "GameSkin/button.png", "GameSkin/slidert humb hover.png", "GameSkin/toggle on.png",
             "GameSkin/window.png", "GameSkin/textfield hover.png" })
    {
        Texture2D* texture = static_cast<Texture2D*>(m_Registry.GetResource(&Texture2D::s_TypeRecord, name));
        ASSERT_NE(texture, nullptr) << name;
        // The size is checked before the pixels, so a tiny placeholder could not pass and the
        // middle sample lies well away from the corner.
        EXPECT_GT(texture->GetDataWidth(), 4) << name;
        PackedColorRGBA corner, middle;
        ASSERT_TRUE(texture->GetPixels(0, 0, 1, 1, 0, &corner)) << name;
        // Integer halves pick the middle pixel: a texture 12 wide is read at column 6. The alpha
        // limit below is 190 and not 255, so a slightly see-through middle still passes.
        ASSERT_TRUE(texture->GetPixels(texture->GetDataWidth() / 2, texture->GetDataHeight() / 2, 1, 1, 0, &middle)) << name;
        EXPECT_EQ(corner.a, 0) << name;
        EXPECT_GT(middle.a, 190) << name;
    }
}

// The engine's default-skin look-up finds the written skin and answers its managed object.
TEST_F(BuiltinSkinWriterTest, DefaultSkinLookUpFindsTheWrittenSkin)
{
    ASSERT_NO_FATAL_FAILURE(WriteDefaultResources());
    // Registered again: an earlier test may have bound the file's ids afresh.
    GetBuiltinResourceManager().RegisterBuiltinResources();
    // Drops what an earlier look-up kept, so GetGUIDefaultSkin has to search the resources written
    // here. The same call at the end keeps this fixture's skin from being handed to a later test.
    ForgetGUIStyleResources();
    LogRecorder log;
    ScriptingObjectPtr skin = GetGUIDefaultSkin();
    ASSERT_NE(skin, nullptr);
    EXPECT_TRUE(log.WithPrefix("Failed to find default skin").empty());
    // Compares object identity: the look-up must give the very instance owned by the loaded
    // behaviour, not a second skin with equal contents.
    EXPECT_EQ(skin, static_cast<MonoBehaviour*>(m_Registry.GetResource(&MonoBehaviour::s_TypeRecord, kSkinName))->GetInstance());
    ForgetGUIStyleResources();
}

// A scripting manager without assemblies has no skin class to make the skin with.
TEST(BuiltinSkinWriter, WithoutTheGUIClassesNothingIsMade)
{
    // Made by hand, as the fixture would bring the assemblies whose absence is tested. The checks
    // below are EXPECTs, which carry on after a failure, so the manager is destroyed at the end in
    // either case.
    MonoManager* bare = ProduceMonoManager();
    TemporaryFolder folder;
    const DataFolderWriter writer(folder.Path());
    std::string error;
    const BuiltinSkinObjects skin = MakeBuiltinSkin(writer, 0, error);
    EXPECT_TRUE(skin.objects.empty());
    EXPECT_TRUE(skin.made.empty());
    EXPECT_FALSE(error.empty());
    DestroyMonoManager(bare);
}
}
