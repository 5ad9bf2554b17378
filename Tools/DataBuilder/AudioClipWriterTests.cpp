/*
 * Checks clips from creation to loading: two clips append their samples to one resource buffer,
 * the buffer is written to disk, and the clips are awoken to read their ranges back. The file must
 * exist before the first awakening, since loading reads from it.
 */
#include "Tools/DataBuilder/AudioClipWriter.h"

#include <fstream>

#include <gtest/gtest.h>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioSceneTestFixture.h"
#include "Runtime/Testing/SerializationTestUtilities.h"

namespace
{
class AudioClipWriterTest : public AudioSceneTest
{
};
}

TEST_F(AudioClipWriterTest, ClipsShareOneResourceFileAndPreloadingClipsLoadWhenAwoken)
{
    const std::string path = folder.Child("sharedassets0.resource");
    std::vector<uint8_t> resource;
    // 2205 samples at 22050 Hz last 0.1 s and the 4410 of the next clip 0.2 s, so the lengths
    // checked later tell which range was read.
    AudioClip* chime = CreateAudioClip({ "Chime", 22050, 1, std::vector<int16_t>(2205, 1000), 0, true }, path, resource);
    AudioClip* steps = CreateAudioClip({ "Steps", 22050, 1, std::vector<int16_t>(4410, -1000), 0, false }, path, resource);
    // A clip without samples is refused with null.
    EXPECT_EQ(nullptr, CreateAudioClip({ "Empty", 22050, 1, {}, 0, true }, path, resource));
    ASSERT_NE(nullptr, chime);
    ASSERT_NE(nullptr, steps);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(resource.data()), static_cast<std::streamsize>(resource.size()));
    EXPECT_EQ(0u, chime->GetResource().m_Offset);
    EXPECT_EQ(chime->GetResource().m_Size, steps->GetResource().m_Offset);
    EXPECT_FLOAT_EQ(0.1f, chime->GetLength());

    // What the serialized file stores reads back into a clip that finds its audio.
    AudioClip* loaded = static_cast<AudioClip*>(Object::Produce(&AudioClip::s_TypeRecord, &AudioClip::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(ReadBinaryBytes(*loaded, WriteBinaryBytes(*steps)));
    EXPECT_STREQ("Steps", loaded->GetName());
    // The flag came across as false from the stored clip, so it is turned on here to make
    // awakening load the audio.
    loaded->SetPreloadAudioData(true);

    chime->AwakeFromLoad(0);
    EXPECT_EQ(SoundHandle::kLoadStateLoaded, chime->GetLoadState());
    EXPECT_NEAR(100.0f, chime->GetSoundHandle().GetLengthMS(), 0.1f);
    loaded->AwakeFromLoad(0);
    EXPECT_EQ(SoundHandle::kLoadStateLoaded, loaded->GetLoadState());
    EXPECT_NEAR(200.0f, loaded->GetSoundHandle().GetLengthMS(), 0.1f) << "the second clip reads its own range";
    // Awoken without preloading, the original stays unloaded although its copy has just loaded the
    // same range.
    steps->AwakeFromLoad(0);
    EXPECT_EQ(0, steps->GetLoadState()) << "a clip that does not preload waits for its first play";

    for (AudioClip* clip : { chime, steps, loaded })
        Object::DestroySingleObject(clip);
}
