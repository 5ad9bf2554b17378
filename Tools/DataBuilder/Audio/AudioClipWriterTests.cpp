/*
 * Exercises clips from creation through storage to loaded sound, using real files in the fixture's
 * folder. Each test builds clips into a byte buffer, writes that buffer out as the resource file,
 * and then awakens a clip so that it opens its range. The cases cover several clips sharing one
 * file, a resource named without a folder, sounds opened on a loading thread, and a sound opened
 * ahead without a serialized file load. The resource has to be on disk before a clip tries to open
 * its sound.
 */
#include "Tools/DataBuilder/Audio/AudioClipWriter.h"

#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/components/AudioSceneTestFixture.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Testing/ScopedCurrentDirectory.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"
#include "Runtime/Threads/Thread.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"

namespace
{
class AudioClipWriterTest : public AudioSceneTest
{
};

// Thread entry point, so the path arrives as an untyped pointer. The string behind it belongs to
// the caller and has to outlive the thread's use of it.
void* LoadFileOnLoadingThread(void* path)
{
    GetPersistentManager().LoadFileCompletelyThreaded(static_cast<const char*>(path), nullptr, nullptr, -1, 0, nullptr, kPersistentLockNone);
    return nullptr;
}
}

TEST_F(AudioClipWriterTest, ClipsShareOneResourceFileAndPreloadingClipsLoadWhenAwoken)
{
    const std::string path = folder.Child("sharedassets0.resource");
    std::vector<uint8_t> resource;
    // 2205 mono samples at 22050 Hz last 0.1 s and the 4410 of the next clip 0.2 s, so the lengths
    // checked below tell which range was read.
    AudioClip* chime = CreateAudioClip({ "Chime", 22050, 1, std::vector<int16_t>(2205, 1000), 0, true }, path, resource);
    AudioClip* steps = CreateAudioClip({ "Steps", 22050, 1, std::vector<int16_t>(4410, -1000), 0, false }, path, resource);
    // The refused clip comes after both good ones and must return null instead of a clip without
    // audio.
    EXPECT_EQ(nullptr, CreateAudioClip({ "Empty", 22050, 1, {}, 0, true }, path, resource));
    ASSERT_NE(nullptr, chime);
    ASSERT_NE(nullptr, steps);
    // The stream is a temporary, destroyed at the end of this statement, which flushes and closes
    // the file before any clip opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(resource.data()), static_cast<std::streamsize>(resource.size()));
    EXPECT_EQ(0u, chime->GetResource().m_Offset);
    // The first container starts at 0, so its size is also the offset at which the second one
    // begins.
    EXPECT_EQ(chime->GetResource().m_Size, steps->GetResource().m_Offset);
    EXPECT_FLOAT_EQ(0.1f, chime->GetLength());

    // What the serialized file stores reads back into a clip that finds its audio.
    AudioClip* loaded = static_cast<AudioClip*>(Object::Produce(&AudioClip::s_TypeRecord, &AudioClip::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(ReadBinaryBytes(*loaded, WriteBinaryBytes(*steps)));
    EXPECT_STREQ("Steps", loaded->GetName());
    // The stored clip had preloading off, and that setting came along with the read. Turning it on
    // makes the awakening below open the sound.
    loaded->SetPreloadAudioData(true);

    chime->AwakeFromLoad(0);
    EXPECT_EQ(SoundHandle::kLoadStateLoaded, chime->GetLoadState());
    EXPECT_NEAR(100.0f, chime->GetSoundHandle().GetLengthMS(), 0.1f);
    loaded->AwakeFromLoad(0);
    EXPECT_EQ(SoundHandle::kLoadStateLoaded, loaded->GetLoadState());
    EXPECT_NEAR(200.0f, loaded->GetSoundHandle().GetLengthMS(), 0.1f) << "the second clip reads its own range";
    steps->AwakeFromLoad(0);
    EXPECT_EQ(0, steps->GetLoadState()) << "a clip that does not preload waits for its first play";

    for (AudioClip* clip : { chime, steps, loaded })
        Object::DestroySingleObject(clip);
}

// A Data folder's clips name their resource by file name: it opens in the file system's current
// folder, the Data folder in the player.
TEST_F(AudioClipWriterTest, AResourceNamedByFileNameOpensInTheCurrentFolder)
{
    std::vector<uint8_t> resource;
    // The clip holds the bare file name, while the bytes are written through the full folder path
    // below. The two meet only when the folder is the current one.
    AudioClip* chime = CreateAudioClip({ "Chime", 22050, 1, std::vector<int16_t>(2205, 1000), 0, true }, "sharedassets0.resource", resource);
    ASSERT_NE(nullptr, chime);
    std::ofstream(folder.Child("sharedassets0.resource"), std::ios::binary)
        .write(reinterpret_cast<const char*>(resource.data()), static_cast<std::streamsize>(resource.size()));
    {
        // The clip is awoken inside this scope because its relative name is resolved when the
        // sound is opened.
        ScopedCurrentDirectory data(folder.Path());
        chime->AwakeFromLoad(0);
    }
    EXPECT_EQ(SoundHandle::kLoadStateLoaded, chime->GetLoadState());
    Object::DestroySingleObject(chime);
}

TEST_F(AudioClipWriterTest, APreloadingClipOpensItsSoundOnTheLoadingThreadAndTakesItUpWhenAwoken)
{
    const std::string resourcePath = folder.Child("sharedassets1.resource");
    const std::string assetsPath = folder.Child("sharedassets1.assets");
    std::vector<uint8_t> resource;
    AudioClip* chime = CreateAudioClip({ "Chime", 22050, 1, std::vector<int16_t>(2205, 1000), 0, true }, resourcePath, resource);
    AudioClip* steps = CreateAudioClip({ "Steps", 22050, 1, std::vector<int16_t>(4410, -1000), 0, false }, resourcePath, resource);
    ASSERT_NE(nullptr, chime);
    ASSERT_NE(nullptr, steps);
    std::ofstream(resourcePath, std::ios::binary).write(reinterpret_cast<const char*>(resource.data()), static_cast<std::streamsize>(resource.size()));
    SerializedFileWriter writer;
    // The local ids 1 and 2 given here are the ones used to look the loaded clips up again further
    // down.
    writer.AddObject(1, *chime);
    writer.AddObject(2, *steps);
    ASSERT_TRUE(writer.WriteToFile(assetsPath.c_str()));
    // The originals go away before loading, so the clips examined later are the ones read from the
    // file.
    Object::DestroySingleObject(chime);
    Object::DestroySingleObject(steps);

    Thread loading;
    // The cast drops const to fit the thread's argument type; the entry function puts it back.
    // Joining right after keeps assetsPath alive for the whole load and makes the checks below run
    // after it has finished.
    ASSERT_EQ(0, loading.Start(LoadFileOnLoadingThread, const_cast<char*>(assetsPath.c_str())));
    loading.Join(false);
    SoundManager& sounds = *Manager().GetSoundManager();
    EXPECT_TRUE(sounds.GetLoading().empty() && sounds.GetLoaded().empty()) << "an opened sound waits for the main thread";

    // Only a sound opened on the loading thread can still be had once its resource is gone.
    std::remove(resourcePath.c_str());
    // Integration on this thread brings the loaded objects in and awakens them. The resource file
    // is already removed, so the chime's sound has to come from what the loading thread opened.
    GetPersistentManager().IntegrateAllThreadedObjects();
    AudioClip* loadedChime = static_cast<AudioClip*>(Object::IDToPointer(GetPersistentManager().GetInstanceIDFromPathAndLocalID(assetsPath.c_str(), 1)));
    AudioClip* loadedSteps = static_cast<AudioClip*>(Object::IDToPointer(GetPersistentManager().GetInstanceIDFromPathAndLocalID(assetsPath.c_str(), 2)));
    ASSERT_NE(nullptr, loadedChime);
    ASSERT_NE(nullptr, loadedSteps);
    // The loaded clips are handed to the fixture's list instead of being destroyed in this test.
    objects.push_back(loadedChime);
    objects.push_back(loadedSteps);
    EXPECT_EQ(SoundHandle::kLoadStateLoaded, loadedChime->GetLoadState());
    EXPECT_NEAR(100.0f, loadedChime->GetSoundHandle().GetLengthMS(), 0.1f);
    // One entry for two clips: the chime's sound is registered, and the steps clip has added none.
    EXPECT_EQ(1u, sounds.GetLoaded().size());
    EXPECT_EQ(0, loadedSteps->GetLoadState()) << "a clip that does not preload opens nothing while loading";
}

TEST_F(AudioClipWriterTest, ASoundOpenedForAClipThatIsNotAwokenFromItsFileIsFreedWithTheClip)
{
    const std::string resourcePath = folder.Child("sharedassets2.resource");
    std::vector<uint8_t> resource;
    AudioClip* chime = CreateAudioClip({ "Chime", 22050, 1, std::vector<int16_t>(2205, 1000), 0, true }, resourcePath, resource);
    ASSERT_NE(nullptr, chime);
    std::ofstream(resourcePath, std::ios::binary).write(reinterpret_cast<const char*>(resource.data()), static_cast<std::streamsize>(resource.size()));

    // Called twice to cover a repeated threaded awakening. The count of one loaded sound below
    // shows that neither call leaves an extra sound registered.
    chime->AwakeFromLoadThreaded();
    chime->AwakeFromLoadThreaded();
    chime->AwakeFromLoad(0);
    EXPECT_EQ(SoundHandle::kLoadStateLoaded, chime->GetLoadState()) << "without a file load the clip opens its sound itself";
    EXPECT_EQ(1u, Manager().GetSoundManager()->GetLoaded().size());
    // The clip must be destroyed before the last check, which expects its sound to leave the
    // manager's loaded list with it.
    Object::DestroySingleObject(chime);
    EXPECT_TRUE(Manager().GetSoundManager()->GetLoaded().empty());
}
