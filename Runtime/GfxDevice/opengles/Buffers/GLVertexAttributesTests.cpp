/*
 * Checks BindVertexAttributes by reading back, location by location, what GL holds after the call.
 * A test describes its vertex layout in m_Layout, usually turns all attribute arrays on first,
 * makes the call with a channel mask, and then queries the enabled flag. Starting from enabled
 * arrays matters: a location that reads 0 afterwards was switched off by the call, not merely left
 * untouched. One buffer stands in for both the vertex stream and the defaults stream, since
 * nothing is drawn from it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Api/GLTestContext.h"
#include "Runtime/GfxDevice/opengles/Buffers/GLVertexAttributes.h"
#include "Runtime/Graphics/Mesh/Vertices/VertexChannelsInfo.h"
#include "Runtime/Testing/ConsoleCapture.h"

namespace
{
const GLenum kAttribEnabled = 0x8622;        // GL_VERTEX_ATTRIB_ARRAY_ENABLED
const GLenum kAttribBufferBinding = 0x889F;  // GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING

// The buffer is generated after the base set-up and deleted before the base tear-down, because
// both calls go through m_Layer.
class GLVertexAttributesTest : public GLTestContext
{
protected:
    void SetUp() override
    {
        GLTestContext::SetUp();
        m_Layer->gl.glGenBuffers(1, &m_Buffer);
        // Zeroes the whole layout. A channel of dimension 0 counts as absent, so a test has just
        // the channels it sets.
        std::memset(&m_Layout, 0, sizeof(m_Layout));
    }

    void TearDown() override
    {
        m_Layer->DeleteBuffer(m_Buffer);
        GLTestContext::TearDown();
    }

    GLint Query(uint32_t location, GLenum what)
    {
        typedef void (*GetVertexAttribivProc)(GLuint, GLenum, GLint*);
        // Stays -1 if the query writes nothing, so neither an expected 0 nor an expected 1 can
        // pass by accident.
        GLint value = -1;
        reinterpret_cast<GetVertexAttribivProc>(m_Layer->gl.glGetVertexAttribiv)(location, what, &value);
        return value;
    }

    // Enables every location first, so that the call under test must disable the unused ones.
    void EnableAll()
    {
        for (int32_t location = 0; location < m_Layer->GetFeatures().vertexAttributeCount; ++location)
            m_Layer->SetVertexAttrib(uint32_t(location), m_Buffer, 0, 4, 16, 0);
    }

    void SetChannel(int32_t channel, uint8_t offset, uint8_t dimension)
    {
        m_Layout.channels[channel] = {0, offset, 0, dimension};
    }

    GLuint m_Buffer = 0;
    VertexChannelsInfo m_Layout;
};
}

TEST_F(GLVertexAttributesTest, ChannelsOfTheMaskTakeLocationsInOrderAndTheRestAreDisabled)
{
    SetChannel(0, 0, 3);
    SetChannel(4, 12, 2);
    EnableAll();
    const GLVertexStream stream = {m_Buffer, 20};
    // Mask 0x11 has bits 0 and 4, so channel 0 takes location 0 and channel 4 takes location 1.
    BindVertexAttributes(*m_Layer, 0x11, m_Layout.channels, &stream, 1, 0, GLVertexStream{0, 0});
    EXPECT_EQ(Query(0, kAttribEnabled), 1);
    EXPECT_EQ(Query(1, kAttribEnabled), 1);
    EXPECT_EQ(Query(1, kAttribBufferBinding), GLint(m_Buffer));
    for (uint32_t location = 2; location < uint32_t(m_Layer->GetFeatures().vertexAttributeCount); ++location)
        EXPECT_EQ(Query(location, kAttribEnabled), 0) << location;
}

TEST_F(GLVertexAttributesTest, AnAbsentChannelStillConsumesItsLocation)
{
    SetChannel(0, 0, 3);
    SetChannel(2, 12, 4);
    EnableAll();
    const GLVertexStream stream = {m_Buffer, 28};
    // Normal (bit 1) is in the mask but absent from the layout: the tangent keeps location 2.
    BindVertexAttributes(*m_Layer, 0x7, m_Layout.channels, &stream, 1, 0, GLVertexStream{0, 0});
    EXPECT_EQ(Query(0, kAttribEnabled), 1);
    EXPECT_EQ(Query(1, kAttribEnabled), 0);
    EXPECT_EQ(Query(2, kAttribEnabled), 1);
}

TEST_F(GLVertexAttributesTest, TheDefaultsStreamIsUsedOnlyWhenGiven)
{
    SetChannel(0, 0, 3);
    m_Layout.channels[3] = {1, 0, 0, 4};   // stream number == stream count: the defaults stream
    EnableAll();
    const GLVertexStream stream = {m_Buffer, 12};
    // Mask 0x9 puts channel 3 at location 1. With a defaults buffer of 0 that array ends up
    // disabled; the second call passes a real buffer and enables it.
    BindVertexAttributes(*m_Layer, 0x9, m_Layout.channels, &stream, 1, 0, GLVertexStream{0, 0});
    EXPECT_EQ(Query(1, kAttribEnabled), 0);
    BindVertexAttributes(*m_Layer, 0x9, m_Layout.channels, &stream, 1, 0, GLVertexStream{m_Buffer, 16});
    EXPECT_EQ(Query(1, kAttribEnabled), 1);
}

TEST_F(GLVertexAttributesTest, LocationsPastTheLimitWarnAndBindNothing)
{
    // Lowers the limit so that the nine channels of mask 0x1FF overrun it by one: channel 8 would
    // need location 8, and the last valid one is 7.
    m_Layer->GetFeatures().vertexAttributeCount = 8;
    for (int32_t channel = 0; channel < 9; ++channel)
        SetChannel(channel, uint8_t(channel * 4), 1);
    const GLVertexStream stream = {m_Buffer, 36};
    ConsoleCapture console;
    BindVertexAttributes(*m_Layer, 0x1FF, m_Layout.channels, &stream, 1, 0, GLVertexStream{0, 0});
    EXPECT_TRUE(console.Contains("OpenGL warning: Trying to bind too many vertex attributes (got 8 max is 8).")) << console.Text();
    EXPECT_EQ(Query(8, kAttribEnabled), 0);
}

TEST_F(GLVertexAttributesTest, AnEmptyMaskDisablesAllButLocationZero)
{
    EnableAll();
    BindVertexAttributes(*m_Layer, 0, m_Layout.channels, nullptr, 0, 0, GLVertexStream{0, 0});
    EXPECT_EQ(Query(0, kAttribEnabled), 1);
    // Starts at 1 because location 0 must keep the array that EnableAll turned on.
    for (uint32_t location = 1; location < uint32_t(m_Layer->GetFeatures().vertexAttributeCount); ++location)
        EXPECT_EQ(Query(location, kAttribEnabled), 0) << location;
}
