/*
 * Checks that a cube map built from six faces survives being written to a file and loaded through
 * the persistent manager, and that unusable descriptions give null. The pixels are captured before
 * the source object is destroyed, then compared with the test device's upload and, for a readable
 * cube, with the loaded data.
 */
#include "Tools/DataBuilder/Images/CubemapWriter.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Graphics/Formats/TextureSize.h"
#include "Runtime/Graphics/Textures/CubemapTexture.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"

namespace
{
class CubemapWriterTest : public TextureDeviceTest
{
};

// A 4 x 4 RGBA32 face whose texels differ within the face and from every other face.
std::vector<uint8_t> Face(int32_t face)
{
    std::vector<uint8_t> texels(64);
    for (int32_t i = 0; i < 16; ++i)
    {
        // Constant within a face, so averaging texels into mips keeps it and it identifies the
        // face at every level. Face 5 gives 200, which still fits a byte.
        texels[4 * i + 0] = uint8_t(40 * face);
        texels[4 * i + 1] = uint8_t(16 * i);
        texels[4 * i + 2] = uint8_t(255 - 40 * face);
        texels[4 * i + 3] = uint8_t(200 + i);
    }
    return texels;
}

CubemapDescription SixFaces(bool readable)
{
    CubemapDescription description;
    description.name = "Sky";
    description.width = 4;
    description.mipChain = true;
    description.readable = readable;
    for (int32_t face = 0; face < 6; ++face)
        description.faces[face] = Face(face);
    return description;
}
}

TEST_F(CubemapWriterTest, ACubemapReadsBackFromItsFileWithItsSixFacesAndMips)
{
    struct Case
    {
        bool typeTrees;
        bool readable;
    };
    // Type trees and readability are each switched off once, on their own.
    const Case cases[] = {{true, true}, {false, true}, {true, false}};
    TemporaryFolder folder;
    int32_t fileIndex = 0;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "type trees " << test.typeTrees << ", readable " << test.readable);
        Cubemap* written = CreateCubemap(SixFaces(test.readable));
        ASSERT_NE(written, nullptr);
        const SharedTextureData& source = *written->GetSharedTextureData();
        ASSERT_EQ(source.mipCount, 3);
        // The levels are 4, 2 and 1 texels wide, 64 + 16 + 4 = 84 bytes, so a face's smallest
        // level begins at byte 80 of its chain.
        ASSERT_EQ(source.imageSize, 84u);
        // Each face's chain was built from its own level 0: its smallest level is that face's.
        for (int32_t face = 0; face < 6; ++face)
            EXPECT_EQ(source.pixels[size_t(face) * 84 + 80], uint8_t(40 * face));
        // A copy, because the source is destroyed before the file is loaded.
        const std::vector<uint8_t> pixels(source.pixels.begin(), source.pixels.begin() + 6 * 84);

        // Each case gets its own file name, so none can meet an instance or stream of an earlier
        // case.
        const std::string path = folder.Child("cubes" + std::to_string(fileIndex++) + ".assets");
        SerializedFileWriter writer(test.typeTrees);
        writer.AddObject(1, *written);
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));
        // Gone before loading, so the checks below cannot be looking at the object that was
        // written.
        Object::DestroySingleObject(written);

        // Cleared so that the count below covers only uploads made by loading.
        Device().cubeUploads.clear();
        // Local id 1 is the path id given to AddObject. The cast gives null if the object loaded
        // is of another class.
        Cubemap* loaded = dynamic_cast<Cubemap*>(GetPersistentManager().ReadObject(GetPersistentManager().GetInstanceIDFromPathAndLocalID(path.c_str(), 1)));
        ASSERT_NE(loaded, nullptr);
        EXPECT_STREQ(loaded->GetName(), "Sky");
        EXPECT_EQ(loaded->GetDataWidth(), 4);
        EXPECT_EQ(loaded->GetMipmapCount(), 3);
        EXPECT_EQ(loaded->GetSourceTextures().size(), 6u);
        ASSERT_EQ(Device().cubeUploads.size(), 1u);
        const TextureTestDevice::Upload& upload = Device().cubeUploads[0];
        EXPECT_EQ(upload.width, 4);
        EXPECT_EQ(upload.depth, 84) << "face bytes";
        EXPECT_EQ(upload.mipCount, 3);
        EXPECT_EQ(upload.bytes, pixels);
        if (test.readable)
        {
            ASSERT_NE(loaded->GetSharedTextureData(), nullptr);
            const SharedTextureData& read = *loaded->GetSharedTextureData();
            EXPECT_EQ(read.imageCount, 6);
            EXPECT_EQ(std::vector<uint8_t>(read.pixels.begin(), read.pixels.begin() + 6 * 84), pixels);
        }
        else
        {
            EXPECT_EQ(loaded->GetSharedTextureData(), nullptr) << "an unreadable cube keeps only its device copy";
        }
        Object::DestroySingleObject(loaded);
        GetPersistentManager().UnloadStream(path.c_str(), true);
    }
}

TEST_F(CubemapWriterTest, FacesThatAreNotOneWholeLevelAreRefused)
{
    CubemapDescription shortFace = SixFaces(true);
    // Leaves 63 of 64 bytes in a middle face, so checking only the first face would not be enough.
    shortFace.faces[3].pop_back();
    EXPECT_EQ(CreateCubemap(shortFace), nullptr);

    CubemapDescription compressed = SixFaces(true);
    // The faces keep their sizes; the block format alone is reason to refuse, before any size is
    // compared.
    compressed.format = kTexFormatDXT5;
    EXPECT_EQ(CreateCubemap(compressed), nullptr);

    // The default width of 0 is refused.
    CubemapDescription empty;
    EXPECT_EQ(CreateCubemap(empty), nullptr);
}
