/*
 * Tests the built-in font by a round trip: MakeBuiltinFont's objects are written to a default
 * resources file in a temporary folder, destroyed, then loaded again through the registry and
 * checked. WriteDefaultResources does the writing half and switches the registry to the new file,
 * so a test calls it before it looks anything up. The failure test skips that path and checks the
 * returned lists directly.
 */
#include "Tools/DataBuilder/Builtin/BuiltinFontWriter.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Misc/Resources/BuiltinResourceManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"
#include "Tools/DataBuilder/Builtin/BuiltinContentWriter.h"
#include "Tools/DataBuilder/Builtin/DefaultResourcesTest.h"

namespace
{
// The loading tests need this file on the machine: without it MakeBuiltinFont returns no objects
// and their first assertion fails. Another font would also change the family name expected below.
const char* const kInstalledFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A Data folder whose default resources hold the built-in font, which start-up's path remap
// points at; the registry is the fixture's own. The font clears its texture on the test device.
class BuiltinFontWriterTest : public DefaultResourcesTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the device test below depends on what it leaves in
        // m_Device.
        DefaultResourcesTest::SetUp();
        if (m_Device != nullptr)
            GetGraphicsCaps().maxTextureSize = 4096;
    }

    // The font alone, or with the built-in shaders and meshes of a content folder; nothing written
    // stays in memory, so the registry loads what the file holds.
    bool WriteDefaultResources(const std::string& fontFilePath, const char* contentFolder = nullptr)
    {
        m_Folder.MakeFolder("Data");
        const DataFolderWriter writer(m_Folder.Child("Data"));
        bool written = false;
        {
            // This block ends the life of builtin and its object list before
            // UseWrittenDefaultResources registers the file.
            BuiltinContent builtin;
            std::string error;
            std::vector<DataFolderObject> objects;
            if (contentFolder != nullptr)
            {
                // ADD_FAILURE is used because the ASSERT macros return without a value and cannot
                // stand in a function that returns bool. The test is marked failed, but the code
                // carries on.
                if (!builtin.Make(contentFolder, error))
                    ADD_FAILURE() << error;
                objects = builtin.GetObjects();
            }
            BuiltinFontObjects font = MakeBuiltinFont(writer, fontFilePath);
            // Font and content go into one list because the font's material refers to its shader
            // by a local id in the same file, so one write has to hold both.
            objects.insert(objects.end(), font.objects.begin(), font.objects.end());
            // With no font objects the write is skipped and the result is false, even if content
            // was made.
            written = !font.objects.empty() && writer.WriteDefaultResources(objects);
            // The list passed to the writer holds these same objects, so they can only be
            // destroyed after the write.
            for (Object* object : font.made)
                Object::DestroySingleObject(object);
        }
        UseWrittenDefaultResources();
        return written;
    }
};

TEST_F(BuiltinFontWriterTest, BuiltinArialIsADynamicFontOverTheEmbeddedFaceWithItsOwnTexture)
{
    // No content folder is given, so the text shader is not in this file and the test leaves the
    // material's drawing alone.
    ASSERT_TRUE(WriteDefaultResources(kInstalledFontPath));
    Object* object = m_Registry.GetResource(&TextRendering::Font::s_TypeRecord, "Arial.ttf");
    ASSERT_NE(object, nullptr);
    TextRendering::Font& font = static_cast<TextRendering::Font&>(*object);
    EXPECT_TRUE(font.GetDynamic());
    // The embedded face's family comes first, the name it stands in for after it.
    ASSERT_EQ(font.GetCore().fontNames.size(), 2u);
    EXPECT_STREQ(font.GetCore().fontNames[0].c_str(), "DejaVu Sans");
    EXPECT_STREQ(font.GetCore().fontNames[1].c_str(), "Arial");
    EXPECT_GT(font.GetCore().ascent, 0.0f);
    // Font, texture and material share the name "Arial.ttf" in the registry; the type record
    // passed in tells them apart.
    EXPECT_EQ(font.GetGlyphTextureID(), m_Registry.GetResourceInstanceID(&Texture2D::s_TypeRecord, "Arial.ttf"));

    const char16_t text[] = u"Ag";
    // The count is 2 because the array also holds the literal's terminating zero. Glyphs are
    // prepared before GetGlyph and GetAdvance ask for them.
    ASSERT_TRUE(font.PrepareGlyphs(text, 2, 0, 0, nullptr, 0, 1.0f));
    Rectf vert, uv;
    bool flipped = false;
    ASSERT_TRUE(font.GetGlyph(u'A', 0, 0, nullptr, 1.0f, vert, uv, flipped));
    EXPECT_GT(vert.width, 0.0f);
    EXPECT_GT(font.GetAdvance(u'g', 0, 0, nullptr, 1.0f), 0.0f);
}

// With the shader list of Content/, the loaded font's material is the built-in "Arial.ttf"
// material, drawing the font's texture with the built-in "Font.shader".
TEST_F(BuiltinFontWriterTest, BuiltinArialDrawsWithItsMaterialOverTheBuiltinTextShader)
{
    ASSERT_TRUE(WriteDefaultResources(kInstalledFontPath, VOREL_CONTENT_FOLDER));
    Object* fontObject = m_Registry.GetResource(&TextRendering::Font::s_TypeRecord, "Arial.ttf");
    ASSERT_NE(fontObject, nullptr);
    TextRendering::Font& font = static_cast<TextRendering::Font&>(*fontObject);
    const InstanceID materialID = m_Registry.GetResourceInstanceID(&Material::s_TypeRecord, "Arial.ttf");
    ASSERT_NE(materialID, 0);
    EXPECT_EQ(font.GetMaterial(), materialID);

    Material* material = static_cast<Material*>(m_Registry.GetResource(&Material::s_TypeRecord, "Arial.ttf"));
    ASSERT_NE(material, nullptr);
    // The ids are compared before the shader is fetched, which checks the stored reference itself;
    // the pointer comparison further down checks that it resolves to the loaded shader.
    EXPECT_EQ(material->GetShaderInstanceID(), m_Registry.GetResourceInstanceID(&Shader::s_TypeRecord, "Font.shader"));
    Shader* shader = static_cast<Shader*>(m_Registry.GetResource(&Shader::s_TypeRecord, "Font.shader"));
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(material->GetShader(), shader);
    EXPECT_EQ(material->GetPassCount(), 1);
    FastPropertyName mainTexture, color;
    mainTexture.Init("_MainTex");
    color.Init("_Color");
    EXPECT_TRUE(material->HasProperty(mainTexture.index));
    // MakeBuiltinFont sets only _MainTex on the material, so finding _Color shows that the
    // shader's own properties reached it.
    EXPECT_TRUE(material->HasProperty(color.index));
    Texture* texture = material->GetTexture(mainTexture.index);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetInstanceID(), font.GetGlyphTextureID());
}

TEST_F(BuiltinFontWriterTest, UnreadableOrEmptyFontFileMakesNothing)
{
    m_Folder.MakeFolder("Data");
    const DataFolderWriter writer(m_Folder.Child("Data"));
    const std::string empty = m_Folder.Child("empty.ttf");
    std::FILE* file = std::fopen(empty.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    // Each path fails at a different step: the absent file does not open, the folder gives no
    // readable bytes, and the empty file reads without error but is refused for having no bytes.
    for (const std::string& path : { m_Folder.Child("absent.ttf"), m_Folder.Child("Data"), empty })
    {
        const BuiltinFontObjects font = MakeBuiltinFont(writer, path);
        EXPECT_TRUE(font.objects.empty()) << path;
        EXPECT_TRUE(font.made.empty()) << path;
    }
}
}
