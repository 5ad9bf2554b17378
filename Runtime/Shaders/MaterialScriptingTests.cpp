#include "Runtime/Shaders/MaterialScripting.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderScripting.h"
#include "Runtime/Testing/ConsoleCapture.h"

TEST(ShaderScripting, NullNameHasNoId)
{
    EXPECT_EQ(ShaderScripting::PropertyToID(nullptr), -1);
}

TEST(MaterialScripting, StringFormLogsAndUsesTheErrorShader)
{
    Material* material = nullptr;
    {
        ConsoleCapture console;
        material = MaterialScripting::CreateWithString(nullptr);
        EXPECT_TRUE(console.Contains("Trying to create a material from string - this is no longer supported."));
    }
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetShader(), GetErrorShader());
    EXPECT_STREQ(material->GetName(), "Hidden/InternalErrorShader");
    EXPECT_EQ(GetErrorShader(), GetErrorShader());
    Object::DestroySingleObject(material);
}

TEST(MaterialScripting, CopyKeepsNameAndShader)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
    shader->SetName("Custom/Lit");
    Material* source = MaterialScripting::CreateWithShader(nullptr, shader);
    ASSERT_NE(source, nullptr);
    EXPECT_STREQ(source->GetName(), "Custom/Lit");
    EXPECT_EQ(source->GetHideFlags(), 0u);

    Material* copy = MaterialScripting::CreateWithMaterial(nullptr, *source);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source);
    EXPECT_STREQ(copy->GetName(), "Custom/Lit");
    EXPECT_EQ(copy->GetShader(), shader);
    Object::DestroySingleObject(copy);
    Object::DestroySingleObject(source);
    Object::DestroySingleObject(shader);
}
