/*
 * Writes shape properties through the bindings and checks what ends up in the module. The first
 * test runs a table of name, written value and expected value through SetFloat and GetFloat. The
 * second sets fields directly beforehand, then writes by name or by raw index, to show the effect
 * on neighbouring components, on a curve's built form and on indices outside the table.
 */
#include "Runtime/ParticleSystem/modules/Emission/ShapeModulePropertyBindings.h"

#include <gtest/gtest.h>

#include "Runtime/ParticleSystem/Parameters/MinMaxCurveEvaluation.h"
#include "Runtime/ParticleSystem/modules/ModuleTestParticles.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"

namespace
{
typedef ParticleModuleBindingTest ShapeBindingTest;
}

TEST_F(ShapeBindingTest, WritesAreClampedAsTheModulesOwnTransfersClampThem)
{
    // `stored` is compared exactly, so it must be the very float the clamp or conversion yields.
    struct Case { const char* name; float value, stored; };
    const Case cases[] = {
        { "ShapeModule.radius.value", 0.0f, 0.0001f },
        { "ShapeModule.radius.value", -5.0f, 0.0001f },
        { "ShapeModule.radius.spread", 1.5f, 1.0f },
        { "ShapeModule.radiusThickness", -0.5f, 0.0f },
        { "ShapeModule.angle", 120.0f, 90.0f },
        { "ShapeModule.length", -2.0f, 0.0f },
        { "ShapeModule.arc.value", 400.0f, 360.0f },
        { "ShapeModule.arc.value", -10.0f, 0.0f },
        { "ShapeModule.boxThickness.y", 2.0f, 1.0f },
        { "ShapeModule.m_MeshMaterialIndex", 2.9f, 2.0f },
        { "ShapeModule.m_MeshMaterialIndex", -1.5f, 0.0f },
        { "ShapeModule.m_MeshNormalOffset", -3.0f, -3.0f },
        { "ShapeModule.alignToDirection", 0.0005f, 0.0f },
        { "ShapeModule.alignToDirection", 1.0f, 1.0f },
        { "ShapeModule.randomDirectionAmount", 4.0f, 1.0f },
        { "ShapeModule.sphericalDirectionAmount", -4.0f, 0.0f },
        { "ShapeModule.randomPositionAmount", -1.0f, 0.0f },
        { "ShapeModule.m_Position.z", -30.0f, -30.0f },
        { "ShapeModule.m_Rotation.x", 720.0f, 720.0f },
        { "ShapeModule.m_Scale.x", -1.0f, 0.0f },
        { "ShapeModule.m_TextureClipThreshold", 2.0f, 1.0f },
        { "ShapeModule.radius.speed.minScalar", -8.0f, -8.0f },  // speeds keep no range
    };
    for (const Case& test : cases)
    {
        // The cases share one system, so the last write to a name is what remains for the checks
        // after the loop.
        m_Binding.SetFloat(*m_System, test.name, test.value);
        EXPECT_EQ(test.stored, m_Binding.GetFloat(*m_System, test.name)) << test.name << " " << test.value;
    }
    ShapeModule& shape = m_System->GetModules().shape;
    // -1.5 was written after 2.9 and became 0; alignToDirection took 0.0005 as false before the
    // final 1.0 made it true.
    EXPECT_EQ(0, shape.m_MeshMaterialIndex);
    EXPECT_TRUE(shape.alignToDirection);
}

TEST_F(ShapeBindingTest, AGroupOfThreeIsClampedWholeAndSpeedCurvesAreRebuilt)
{
    ShapeModule& shape = m_System->GetModules().shape;
    shape.boxThickness = Vector3f(-1.0f, 5.0f, 0.5f);  // out of range beforehand
    m_Binding.SetFloat(*m_System, "ShapeModule.boxThickness.z", 0.25f);
    // Only z was written, yet x rises from -1 to 0 and y falls from 5 to 1.
    EXPECT_EQ(Vector3f(0.0f, 1.0f, 0.25f), shape.boxThickness);
    shape.m_Scale = Vector3f(-2.0f, 3.0f, -1.0f);
    m_Binding.SetFloat(*m_System, "ShapeModule.m_Scale.y", 4.0f);
    // Scale has a lower limit of 0 but keeps the 4, unlike the box thickness above.
    EXPECT_EQ(Vector3f(0.0f, 4.0f, 0.0f), shape.m_Scale);

    // Starts with a scalar of 1, so an evaluation near 3 shows that the write reached the built
    // curve too.
    shape.arc.speed.Reset(kMinMaxCurveSingleCurve, 1.0f);
    m_Binding.SetFloat(*m_System, "ShapeModule.arc.speed.scalar", 3.0f);
    EXPECT_TRUE(shape.arc.speed.IsOptimized());
    EXPECT_NEAR(3.0f, EvaluateMinMaxCurve(shape.arc.speed, 1.0f, 0.0f), 1e-5f);

    // Past the table: reads give 0 and writes change nothing.
    ShapeModulePropertyBindings bindings;
    // Read beforehand because the setter's default case stores into this field: a write at index
    // 40 that got through would leave 0.5 here.
    const float threshold = shape.m_TextureClipThreshold;
    bindings.SetFloat(*m_System, 40, 0.5f);
    EXPECT_EQ(0.0f, bindings.GetFloat(*m_System, 40));
    EXPECT_EQ(threshold, shape.m_TextureClipThreshold);
    // Material indices past the 32-bit range stay defined.
    bindings.SetFloat(*m_System, 15, 1e12f);
    // The field is checked directly, since reading it through the binding would round it to the
    // float 2147483648.
    EXPECT_EQ(INT32_MAX, shape.m_MeshMaterialIndex);
}
