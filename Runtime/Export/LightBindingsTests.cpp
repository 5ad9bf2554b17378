/*
 * Checks the light colour calls from the outside: it registers them, resolves them by name as
 * managed code would, and calls the pointers with a real wrapper. A write is confirmed on the
 * native light and a read through the getter, so a fault in one cannot hide behind the other.
 * Finally the light is destroyed while its wrapper lives on.
 */
#include "Runtime/Export/LightBindings.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Testing/Managed/InternalCallTestSupport.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

namespace
{
// The resolved pointer is cast to these types without a check, so they have to match the
// signatures in LightBindings.cpp.
typedef void (*GetColor)(ScriptingObjectPtr, ColorRGBAf*);
typedef void (*SetColor)(ScriptingObjectPtr, const ColorRGBAf*);
}

TEST(LightBindings, ColourIsReadAndWrittenThroughTheNativeLight)
{
    ScopedFixtureMonoManager manager;
    RegisterLightBindings();
    const GetColor getColor = ResolveInternalCallAs<GetColor>("VorelEngine.Light::get_color_Injected");
    const SetColor setColor = ResolveInternalCallAs<SetColor>("VorelEngine.Light::set_color_Injected");
    ASSERT_NE(nullptr, getColor);
    ASSERT_NE(nullptr, setColor);

    // The null pointer ends the list of component names.
    GameObject* gameObject = CreateGameObject("Lit", "Transform", "Light", nullptr);
    Light* light = static_cast<Light*>(gameObject->QueryComponentByType(&Light::s_TypeRecord));
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(light);
    ASSERT_NE(nullptr, wrapper);
    const ColorRGBAf red(1.0f, 0.0f, 0.0f, 1.0f);
    setColor(wrapper, &red);
    EXPECT_EQ(0.0f, light->GetColor().g);
    ColorRGBAf read(0.0f, 0.0f, 0.0f, 0.0f);
    getColor(wrapper, &read);
    EXPECT_EQ(1.0f, read.r);
    EXPECT_EQ(0.0f, read.b);

    // Destroying the game object takes its light along, so the native pointer must not be used
    // after this; the wrapper stays usable as an argument.
    DestroyObjectImmediate(gameObject);
    EXPECT_NE(std::string(), DescribeRaised([&] { getColor(wrapper, &read); })) << "a light that is gone raises";
}
