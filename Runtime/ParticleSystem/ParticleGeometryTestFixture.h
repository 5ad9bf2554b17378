#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/ParticleSystem/ParticleGeometryContext.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/Appearance/UVModule.h"
#include "Runtime/ParticleSystem/modules/ModuleTestParticles.h"

// What a geometry job hands the generators, for tests: a camera at the origin looking along +z
// with world axes, unit scale and no size bounds; world billboards without streams; one unit
// particle at rest with colours 0x11223300 + its index.
class ParticleGeometryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (Matrix4x4f* matrix : { &m_Context.worldToCamera, &m_Context.cameraToWorld, &m_Context.simToWorld, &m_Context.simToCamera, &m_Context.localAxes })
            matrix->SetIdentity();
        m_Context.cameraVelocity = Vector3f(0, 0, 0);
        const float depth[4] = { 0.0f, 0.0f, 1.0f, 0.0f };
        std::memcpy(m_Context.depthPlane, depth, sizeof(depth));
        m_Context.planeRight = Vector3f(-1, 0, 0);
        m_Context.planeUp = Vector3f(0, 0, 1);
        m_Context.normalBase = Vector3f(0, 0, 0);
        m_Context.systemScale = Vector3f(1, 1, 1);
        m_Settings.pivot = Vector3f(0, 0, 0);
        std::memset(m_Settings.streams, kParticleStreamEnd, sizeof(m_Settings.streams));
        Place(1);
    }

    // `count` test particles, their colours, no sheet frames and no draw order.
    void Place(size_t count)
    {
        m_Particles.Clear();
        MakeTestParticles(m_Particles, count);
        m_Colors.assign((count + 3) / 4 * 4, 0);
        for (size_t index = 0; index < m_Colors.size(); ++index)
            m_Colors[index] = 0x11223300u + uint32_t(index);
        m_Scratch.colors = m_Colors.data();
    }

    ParticleGeometryContext m_Context;
    ParticleRendererSettings m_Settings;
    ParticleSheetModuleData m_Sheet;
    ParticleArrays m_Particles { kMemParticles };
    ParticleJobScratch m_Scratch;
    std::vector<uint32_t> m_Colors;
};
