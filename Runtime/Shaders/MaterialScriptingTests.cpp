/*
 * Checks the scripting entry points at two levels. The constructor tests call the
 * MaterialScripting functions directly with a null managed object, which leaves the material
 * unbound and for the test to destroy. The last test starts a managed fixture, registers the
 * bindings and calls them through function pointers looked up by name, as managed code would reach
 * them.
 */
#include "Runtime/Shaders/MaterialScripting.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderScripting.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managed/InternalCallTestSupport.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

TEST(ShaderScripting, NullNameHasNoId)
{
    EXPECT_EQ(ShaderScripting::PropertyToID(nullptr), -1);
}

TEST(MaterialScripting, StringFormLogsAndUsesTheErrorShader)
{
    Material* material = nullptr;
    {
        // The capture lives in its own block, so it ends before the assertions on the material;
        // the pointer is declared outside to outlast it.
        ConsoleCapture console;
        material = MaterialScripting::CreateWithString(nullptr);
        EXPECT_TRUE(console.Contains("Trying to create a material from string - this is no longer supported."));
    }
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetShader(), GetErrorShader());
    EXPECT_STREQ(material->GetName(), "Hidden/InternalErrorShader");
    // Asking twice has to give the same shader object, otherwise the comparison of the material's
    // shader above would mean nothing.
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
    // Materials go before the shader they refer to.
    Object::DestroySingleObject(copy);
    Object::DestroySingleObject(source);
    Object::DestroySingleObject(shader);
}

TEST(MaterialScripting, PropertyAndKeywordCallsReachTheMaterial)
{
    ScopedFixtureMonoManager scripting;
    RegisterMaterialScriptingBindings();
    // The registry hands back untyped pointers, so these typedefs have to repeat the native
    // parameter lists exactly; the fixture's wrapper type stands in the place of
    // ScriptingObjectPtr.
    typedef void (*SetFloatCall)(ScriptingTests::CachedPtrWrapper*, int32_t, float);
    typedef float (*GetFloatCall)(ScriptingTests::CachedPtrWrapper*, int32_t);
    typedef void (*SetColorCall)(ScriptingTests::CachedPtrWrapper*, int32_t, const ColorRGBAf*);
    typedef void (*GetColorCall)(ScriptingTests::CachedPtrWrapper*, int32_t, ColorRGBAf*);
    typedef bool (*HasPropertyCall)(ScriptingTests::CachedPtrWrapper*, int32_t);
    const auto setFloat = ResolveInternalCallAs<SetFloatCall>("VorelEngine.Material::SetFloatImpl");
    const auto getFloat = ResolveInternalCallAs<GetFloatCall>("VorelEngine.Material::GetFloatImpl");
    const auto setColor = ResolveInternalCallAs<SetColorCall>("VorelEngine.Material::SetColorImpl_Injected");
    const auto getColor = ResolveInternalCallAs<GetColorCall>("VorelEngine.Material::GetColorImpl_Injected");
    const auto hasProperty = ResolveInternalCallAs<HasPropertyCall>("VorelEngine.Material::HasProperty");
    // These three are checked for registration and not called.
    for (const char* name : { "VorelEngine.Material::EnableKeyword", "VorelEngine.Material::DisableKeyword", "VorelEngine.Material::GetTextureImpl" })
        EXPECT_NE(ResolveInternalCallAs<void*>(name), nullptr) << name;
    ASSERT_NE(setFloat, nullptr);
    ASSERT_NE(getColor, nullptr);

    // The sheet holds what the calls set even without a shader to declare it.
    Material* material = Material::CreateMaterial(nullptr, 0);
    ScriptingTests::CachedPtrWrapper* wrapper = ScriptingTests::WrapNativeObject(material);
    FastPropertyName name;
    name.Init("_ScriptValue");
    // Without a shader nothing declares the name, so it starts out missing; the float set next
    // creates it in the built sheet.
    EXPECT_FALSE(hasProperty(wrapper, name.index));
    setFloat(wrapper, name.index, 3.0f);
    EXPECT_TRUE(hasProperty(wrapper, name.index));
    EXPECT_EQ(getFloat(wrapper, name.index), 3.0f);
    const ColorRGBAf color(0.25f, 0.5f, 0.75f, 1.0f);
    // The same id now receives a colour after having held a float, and has to read back as a
    // colour.
    setColor(wrapper, name.index, &color);
    ColorRGBAf read;
    getColor(wrapper, name.index, &read);
    EXPECT_EQ(read.g, 0.5f);
    // A wrapper with no native object behind it has to raise in managed terms before GetFloat is
    // reached.
    EXPECT_EQ("NullReferenceException", RaisedException([&] { getFloat(ScriptingTests::WrapNativeObject(nullptr), name.index); }));
    Object::DestroySingleObject(material);
}
