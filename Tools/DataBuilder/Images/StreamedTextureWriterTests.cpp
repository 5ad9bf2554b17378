/*
 * Tests the streamed texture writer at three depths: the bytes and stream data it produces, the
 * sources it refuses, and a real upload from a written file. The first test also sends the texture
 * through a serialized file and reads it back. The last one uploads the same mips twice, first on
 * the fixture's device and then through the threaded client, and compares the bytes.
 */
#include "Tools/DataBuilder/Images/StreamedTextureWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Testing/Managers/ScopedReadManager.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"
#include "Runtime/Testing/Rendering/ThreadedGfxDevice.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Threads/ThreadUtility.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"

namespace
{
class StreamedTextureWriterTest : public TextureDeviceTest
{
protected:
    // Makes the texture through the class factory; each test destroys what it gets with
    // DestroySingleObject.
    Texture2D* NewTexture()
    {
        return static_cast<Texture2D*>(Object::Produce(&Texture2D::s_TypeRecord, &Texture2D::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
    }
};

// A 4 x 4 texture's chain follows what the file held before at the next 16-byte boundary, level
// by level, each level its colour and the last colour past the list; the stored texture keeps no
// pixels but its size, mips and stream data, and streams its mips.
TEST_F(StreamedTextureWriterTest, MipsGoToTheStreamedFileAndTheStoredTextureKeepsNone)
{
    const PackedColorRGBA red(255, 0, 0, 255), green(0, 255, 0, 255);
    // Five bytes already in the buffer, so the chain has to skip to offset 16.
    std::vector<uint8_t> streamed(5, 7);
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(FillStreamedFlatMipTexture(*texture, 4, { red, green }, "level3.resS", streamed));
    EXPECT_EQ(texture->GetMipmapCount(), 3);
    EXPECT_EQ(texture->GetStreamData().offset, 16u);
    // Three levels of 4-byte pixels: 64 + 16 + 4 = 84, which ends the buffer at 16 + 84 = 100.
    EXPECT_EQ(texture->GetStreamData().size, 84u);
    EXPECT_STREQ(texture->GetStreamData().path.c_str(), "level3.resS");
    ASSERT_EQ(streamed.size(), 100u);
    // The first and last pixel of level 0 (16 and 76), the same for level 1 (80 and 92), and the
    // single pixel of level 2 (96), which repeats green because the list has two colours.
    const std::vector<std::pair<size_t, PackedColorRGBA> > expected = { { 16, red }, { 76, red }, { 80, green }, { 92, green }, { 96, green } };
    for (const auto& [at, colour] : expected)
    {
        // Red and green differ in both of these channels, so two bytes are enough to tell the
        // levels apart.
        EXPECT_EQ(streamed[at], colour.r) << at;
        EXPECT_EQ(streamed[at + 1], colour.g) << at;
    }

    TemporaryFolder folder;
    const std::string path = folder.Child("streamed.assets");
    SerializedFileWriter writer(true);
    writer.AddObject(1, *texture);
    ASSERT_TRUE(writer.WriteToFile(path.c_str()));
    // The original is gone before the read, so the values checked below come from the file.
    Object::DestroySingleObject(texture);
    Texture2D* loaded = dynamic_cast<Texture2D*>(GetPersistentManager().ReadObject(GetPersistentManager().GetInstanceIDFromPathAndLocalID(path.c_str(), 1)));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetDataWidth(), 4);
    EXPECT_EQ(loaded->GetMipmapCount(), 3);
    EXPECT_FALSE(loaded->IsReadable());
    EXPECT_TRUE(loaded->GetStreamingMipmaps());
    EXPECT_EQ(loaded->GetStreamData().offset, 16u);
    EXPECT_EQ(loaded->GetStreamData().size, 84u);
    EXPECT_STREQ(loaded->GetStreamData().path.c_str(), "level3.resS");
    // Either form counts as keeping no pixels: no shared data at all, or shared data with an empty
    // buffer.
    EXPECT_TRUE(loaded->GetSharedTextureData() == nullptr || loaded->GetSharedTextureData()->pixels.empty());
    Object::DestroySingleObject(loaded);
    GetPersistentManager().UnloadStream(path.c_str(), true);
}

TEST_F(StreamedTextureWriterTest, SizesThatAreNoPowerOfTwoAndMissingColoursAreRefused)
{
    std::vector<uint8_t> streamed;
    // One size below the range, one inside it that is no power of two, and one power of two above
    // 4096.
    for (int32_t size : { 0, 3, 8192 })
    {
        Texture2D* texture = NewTexture();
        EXPECT_FALSE(FillStreamedFlatMipTexture(*texture, size, { PackedColorRGBA(1, 2, 3, 255) }, "a.resS", streamed)) << size;
        Object::DestroySingleObject(texture);
    }
    // Size 4 is valid, so the empty colour list alone causes this refusal.
    Texture2D* texture = NewTexture();
    EXPECT_FALSE(FillStreamedFlatMipTexture(*texture, 4, {}, "a.resS", streamed));
    Object::DestroySingleObject(texture);
    // One buffer went through all the refused calls, and none of them added even padding.
    EXPECT_TRUE(streamed.empty());
}
}

namespace
{
// Keeps which thread made each 2D upload.
class ThreadRecordingDevice : public TextureTestDevice
{
public:
    void UploadTexture2D(TextureID texture, int32_t dimension, const uint8_t* data, size_t size, int32_t width, int32_t height, int32_t format,
        int32_t mipCount, uint32_t uploadFlags, int32_t storeValue) override
    {
        TextureTestDevice::UploadTexture2D(texture, dimension, data, size, width, height, format, mipCount, uploadFlags, storeValue);
        // Recorded after the base class has stored the upload, one entry per call, so the two
        // lists line up by index.
        uploadThreads.push_back(GetCurrentThreadID());
    }
    std::vector<ThreadId> uploadThreads;
};
}

// A texture whose mips lie in a written streamed file arrives on the device behind the threaded
// client, uploaded on the render thread, with the bytes a direct device gets.
TEST_F(StreamedTextureWriterTest, AStreamedTextureUploadsOnTheRenderThreadAsItDoesDirectly)
{
    ScopedReadManager reads;
    TemporaryFolder folder;
    const std::string path = folder.Child("flat.resS");
    // Three leading bytes move the chain to offset 16, so a read that ignored the offset would get
    // other bytes.
    std::vector<uint8_t> streamed(3, 1);
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(FillStreamedFlatMipTexture(*texture, 16, { PackedColorRGBA(10, 20, 30, 255), PackedColorRGBA(40, 50, 60, 255) }, path, streamed));
    // The file must exist before an upload is scheduled, since the texture's stream path names it.
    folder.WriteFile("flat.resS", std::string(streamed.begin(), streamed.end()));
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);

    std::vector<uint8_t> direct;
    // Drops uploads recorded so far, so that the count of one below belongs to the streamed
    // upload.
    Device().uploads.clear();
    ASSERT_TRUE(texture->ScheduleStreamedUpload(1));
    EXPECT_TRUE(texture->CompleteStreamedData());
    ASSERT_EQ(Device().uploads.size(), 1u);
    direct = Device().uploads[0].bytes;
    // The upload starts at mip 1, and 16 >> 1 is 8.
    EXPECT_EQ(Device().uploads[0].width, 8);

    // The client in front of a recording device of its own, with its render thread running.
    ThreadRecordingDevice* real = NewObjectWithLabel<ThreadRecordingDevice>(kMemGfxDevice);
    GfxDeviceClient* client = PublishThreadedGfxDevice(real);
    ASSERT_TRUE(texture->ScheduleStreamedUpload(1));
    EXPECT_TRUE(texture->CompleteStreamedData());
    EXPECT_TRUE(texture->IsStreamedUploadComplete());
    // The recording device is filled from the render thread, so its lists are read only after this
    // call returns.
    client->FinishRendering();
    ASSERT_EQ(real->uploads.size(), 1u);
    EXPECT_TRUE(real->uploads[0].bytes == direct);
    ASSERT_EQ(real->uploadThreads.size(), 1u);
    // pthread_equal gives 0 for two different threads: the upload did not run on the test's own.
    EXPECT_EQ(pthread_equal(real->uploadThreads[0], GetCurrentThreadID()), 0);
    Object::DestroySingleObject(texture);
}
