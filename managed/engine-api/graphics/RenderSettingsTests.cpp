/*
 * Checks that the skybox reads as null both with default render settings and with none, and that
 * drawing a wire sphere gets through its native binding.
 */
#include "managed/engine-api/graphics/RenderSettings.h"

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/Export/GizmoBindings.h"
#include "Runtime/Export/RenderSettingsBindings.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "managed/engine-api/graphics/Gizmos.h"

TEST(ManagedRenderSettings, SkyboxIsNullWithoutOneAndWireSpheresDrawNothing)
{
    ScopedFixtureMonoManager scripting;
    // The native functions behind the managed calls are found by name, so both sets of bindings
    // are registered before the first call.
    RegisterRenderSettingsBindings();
    RegisterGizmoBindings();
    {
        ScopedManager<RenderSettings, kRenderSettingsSlot> settings;
        EXPECT_EQ(VorelEngine::RenderSettings::get_skybox(), nullptr);
    }
    // The scoped settings are gone by now, so the getter has no manager to ask.
    EXPECT_EQ(VorelEngine::RenderSettings::get_skybox(), nullptr) << "no render settings at all";
    EXPECT_EQ(RaisedExceptionClass([] { VorelEngine::Gizmos::DrawWireSphere(VorelEngine::Vector3 { 1.0f, 2.0f, 3.0f }, 0.5f); }), "");
}
