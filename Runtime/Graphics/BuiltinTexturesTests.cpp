/*
 * Creates the built-in textures, checks their names, sizes and the light falloff texels, then
 * checks that cleanup makes the getters return null.
 */
#include "Runtime/Graphics/BuiltinTextures.h"

#include <gtest/gtest.h>

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"

TEST(BuiltinTextures, CreatesTheNamedTexturesAndForgetsThem)
{
    CreateBuiltinTextures();
    struct Case
    {
        Texture2D* texture;
        const char* name;
        int32_t width;
        int32_t height;
    };
    // The getters are read after creation, as they give null before it.
    const Case cases[] = {
        { GetWhiteTexture(), "VorelWhite", 4, 4 },
        { GetBlackTexture(), "VorelBlack", 4, 4 },
        { GetHaloTexture(), "VorelHalo", 64, 64 },
        { GetAttenuationTexture(), "VorelAttenuation", 1024, 1 },
    };
    for (const Case& c : cases)
    {
        // Stops the test here on a null texture, before the next lines dereference it.
        ASSERT_NE(nullptr, c.texture) << c.name;
        EXPECT_STREQ(c.name, c.texture->GetName());
        EXPECT_EQ(c.width, c.texture->GetDataWidth());
        EXPECT_EQ(c.height, c.texture->GetDataHeight());
    }

    dynamic_array<PackedColorRGBA> texels(kMemTempAlloc);
    texels.resize_uninitialized(1024);
    ASSERT_TRUE(GetAttenuationTexture()->GetPixels32(0, texels.data(), 1024));
    EXPECT_EQ(255, texels[0].r) << "full at the light";
    // 0.0740741 * 255 is about 18.9. The tolerance of one step covers rounding to 8 bits and 512 /
    // 1023 lying just above one half.
    EXPECT_NEAR(0.0740741f * 255.0f, texels[512].r, 1.0f) << "the falloff at half the squared range";
    EXPECT_EQ(0, texels[1023].r) << "nothing at the range";

    CleanupBuiltinTextures();
    EXPECT_EQ(nullptr, GetWhiteTexture());
    EXPECT_EQ(nullptr, GetAttenuationTexture());
}
