/*
 * Tests the managed texture wrappers against the engine's own texture objects. The descriptor test
 * needs only the scripting runtime, while the others share a fixture that sets device limits,
 * registers the bindings and destroys the engine objects afterwards. A typical test allocates a
 * wrapper, runs its constructor by hand, hands it to Own and then compares the wrapper with the
 * native object behind it. Failures are checked through the exception class raised or the messages
 * logged.
 */
#include "managed/engine-api/textures/RenderTexture.h"

#include <string>

#include <gtest/gtest.h>

#include "Runtime/Export/ApplicationBindings.h"
#include "Runtime/Export/DebugBindings.h"
#include "Runtime/Export/ObjectBindings.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/TextureScripting.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managers/ScopedPlayerSettings.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"
#include "managed/engine-api/textures/Cubemap.h"
#include "managed/engine-api/textures/Texture2D.h"
#include "managed/engine-api/textures/Texture3D.h"

namespace
{
using VorelEngine::Experimental::Rendering::GraphicsFormat;
using VorelEngine::Experimental::Rendering::TextureCreationFlags_None;
using ManagedCubemap = VorelEngine::Cubemap;
using ManagedDescriptor = VorelEngine::RenderTextureDescriptor;
using ManagedRenderTexture = VorelEngine::RenderTexture;
using ManagedTexture = VorelEngine::Texture;
using ManagedTexture2D = VorelEngine::Texture2D;
using ManagedTexture3D = VorelEngine::Texture3D;

// The cast is unchecked, so the caller must name the type the engine really created. A wrapper
// without engine texture gives null, which the tests assert against before using the result.
template<class Native, class Managed>
Native* NativeOf(Managed* wrapper)
{
    return static_cast<Native*>(wrapper->m_CachedPtr);
}

// Managed textures over the real bindings, on a device that records uploads.
class ManagedTextureTest : public RenderTextureDeviceTest
{
protected:
    void SetUp() override
    {
        RenderTextureDeviceTest::SetUp();
        // Without a device the rest of the setup is skipped, bindings included.
        if (!m_Device)
            return;
        GraphicsCaps& caps = GetGraphicsCaps();
        // The limit matters to the tests: 8 texels pass, and the 100000 asked for in the refused
        // case lies far above 2048.
        caps.maxTextureSize = 2048;
        caps.has3DTextures = caps.has3DAndArrayTextures = true;
        RegisterTextureScriptingBindings();
        RegisterApplicationBindings();
        RegisterObjectBindings();
        RegisterDebugBindings();
    }

    // Call it after the constructor, since the native pointer is read at once and a wrapper that
    // has none yet is not recorded. Call it once per wrapper, or TearDown would destroy the same
    // object twice.
    template<class T>
    T* Own(T* wrapper)
    {
        if (wrapper->m_CachedPtr != nullptr)
            m_Natives.push_back(static_cast<::Object*>(wrapper->m_CachedPtr));
        return wrapper;
    }
    void TearDown() override
    {
        // The textures go before the base class tears down what its own SetUp built.
        for (::Object* native : m_Natives)
            ::Object::DestroySingleObject(native);
        RenderTextureDeviceTest::TearDown();
    }

    ScopedFixtureMonoManager m_Scripting;
    ScopedPlayerSettings m_Settings;
    std::vector<::Object*> m_Natives;
};
}

TEST(ManagedRenderTextureDescriptor, ChecksRunInOrderAndNameTheFirstFailure)
{
    ScopedFixtureMonoManager scripting;
    struct Case
    {
        int32_t width, height, volumeDepth, samples, depthFormat;
        const char* parameter;  // null: accepted
    };
    // Rows with two faults pin the order of the checks: 0 by 0 must name the width, and volume
    // depth 0 with 3 samples must name the depth. The last two rows are valid and cover 8 samples
    // and both non-zero depth formats.
    const Case cases[] = {
        { 0, 0, 1, 1, 0, "desc.width" },
        { 4, 0, 1, 1, 0, "desc.height" },
        { 4, 4, 0, 3, 0, "desc.volumeDepth" },
        { 4, 4, 1, 3, 0, "desc.msaaSamples" },
        { 4, 4, 1, 8, 2, nullptr },
        { 4, 4, 1, 1, 1, nullptr },
    };
    for (const Case& test : cases)
    {
        ManagedDescriptor desc {};
        desc.width = test.width;
        desc.height = test.height;
        desc.volumeDepth = test.volumeDepth;
        desc.msaaSamples = test.samples;
        desc.depthBufferFormat = test.depthFormat;
        try
        {
            ManagedRenderTexture::ValidateRenderTextureDesc(desc);
            // Reached only when validation raised nothing, so the row must be one of the accepted
            // ones.
            EXPECT_EQ(test.parameter, nullptr) << test.width << "x" << test.height;
        }
        catch (const OrvaneExceptionWrapper& raised)
        {
            auto* exception = static_cast<System::ArgumentException*>(raised.Exception());
            // Stops the test before the comparison below would read a null name.
            ASSERT_NE(test.parameter, nullptr);
            // Compares the exact class, so an exception derived from ArgumentException would fail
            // here.
            EXPECT_EQ(exception->klass, OrvaneClassOf<System::ArgumentException>());
            EXPECT_EQ(OrvaneStringToUTF8(exception->get_ParamName()), test.parameter);
        }
    }
    ManagedDescriptor outside {};
    // The depth-bits table has three entries, 0 to 2, so 3 is the first index past its end.
    outside.depthBufferFormat = 3;
    EXPECT_EQ(RaisedExceptionClass([&] { outside.get_depthBufferBits(); }), "System.IndexOutOfRangeException");
}

TEST_F(ManagedTextureTest, Texture2DAsksTheColourSpaceAndMipChainItWasGiven)
{
    struct Case
    {
        bool mipChain, linear;
        int32_t colorSpace, mipCount;
    };
    // An 8 by 8 texture with a full chain has levels of 8, 4, 2 and 1, hence 4; without a chain it
    // has 1. Colour space 1 goes with sRGB and 0 with linear.
    for (const Case& test : { Case { true, false, 1, 4 }, Case { false, true, 0, 1 } })
    {
        ManagedTexture2D* texture = OrvaneNew<ManagedTexture2D>();
        texture->ctor(8, 8, VorelEngine::TextureFormat_RGBA32, test.mipChain, test.linear, nullptr);
        Own(texture);
        ::Texture2D* native = NativeOf<::Texture2D>(texture);
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(native->GetColorSpace(), test.colorSpace) << test.linear;
        EXPECT_EQ(native->GetMipmapCount(), test.mipCount) << test.mipChain;
        EXPECT_EQ(texture->get_width(), 8);
        // The setter dispatches to the base slot, which raises for a plain texture.
        EXPECT_EQ(RaisedExceptionClass([&] { texture->set_width(4); }), "System.NotImplementedException");
    }
    // A refused creation raises the engine's exception and leaves no texture.
    ManagedTexture2D* refused = OrvaneNew<ManagedTexture2D>();
    EXPECT_EQ(RaisedExceptionClass([&] { refused->ctor(100000, 8); }), "VorelEngine.VorelException");
    EXPECT_EQ(refused->m_CachedPtr, nullptr);
}

TEST_F(ManagedTextureTest, BilinearSamplesNeedAReadableTexture)
{
    ManagedTexture2D* texture = OrvaneNew<ManagedTexture2D>();
    texture->ctor(4, 4, VorelEngine::TextureFormat_RGBA32, false, true, nullptr);
    Own(texture);
    ::Texture2D* native = NativeOf<::Texture2D>(texture);
    ASSERT_NE(native, nullptr);
    // The name is set on the native object so that the exception text can be checked for it later.
    native->SetName("Checker");
    native->SetIsReadable(true);
    ASSERT_EQ(OrvaneStringToUTF8(texture->get_name()), "Checker");
    EXPECT_EQ(RaisedExceptionClass([&] { texture->GetPixelBilinear(0.5f, 0.5f); }), "");
    // Only the readable flag changes between the two samples, so the exception must come from that
    // check.
    native->SetIsReadable(false);
    try
    {
        texture->GetPixelBilinear(0.5f, 0.5f);
        // Runs only if the call above returned, and keeps a missing exception from passing
        // unnoticed.
        ADD_FAILURE() << "an unreadable texture raises";
    }
    catch (const OrvaneExceptionWrapper& raised)
    {
        auto* exception = static_cast<System::Exception*>(raised.Exception());
        EXPECT_EQ(exception->klass, OrvaneClassOf<VorelEngine::VorelException>());
        // The literal is too large for a signed 32-bit value, so it is cast to compare with the
        // field.
        EXPECT_EQ(exception->_HResult, static_cast<int32_t>(0x80004003u));
        EXPECT_NE(OrvaneStringToUTF8(exception->get_Message()).find("'Checker' is not readable"), std::string::npos) << OrvaneStringToUTF8(exception->get_Message());
    }
}

TEST_F(ManagedTextureTest, UnsupportedFormatLogsAndLeavesAWrapperWithoutTexture)
{
    const GraphicsFormat format = GraphicsFormat(8);
    // Clearing every usage bit makes the device report format 8 as unsupported, which is what both
    // constructors below run into.
    GetGraphicsCaps().formatUsage[format] = 0;
    LogRecorder log;
    ManagedTexture3D* volume = OrvaneNew<ManagedTexture3D>();
    volume->ctor(4, 4, 4, format, TextureCreationFlags_None);
    ManagedCubemap* cube = OrvaneNew<ManagedCubemap>();
    cube->ctor(4, format, TextureCreationFlags_None);
    EXPECT_EQ(volume->m_CachedPtr, nullptr);
    EXPECT_EQ(cube->m_CachedPtr, nullptr);
    // One message per constructor. The format appears as the number 8, and the prefix stops before
    // the part that holds the texture's name.
    EXPECT_EQ(log.WithPrefix("Texture creation failed. '8' is not supported").size(), 2u);
    // A constructor that returned normally can still leave a wrapper that raises on use, here when
    // the width is read.
    EXPECT_EQ(RaisedExceptionClass([&] { volume->get_width(); }), "System.NullReferenceException");

    // The legacy forms skip the check and ask for the linear format.
    ManagedTexture3D* legacy = OrvaneNew<ManagedTexture3D>();
    // Support is given back first, so the rest tests the colour space chosen and not how an
    // unsupported format fares.
    GetGraphicsCaps().formatUsage[format] = kFormatUsageSample;
    legacy->ctor(4, 4, 4, VorelEngine::TextureFormat_RGBA32, false);
    Own(legacy);
    ASSERT_NE(legacy->m_CachedPtr, nullptr);
    EXPECT_EQ(NativeOf<::Texture>(legacy)->GetColorSpace(), 0);
}

TEST_F(ManagedTextureTest, RenderTextureFollowsTheProjectColourSpaceAndMapsDepthBits)
{
    // Both project settings are tried because the three-argument constructor leaves the read-write
    // mode at its default, which follows the project.
    for (int32_t colorSpace : { 0, 1 })
    {
        m_Settings.Get().m_ActiveColorSpace = colorSpace;
        ManagedRenderTexture* texture = OrvaneNew<ManagedRenderTexture>();
        texture->ctor(32, 16, 24);
        Own(texture);
        const ManagedDescriptor desc = texture->get_descriptor();
        EXPECT_EQ(desc.colorFormat, 7);
        // The 24 bits asked for come back as index 2 of the depth-bits table, not as a bit count.
        EXPECT_EQ(desc.depthBufferFormat, 2);
        EXPECT_EQ((desc.flags & ManagedDescriptor::kFlagSRGB) != 0, colorSpace == 1);
        EXPECT_EQ(texture->get_width(), 32);
        // Reading through the base type still has to give the render texture's own height, as the
        // call goes through a virtual slot.
        EXPECT_EQ(static_cast<ManagedTexture*>(texture)->get_height(), 16);
    }
    ManagedRenderTexture* texture = OrvaneNew<ManagedRenderTexture>();
    texture->ctor(8, 8, 0, VorelEngine::RenderTextureFormat(0), VorelEngine::RenderTextureReadWrite_sRGB);
    Own(texture);
    // Covers each range of the mapping: -5 and 0 give no depth buffer, 16 gives index 1 and 24
    // gives index 2. Ending on 0 shows that a buffer can be removed again. No surfaces exist yet,
    // so the changes are accepted.
    for (const auto& [bits, format] : { std::pair { -5, 0 }, std::pair { 16, 1 }, std::pair { 24, 2 }, std::pair { 0, 0 } })
    {
        texture->set_depth(bits);
        EXPECT_EQ(texture->GetDescriptor().depthBufferFormat, format) << bits;
    }
    // The sRGB choice made in the constructor must survive the depth changes.
    EXPECT_NE(texture->GetDescriptor().flags & ManagedDescriptor::kFlagSRGB, 0u);
}

TEST_F(ManagedTextureTest, DescriptorOfACreatedTextureIsRefusedButCopiesWork)
{
    // Zeroed first, so only the fields that need a value are set. Size, samples and volume depth
    // must pass validation, and a dimension of 0 would lie outside the 2 to 6 the engine takes.
    ManagedDescriptor desc {};
    desc.width = 16;
    desc.height = 8;
    desc.msaaSamples = 1;
    desc.volumeDepth = 1;
    desc.dimension = 2;
    desc.depthBufferFormat = 1;
    ManagedRenderTexture* texture = OrvaneNew<ManagedRenderTexture>();
    texture->ctor(desc);
    Own(texture);
    ::RenderTexture* native = NativeOf<::RenderTexture>(texture);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetDescriptor().width, 16);

    ManagedRenderTexture* copy = OrvaneNew<ManagedRenderTexture>();
    // The copy takes over the source's description, so its height and depth format must match
    // without being set here.
    copy->ctor(texture);
    Own(copy);
    EXPECT_EQ(copy->GetDescriptor().height, 8);
    EXPECT_EQ(copy->GetDescriptor().depthBufferFormat, 1);
    EXPECT_EQ(RaisedExceptionClass([] { OrvaneNew<ManagedRenderTexture>()->ctor(static_cast<ManagedRenderTexture*>(nullptr)); }), "System.ArgumentNullException");

    // Creating the surfaces is the turning point: the description is fixed from here on. The
    // recorder starts afterwards to catch the refusal.
    ASSERT_TRUE(native->Create());
    LogRecorder log;
    // Differs from the original 16, so the last check would show a change that had slipped
    // through.
    desc.width = 64;
    texture->SetRenderTextureDescriptor(desc);
    EXPECT_EQ(log.WithPrefix("Setting render texture desc of already created render texture is not supported!").size(), 1u);
    EXPECT_EQ(native->GetDescriptor().width, 16);
}
