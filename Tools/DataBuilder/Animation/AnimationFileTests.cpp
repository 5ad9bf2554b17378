/*
 * Checks that animation data survives a trip through a serialized file. A test object that holds a
 * clip constant and a controller constant goes into the file beside an avatar and an animator.
 * Each object is then read into a fresh one of its type, and the bytes that original and copy
 * write are compared. The one test runs with and without type trees in the file. The fixture owns
 * the objects, so originals and copies are destroyed together after the test.
 */
#include <gtest/gtest.h>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatars/Avatar.h"
#include "Runtime/Animation/Blobs/ClipMuscleConstant.h"
#include "Runtime/Animation/Blobs/ControllerConstant.h"
#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Animation/Pose/AvatarConstant.h"
#include "Runtime/SerializedData/SerializedFile.h"
#include "Runtime/Testing/Objects/TestTypeRegistration.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"

namespace
{
// Holds a clip constant and a controller constant as their assets will.
class AnimationBlobHolder : public Object
{
public:
    explicit AnimationBlobHolder(MemLabelId label) : Object(label) {}

    // Produce and RegisterTestType both work on this record, so the two have to name the same one.
    inline static TypeRecord s_TypeRecord {};
    const TypeRecord* GetTypeRecord() const override { return &s_TypeRecord; }
    static Object* Create(MemLabelId label, ObjectCreationMode) { return NewObjectWithLabel<AnimationBlobHolder>(label, label); }
    static void RegisterType()
    {
        RegisterTestType(&s_TypeRecord, "AnimationBlobHolder", 990881, &Object::s_TypeRecord, Create);
        s_TypeRecord.size = sizeof(AnimationBlobHolder);
    }
    inline static const TestTypesAtStartUp s_Registration { RegisterType };

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Each constant travels with its own size field and its own allocator, so the two blobs
        // never share memory.
        TransferMuscleClip(transfer, m_MuscleClipSize, m_MuscleClip, m_ClipAllocator);
        TransferControllerConstant(transfer, m_ControllerSize, m_Controller, m_ControllerAllocator);
    }
    // A virtual method cannot be a template, so each kind of transfer needs its own override; they
    // all lead to the one Transfer above.
    void VirtualRedirectTransfer(BinaryStreamWrite& transfer) override { transfer.TransferRoot(*this, s_TypeRecord.className); }
    void VirtualRedirectTransfer(BinaryStreamRead& transfer) override { transfer.TransferRoot(*this, s_TypeRecord.className); }
    void VirtualRedirectTransfer(RemapPPtr& transfer) override { transfer.TransferRoot(*this, s_TypeRecord.className); }
    void VirtualRedirectTransfer(TypeTreeBuild& transfer) override { transfer.TransferRoot(*this, s_TypeRecord.className); }
    void VirtualRedirectTransfer(ConvertingBinaryRead& transfer) override { transfer.TransferRoot(*this, s_TypeRecord.className); }

    // The constants below are built in these allocators and the holder never deletes them itself,
    // so their pointers hold only as long as the holder lives.
    anvora::memory::ChainedAllocator m_ClipAllocator { 4096, kMemAnimation };
    anvora::memory::ChainedAllocator m_ControllerAllocator { 4096, kMemAnimation };
    uint32_t m_MuscleClipSize = 0;
    ClipMuscleConstant* m_MuscleClip = nullptr;
    uint32_t m_ControllerSize = 0;
    ControllerConstant* m_Controller = nullptr;
};

template<class T>
T* Produce(MemLabelId label)
{
    return static_cast<T*>(Object::Produce(&T::s_TypeRecord, &T::s_TypeRecord, 0, label, kCreateObjectDefault));
}

// The parameter tells whether the file is written with type trees.
class AnimationFileTest : public ::testing::TestWithParam<bool>
{
protected:
    void TearDown() override
    {
        // Runs after a failed ASSERT too, so objects made before the failure are still destroyed.
        for (Object* object : m_Objects)
            Object::DestroySingleObject(object);
    }

    template<class T>
    T* Make(MemLabelId label)
    {
        // Objects made here belong to the fixture; a test must not destroy them itself.
        T* object = Produce<T>(label);
        m_Objects.push_back(object);
        return object;
    }

    TemporaryFolder m_Folder;
    std::vector<Object*> m_Objects;
};
}

// The writer stores animation assets and components made in memory; each reads back into a fresh
// object that writes the same bytes.
TEST_P(AnimationFileTest, AnimationObjectsWriteAndReadBackEqual)
{
    const bool withTypeTrees = GetParam();
    Avatar* avatar = Make<Avatar>(kMemAnimation);
    avatar->SetName("Rig");
    RuntimeBaseAllocator& avatarBlob = avatar->GetAllocator();
    AvatarConstant* constant = NewRuntimeRecord<AvatarConstant>(avatarBlob, 16);
    Skeleton* skeleton = CreateSkeleton(3, 1, avatarBlob);
    // The nodes form a chain: parents -1, 0 and 1, ids 10, 11 and 12.
    for (uint32_t i = 0; i < 3; ++i)
    {
        skeleton->m_Node[i].m_ParentId = static_cast<int32_t>(i) - 1;
        skeleton->m_ID[i] = 10 + i;
    }
    constant->m_AvatarSkeleton.Set(skeleton);
    constant->m_RootMotionBoneIndex = 1;
    avatar->SetAvatarConstant(constant, 4096);
    avatar->GetMutableTOS()[10] = "Root";

    Animator* animator = Make<Animator>(kMemAnimation);
    animator->m_CullingMode = 1;
    animator->m_ApplyRootMotion = true;

    AnimationBlobHolder* holder = Make<AnimationBlobHolder>(kMemAnimation);
    holder->m_MuscleClip = CreateClipMuscleConstant(nullptr, holder->m_ClipAllocator);
    holder->m_MuscleClip->m_StopTime = 2.5f;
    holder->m_Controller = NewRuntimeRecord<ControllerConstant>(holder->m_ControllerAllocator, 8);
    holder->m_Controller->m_Values.Set(CreateValueArrayConstant(kIntType, 3, holder->m_ControllerAllocator));

    SerializedFileWriter writer(withTypeTrees);
    // The ids 1 to 3 follow the order of originals and copies below, so index i belongs to id i +
    // 1.
    writer.AddObject(1, *avatar);
    writer.AddObject(2, *animator);
    writer.AddObject(3, *holder);
    const std::string path = m_Folder.Child("animation.assets");
    ASSERT_TRUE(writer.WriteToFile(path.c_str()));

    SerializedFile* file = NewObjectWithLabel<SerializedFile>(kMemSerialization, kMemSerialization);
    ASSERT_EQ(kSerializedFileOpened, file->Open(path.c_str(), ResourceImageGroup {}, 7168, 0));
    EXPECT_EQ(withTypeTrees, file->HasTypeTrees());
    Object* originals[3] = { avatar, animator, holder };
    Object* copies[3] = { Make<Avatar>(kMemAnimation), Make<Animator>(kMemAnimation), Make<AnimationBlobHolder>(kMemAnimation) };
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(originals[i]->GetTypeRecord(), file->GetObjectType(i + 1));
        const TypeTree* storedTree = nullptr;
        // Starts as true, so the check below passes only if ReadObject itself clears it.
        bool converted = true;
        file->ReadObject(i + 1, 0, true, &storedTree, &converted, *copies[i]);
        EXPECT_FALSE(converted);
        EXPECT_EQ(withTypeTrees, storedTree != nullptr);
        const dynamic_array<uint8_t> expected = WriteBinaryBytes(*originals[i]);
        const dynamic_array<uint8_t> actual = WriteBinaryBytes(*copies[i]);
        // The sizes must match first, because memcmp reads expected.size() bytes from both
        // buffers.
        ASSERT_EQ(expected.size(), actual.size());
        EXPECT_EQ(0, memcmp(expected.data(), actual.data(), expected.size()));
    }
    Avatar* readAvatar = static_cast<Avatar*>(copies[0]);
    // Equal bytes alone would not reveal a value that is neither written nor read, so a few values
    // set above are looked up in the copies: the third node's id is 10 + 2 = 12.
    ASSERT_NE(nullptr, readAvatar->GetAvatarConstant());
    EXPECT_EQ(12u, readAvatar->GetAvatarConstant()->m_AvatarSkeleton->m_ID[2]);
    // The avatar's blob must come back in a single block of its allocator.
    EXPECT_EQ(readAvatar->GetAllocator().GetFirstBlock(), readAvatar->GetAllocator().GetLastBlock());
    EXPECT_EQ(2.5f, static_cast<AnimationBlobHolder*>(copies[2])->m_MuscleClip->m_StopTime);
    EXPECT_EQ(3u, static_cast<AnimationBlobHolder*>(copies[2])->m_Controller->m_Values->m_Count);
    file->Release();
}

INSTANTIATE_TEST_SUITE_P(TypeTrees, AnimationFileTest, ::testing::Bool());
