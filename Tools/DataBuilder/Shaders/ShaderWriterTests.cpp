#include "Tools/DataBuilder/Shaders/ShaderWriter.h"

#include <gtest/gtest.h>

#include "Runtime/SerializedData/SerializedFile.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/GpuPrograms/ShaderProgramBlob.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"

namespace
{
Shader* NewShader()
{
    return static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
}
}

// A shader written into a serialized file with its compiled programs reads back through the
// file's fast reader (its stored layout is the shader's own) with the programs of entry 0.
TEST(ShaderWriter, ShaderInAFileReadsBackWithItsPrograms)
{
    if (IsGfxDevice())
        GTEST_SKIP() << "the engine runtime owns the device";
    ShaderBlobEntry entry;
    entry.programType = 5;
    entry.keywords = { "WRITER_TEST_ON" };
    SerializedShader parsed;
    parsed.m_Name = "Test/Written";
    parsed.m_SubShaders.push_back(SerializedSubShader {});
    ShaderSource source;
    source.name = "Test/Written";
    source.parsedForm = &parsed;
    source.platforms = { { 9, WriteProgramBlob({ WriteShaderBlobEntry(entry) }) } };
    source.baked = true;

    Shader* layout = NewShader();
    SerializedFileWriter writer(true);
    AddShaderToFile(writer, 1, *layout, source);
    TemporaryFolder folder;
    const std::string path = folder.Child("shaders.assets");
    ASSERT_TRUE(writer.WriteToFile(path.c_str()));

    SerializedFile* file = NewObjectWithLabel<SerializedFile>(kMemSerialization, kMemSerialization);
    ASSERT_EQ(file->Open(path.c_str(), ResourceImageGroup {}, 7168, 0), kSerializedFileOpened);
    EXPECT_EQ(file->GetObjectType(1), &Shader::s_TypeRecord);
    Shader* shader = NewShader();
    const TypeTree* storedTree = nullptr;
    bool converted = true;
    file->ReadObject(1, 0, true, &storedTree, &converted, *shader);
    EXPECT_FALSE(converted);
    EXPECT_STREQ(shader->GetName(), "Test/Written");
    ASSERT_NE(shader->GetParsedForm(), nullptr);
    EXPECT_EQ(shader->GetParsedForm()->m_SubShaders.size(), 1u);
    EXPECT_TRUE(shader->IsBaked());

    const uint8_t* data = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(shader->GetSubProgramData(0, data, size));
    SerializedSubProgram* program = ReadSubProgramFromBlob(data, data + size);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->m_GpuProgramType, 5);
    EXPECT_TRUE(program->m_KeywordSet.IsEnabled(ShaderKeyword::Create("WRITER_TEST_ON")));
    DeleteObjectWithLabel(program, kMemShader);

    file->Release();
    Object::DestroySingleObject(shader);
    Object::DestroySingleObject(layout);
}
