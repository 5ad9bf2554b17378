#include "Runtime/Misc/Resources/BuiltinResourceManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"

namespace
{
const TypeRecord* Type(const char* name)
{
    return FindTypeByName(name, 0);
}

// A default resources file with a few of the table's objects, in a bundle folder of its own that
// start-up's path remap points at. The registry under test is the fixture's own.
class BuiltinResourceManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const struct
        {
            int64_t localID;
            const char* className;
        } stored[] = { { 10001, "Texture2D" }, { 10100, "Material" }, { 10102, "Font" }, { 10103, "Texture2D" },
            { 10403, "Texture2D" }, { 10404, "Sprite" } };
        SerializedFileWriter writer;
        std::vector<Object*> objects;
        for (const auto& entry : stored)
        {
            const TypeRecord* type = Type(entry.className);
            ASSERT_NE(type, nullptr) << entry.className;
            Object* object = Object::Produce(type, type, 0, kMemBaseObject, kCreateObjectDefault);
            objects.push_back(object);
            writer.AddObject(entry.localID, *object);
        }
        m_Folder.MakeFolder("Data");
        ASSERT_TRUE(writer.WriteToFile(m_Folder.Child("Data/vorel default resources").c_str()));
        for (Object* object : objects)
            Object::DestroySingleObject(object);
        GetDefaultResourcesPaths(m_Folder.Path().c_str());
    }

    void TearDown() override
    {
        // Destroyed built-in objects are forgotten by the file; the next fixture's file starts
        // without that list.
        const core::string path = m_Registry.GetPath();
        m_Registry.DestroyAllResources();
        GetPersistentManager().UnloadStream(path.c_str(), true);
        GetDefaultResourcesPaths(GetFileSystem().GetCurrentDirectory());
    }

    TemporaryFolder m_Folder;
    BuiltinResourceManager m_Registry;
};

TEST_F(BuiltinResourceManagerTest, OneNameGivesOneObjectPerClassAndAnErrorForAMissingClass)
{
    m_Registry.RegisterBuiltinResources();
    Object* font = m_Registry.GetResource(Type("Font"), "Arial.ttf");
    Object* material = m_Registry.GetResource(Type("Material"), "Arial.ttf");
    Object* texture = m_Registry.GetResource(Type("Texture2D"), "Arial.ttf");
    ASSERT_NE(font, nullptr);
    ASSERT_NE(material, nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(font, material);
    EXPECT_NE(font, texture);
    EXPECT_NE(material, texture);
    EXPECT_TRUE(texture->IsDerivedFrom(Type("Texture2D")));
    EXPECT_EQ(m_Registry.GetResource(Type("Font"), "Arial.ttf"), font);

    ConsoleCapture console;
    EXPECT_EQ(m_Registry.GetResource(Type("Mesh"), "Arial.ttf"), nullptr);
    EXPECT_TRUE(console.Contains("The resource Arial.ttf could not be loaded from the resource file!")) << console.Text();
}

TEST_F(BuiltinResourceManagerTest, MissingObjectsAndUnknownEntriesLogTheError)
{
    m_Registry.RegisterBuiltinResources();
    const struct
    {
        const char* className;
        const char* name;
    } cases[] = {
        { "Mesh", "Cube.fbx" },                   // registered, not in the file
        { "Texture2D", "NoSuchTexture.png" },     // no entry
        { "Shader", "internalskinning.compute" }, // its class is not built in
    };
    for (const auto& test : cases)
    {
        ConsoleCapture console;
        EXPECT_EQ(m_Registry.GetResource(Type(test.className), test.name), nullptr) << test.name;
        EXPECT_TRUE(console.Contains("could not be loaded from the resource file!")) << test.name;
    }
}

TEST_F(BuiltinResourceManagerTest, SoftTextureIsSilentlyNullUntilRegistration)
{
    {
        ConsoleCapture console;
        EXPECT_EQ(m_Registry.GetResource(Type("Texture2D"), "Soft.psd"), nullptr);
        EXPECT_EQ(console.Text(), "");
    }
    m_Registry.RegisterBuiltinResources();
    EXPECT_TRUE(m_Registry.IsReady());
    EXPECT_STREQ(m_Registry.GetPath().c_str(), "library/vorel default resources");
    Object* soft = m_Registry.GetResource(Type("Texture2D"), "Soft.psd");
    ASSERT_NE(soft, nullptr);
    EXPECT_EQ(soft->GetInstanceID(), m_Registry.GetResourceInstanceID(Type("Texture2D"), "Soft.psd"));
}

TEST_F(BuiltinResourceManagerTest, UnloadedSplashSpriteLoadsAgainOnTheNextRequest)
{
    m_Registry.RegisterBuiltinResources();
    const TypeRecord* sprite = Type("Sprite");
    ASSERT_NE(m_Registry.GetResource(sprite, "VorelSplash-cube.png"), nullptr);
    const InstanceID id = m_Registry.GetResourceInstanceID(sprite, "VorelSplash-cube.png");

    m_Registry.UnloadResource(sprite, "VorelSplash-cube.png");
    EXPECT_EQ(Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad), nullptr);

    Object* again = m_Registry.GetResource(sprite, "VorelSplash-cube.png");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetInstanceID(), id);
    EXPECT_TRUE(again->IsDerivedFrom(sprite));
}

TEST_F(BuiltinResourceManagerTest, RegistrationReservesIdsWithoutLoadingAndSortsTheList)
{
    m_Registry.RegisterBuiltinResources();
    const dynamic_array<BuiltinResource>& resources = m_Registry.GetResources();
    EXPECT_EQ(resources.size(), 61u);
    for (size_t i = 0; i < resources.size(); ++i)
    {
        EXPECT_NE(resources[i].instanceID, 0) << resources[i].name;
        EXPECT_EQ(Object::IDToPointerThreadSafe(resources[i].instanceID, kIDToPointerNoLoad), nullptr) << resources[i].name;
        if (i > 0)
        {
            EXPECT_FALSE(BuiltinResourceLess(resources[i], resources[i - 1])) << resources[i].name;
        }
    }
    EXPECT_EQ(m_Registry.GetResourceInstanceID(Type("Mesh"), "NoSuchMesh.fbx"), 0);
    EXPECT_NE(m_Registry.GetResourceInstanceID(nullptr, "internalskinning.compute"), 0);
    // The render settings take this id without loading anything.
    EXPECT_EQ(m_Registry.GetResourceInstanceID(Type("Texture2D"), "Soft.psd"),
        GetPersistentManager().GetInstanceIDFromPathAndLocalID(m_Registry.GetPath().c_str(), 10001));
}

TEST(BuiltinResourceLess, NameThenNoClassThenPersistentID)
{
    const TypeRecord* material = FindTypeByName("Material", 0);  // 21
    const TypeRecord* texture = FindTypeByName("Texture2D", 0);  // 28
    const struct
    {
        BuiltinResource a, b;
        bool less;
    } cases[] = {
        { { "A", texture, 0, 0 }, { "B", material, 0, 0 }, true },
        { { "B", material, 0, 0 }, { "A", texture, 0, 0 }, false },
        { { "A", material, 0, 0 }, { "A", texture, 0, 0 }, true },
        { { "A", texture, 0, 0 }, { "A", material, 0, 0 }, false },
        { { "A", nullptr, 0, 0 }, { "A", material, 0, 0 }, true },
        { { "A", material, 0, 0 }, { "A", nullptr, 0, 0 }, false },
        { { "A", nullptr, 0, 0 }, { "A", nullptr, 0, 0 }, false },
    };
    for (const auto& test : cases)
        EXPECT_EQ(BuiltinResourceLess(test.a, test.b), test.less) << test.a.name << " " << test.b.name;
}

TEST(GetBuiltinResourceForType, EmptyPathRaisesInvalidPath)
{
    ScopedFixtureMonoManager manager;
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(GetBuiltinResourceForType(nullptr, core::string(""), &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(GetScriptingClassName(GetScriptingObjectClass(exception)), "ArgumentException");
}
}
