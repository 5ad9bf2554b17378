/*
 * Checks the floats that BuildParticleStreamBlock and GenerateBillboardQuads write for a given
 * list of stream kinds. Each test puts a list and its record stride into the settings, plants
 * known values in the particle arrays or the scratch, and compares the output at fixed offsets.
 * Some tests look at the per-particle records alone; others look at finished quads, where the
 * record follows the position and basic kinds of each corner.
 */
#include "Runtime/ParticleSystem/ParticleVertexStreams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/ParticleSystem/ParticleGeometryTestFixture.h"
#include "Runtime/ParticleSystem/ParticleQuadGeometry.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurveEvaluation.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
class ParticleStreamTest : public ParticleGeometryTest
{
protected:
    void SetUp() override
    {
        ParticleGeometryTest::SetUp();
        m_Settings.renderAlignment = 1;
        m_Settings.useCustomVertexStreams = true;
        Place(2);
        // Two particles are padded to a group of four, so four colors are needed. The scratch
        // holds a bare pointer into this vector, which has to be set again if the vector
        // reallocates.
        m_Colors.assign(4, 0xAABBCCDDu);
        m_Scratch.colors = m_Colors.data();
    }

    void SetList(std::vector<uint8_t> kinds, uint32_t stride)
    {
        // Filling with the end marker first terminates lists shorter than the array. The copy is
        // unchecked, so kinds must not have more entries than the array.
        std::memset(m_Settings.streams, kParticleStreamEnd, sizeof(m_Settings.streams));
        std::memcpy(m_Settings.streams, kinds.data(), kinds.size());
        m_Settings.streamStride = stride;
    }
    // The block of the current list, one record per padded particle, floats.
    std::vector<float> Block(uint32_t stride)
    {
        // Four records plus four spare floats: stride 40 gives 44. The -7 makes a float that was
        // never written show up as a mismatch.
        std::vector<float> block(stride / 4 * 4 + 4, -7.0f);
        BuildParticleStreamBlock(m_Settings.streams, reinterpret_cast<uint8_t*>(block.data()), stride, false, m_Context, m_Particles, m_Scratch, m_Slots, false);
        return block;
    }
    // Vertex bytes of the quads of the current list.
    std::vector<float> Vertices(uint32_t vertexBytes)
    {
        // Four padded quads of four corners make 16 vertices, so 24-byte vertices need 96 floats,
        // plus one spare.
        std::vector<float> vertices(vertexBytes / 4 * 16 + 1, -7.0f);
        uint8_t* cursor = reinterpret_cast<uint8_t*>(vertices.data());
        GenerateBillboardQuads(cursor, m_Context, m_Settings, m_Sheet, m_Particles, m_Scratch, false);
        // The generator moves the cursor it is given, so the end position checks both the vertex
        // size and that padding quads are counted.
        EXPECT_EQ(reinterpret_cast<uint8_t*>(vertices.data()) + 16 * vertexBytes, cursor);
        return vertices;
    }

    ParticleStreamSlots m_Slots;
};
}

TEST_F(ParticleStreamTest, VertexIsPositionThenTheListedBasicsThenTheParticleRecord)
{
    // 12 bytes of position, 4 of color and the 8-byte UV record make 24, which puts the color at
    // float 3 and the UV at float 4.
    SetList({ kParticleStreamPosition, kParticleStreamColor, kParticleStreamUV }, 8);
    std::vector<float> vertices = Vertices(24);
    uint32_t color;
    std::memcpy(&color, &vertices[3], 4);
    EXPECT_EQ(0xAABBCCDDu, color);
    EXPECT_EQ(-0.5f, vertices[0]);
    EXPECT_EQ(0.0f, vertices[4]);  // corner 0's texture coordinate (0, 1)
    EXPECT_EQ(1.0f, vertices[5]);
    EXPECT_EQ(1.0f, vertices[6 + 4]);  // corner 1's: (1, 1)

    SetList({ kParticleStreamUV, kParticleStreamPosition }, 8);  // the position still leads
    vertices = Vertices(20);
    EXPECT_EQ(-0.5f, vertices[0]);
    EXPECT_EQ(0.5f, vertices[1]);
    EXPECT_EQ(0.0f, vertices[3]);
    EXPECT_EQ(1.0f, vertices[4]);

    // Corner index (4 bytes), center (12) and speed (4) fill the 20-byte record; with the position
    // a vertex is 8 floats.
    SetList({ kParticleStreamPosition, kParticleStreamCornerIndex, kParticleStreamCenter, kParticleStreamSpeed }, 20);
    m_Particles.position[0][0] = 3.0f;
    m_Particles.velocity[1][0] = 4.0f;
    vertices = Vertices(32);
    for (int corner = 0; corner < 4; ++corner)
    {
        EXPECT_EQ(float(corner), vertices[corner * 8 + 3]);
        EXPECT_EQ(3.0f, vertices[corner * 8 + 4]);
        EXPECT_EQ(4.0f, vertices[corner * 8 + 7]);
    }
}

TEST_F(ParticleStreamTest, RecordsHoldThePerParticleValues)
{
    m_Particles.seed[0] = 0;
    m_Particles.agePercent[0] = 30.0f;
    m_Particles.rotation[2][0] = 0.25f;
    std::vector<float> frames(4, 0.55f);
    m_Scratch.sheetFrames = frames.data();
    m_Context.sheetFrameCount = 4.0f;
    // Five single floats, three for the rotation and two custom ones make 40 bytes. Frame position
    // 0.55 of 4 frames is 2.2, hence fraction 0.2 and index 2.2.
    SetList({ kParticleStreamSeedRandom1, kParticleStreamAgeRandom1, kParticleStreamSheetFrameFraction, kParticleStreamSheetFrameIndex,
                kParticleStreamNormalizedAge, kParticleStreamRotation3, kParticleStreamCustomA2 }, 40);
    const std::vector<float> first = Block(40);
    EXPECT_EQ(ParticleSeedRandom(0, 1068538453u), first[0]);
    EXPECT_EQ(ParticleSeedRandom(3000000u, 1068538453u), first[1]);
    EXPECT_NEAR(0.2f, first[2], 1e-5f);
    EXPECT_NEAR(2.2f, first[3], 1e-5f);
    EXPECT_NEAR(0.3f, first[4], 1e-6f);
    EXPECT_EQ((std::vector<float> { 0.0f, 0.0f, 0.25f, 0.0f, 0.0f }), std::vector<float>(first.begin() + 5, first.begin() + 10));
    EXPECT_TRUE(m_Slots.slots[kParticleStreamUV] == nullptr);

    m_Particles.agePercent[0] = 31.0f;  // the same seed draws the same seed random, a new age random
    const std::vector<float> later = Block(40);
    EXPECT_EQ(first[0], later[0]);
    EXPECT_NE(first[1], later[1]);
}

TEST_F(ParticleStreamTest, UnknownKindsAreReportedAndTakeNoRoom)
{
    LogRecorder log;
    // Stride 8 has room for the two known kinds only, so 0.5 at float 1 shows that kind 50 left no
    // gap.
    SetList({ kParticleStreamNormalizedAge, 50, kParticleStreamLifetimeReciprocal }, 8);
    m_Particles.invStartLifetime[0] = 0.5f;
    const std::vector<float> block = Block(8);
    EXPECT_EQ(1u, log.WithPrefix("Unexpected Particle System vertex stream (50)").size());
    EXPECT_EQ(0.0f, block[0]);
    EXPECT_EQ(0.5f, block[1]);
}

TEST_F(ParticleStreamTest, SheetFeedsTheNextFrameIntoTheSecondCoordinateForSmallAndLargeBlocks)
{
    m_Context.sheetFlags = kParticleSheetOn | kParticleSheetFeedsUV | kParticleSheetFeedsUV2 | 4u | 2u << kParticleSheetTilesYShift;
    m_Context.sheetFrameCount = 8.0f;
    m_Context.tileWidth = 0.25f;
    m_Context.tileHeight = 0.5f;
    SetList({ kParticleStreamPosition, kParticleStreamUV, kParticleStreamUV2 }, 16);
    for (size_t count : { size_t(2), size_t(200) })  // 200 records no longer fit on the stack
    {
        Place(count);
        // Frame 5.5 of 8 picks tile 5, column 1 of the lower row, whose corner 3 is (0.25, 0); the
        // next tile, 6, gives (0.5, 0).
        std::vector<float> frames((count + 3) / 4 * 4, 5.5f / 8.0f);
        m_Scratch.sheetFrames = frames.data();
        std::vector<float> vertices(frames.size() * 4 * 7, -7.0f);
        uint8_t* cursor = reinterpret_cast<uint8_t*>(vertices.data());
        GenerateBillboardQuads(cursor, m_Context, m_Settings, m_Sheet, m_Particles, m_Scratch, false);
        ASSERT_EQ(reinterpret_cast<uint8_t*>(vertices.data() + vertices.size()), cursor);
        const size_t lastCorner3 = vertices.size() - 7;
        EXPECT_EQ((std::vector<float> { 0.25f, 0.0f, 0.5f, 0.0f }), std::vector<float>(vertices.begin() + 3 * 7 + 3, vertices.begin() + 4 * 7)) << count;
        EXPECT_EQ((std::vector<float> { 0.25f, 0.0f, 0.5f, 0.0f }), std::vector<float>(vertices.begin() + lastCorner3 + 3, vertices.end())) << count;
    }
}
