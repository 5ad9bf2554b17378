/*
 * Checks an avatar's life from default state through consistency check, writing and reading to
 * destruction. The fixture produces avatars as registered objects and can build a small human one
 * by hand, with skeleton ids chosen so that the expected human-to-avatar map can be worked out.
 * The serialization tests compare avatars as text or patch the written bytes before reading them
 * back. AvatarUser stands at the receiving end of the avatar's messages and counts them.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Animation/Avatars/Avatar.h"
#include "Runtime/Animation/Pose/AvatarConstant.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Objects/TestTypeRegistration.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"

namespace
{
// Counts the "OnDidModifyAvatar" messages it receives.
class AvatarUser : public Object
{
public:
    // The list is given this object as its owner, which is how a message sent through an avatar's
    // user list arrives here.
    explicit AvatarUser(MemLabelId label) : Object(label), users(this) {}
    static TypeRecord s_TypeRecord;
    const TypeRecord* GetTypeRecord() const override { return &s_TypeRecord; }

    UserList users;
    int received = 0;
};

TypeRecord AvatarUser::s_TypeRecord {};

Object* ProduceAvatarUser(MemLabelId label, ObjectCreationMode)
{
    return NewObjectWithLabel<AvatarUser>(label, label);
}

void RegisterAvatarTestTypes()
{
    RegisterTestType(&AvatarUser::s_TypeRecord, "AvatarUser", 990871, &Object::s_TypeRecord, ProduceAvatarUser);
}
// Built during static initialization, so the type is handed over before the first test runs and
// Object::Produce can make an AvatarUser.
const TestTypesAtStartUp s_AvatarTestTypes(RegisterAvatarTestTypes);

class AvatarTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Registered once for the suite; the count is kept in the receiver, so tests do not share
        // it.
        GetMessageHandler().RegisterMessageCallback(&AvatarUser::s_TypeRecord, kDidModifyAvatar, [](void* receiver, int32_t, MessageData&) { ++static_cast<AvatarUser*>(receiver)->received; }, nullptr);
        GetMessageHandler().Initialize();
    }

    void TearDown() override
    {
        // Goes from front to back, so the order in m_Objects is the order of destruction.
        for (Object* object : m_Objects)
            Object::DestroySingleObject(object);
    }

    // Not destroyed by the fixture: for callers that destroy what they make.
    static Avatar* ProduceAvatar()
    {
        return static_cast<Avatar*>(Object::Produce(&Avatar::s_TypeRecord, &Avatar::s_TypeRecord, 0, kMemAnimation, kCreateObjectDefault));
    }

    Avatar* MakeAvatar()
    {
        Avatar* avatar = ProduceAvatar();
        m_Objects.push_back(avatar);
        return avatar;
    }

    // A human avatar whose human skeleton has humanNodes nodes with ids 0, 2, 4 ... over an avatar
    // skeleton of ten nodes with ids 0 .. 9, and no human-to-avatar map.
    Avatar* MakeHumanAvatar(uint32_t humanNodes)
    {
        Avatar* avatar = MakeAvatar();
        RuntimeBaseAllocator& allocator = avatar->GetAllocator();
        // The constant, the human and both skeletons come from the avatar's own allocator, which
        // keeps the whole structure in the avatar's memory.
        AvatarConstant* constant = NewRuntimeRecord<AvatarConstant>(allocator, 16);
        Skeleton* avatarSkeleton = CreateSkeleton(10, 0, allocator);
        for (uint32_t i = 0; i < 10; ++i)
            avatarSkeleton->m_ID[i] = i;
        constant->m_AvatarSkeleton.Set(avatarSkeleton);
        Human* human = NewRuntimeRecord<Human>(allocator, 16);
        Skeleton* humanSkeleton = CreateSkeleton(humanNodes, 0, allocator);
        // Three nodes get the ids 0, 2 and 4. From the sixth node on the id is 10 or more and has
        // no partner among the avatar's ids 0 to 9.
        for (uint32_t i = 0; i < humanNodes; ++i)
            humanSkeleton->m_ID[i] = 2 * i;
        human->m_Skeleton.Set(humanSkeleton);
        constant->m_Human.Set(human);
        avatar->SetAvatarConstant(constant, 0);
        return avatar;
    }

    std::vector<Object*> m_Objects;
};
}

TEST_F(AvatarTest, ADefaultAvatarIsNotHumanAndItsCheckDoesNothing)
{
    Avatar* avatar = MakeAvatar();
    EXPECT_FALSE(avatar->IsHuman());
    EXPECT_EQ(nullptr, avatar->GetAvatarConstant());
    avatar->CheckConsistency();
    EXPECT_EQ(nullptr, avatar->GetAvatarConstant());
    // Without a constant the check must not even allocate.
    EXPECT_EQ(nullptr, avatar->GetAllocator().GetFirstBlock());
}

TEST_F(AvatarTest, TheCheckRebuildsAMissingHumanMapOnce)
{
    Avatar* avatar = MakeHumanAvatar(20);
    EXPECT_TRUE(avatar->IsHuman());
    avatar->CheckConsistency();
    const AvatarConstant& constant = *avatar->GetAvatarConstant();
    // The map has one entry per human node and gives the avatar node with the same id. Entry 4 has
    // id 8 and finds node 8; entry 5 has id 10 and entry 19 id 38, which no avatar node carries,
    // so both are -1.
    ASSERT_EQ(20u, constant.m_HumanSkeletonIndexCount);
    EXPECT_EQ(0, constant.m_HumanSkeletonIndexArray[0]);
    EXPECT_EQ(8, constant.m_HumanSkeletonIndexArray[4]);
    EXPECT_EQ(-1, constant.m_HumanSkeletonIndexArray[5]);
    EXPECT_EQ(-1, constant.m_HumanSkeletonIndexArray[19]);
    // An unmoved allocator cursor shows that the repeated checks took no memory, so the map was
    // not built again.
    const uint8_t* cursor = avatar->GetAllocator().GetCursor();
    avatar->CheckConsistency();
    avatar->CheckConsistency();
    EXPECT_EQ(cursor, avatar->GetAllocator().GetCursor());
}

TEST_F(AvatarTest, WritingWithoutConstantWritesADefaultOne)
{
    Avatar* avatar = MakeAvatar();
    Avatar* named = MakeAvatar();
    named->SetName("");
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*avatar);
    // Writing leaves the default constant in the avatar itself, not just in the bytes.
    ASSERT_NE(nullptr, avatar->GetAvatarConstant());
    // The name (empty), the size, the default constant's 524 stored bytes, an empty name table.
    EXPECT_EQ(4u + 4u + 524u + 4u, bytes.size());
    EXPECT_EQ(-1, avatar->GetAvatarConstant()->m_RootMotionBoneIndex);
    EXPECT_FALSE(avatar->IsHuman());

    TypeTree tree;
    BuildTypeTree(*avatar, tree);
    EXPECT_STREQ("unsigned int", FindTypeTreeNode(tree, "m_AvatarSize").Type());
    EXPECT_STREQ("AvatarConstant", FindTypeTreeNode(tree, "m_Avatar").Type());
    EXPECT_STREQ("map", FindTypeTreeNode(tree, "m_TOS").Type());
}

TEST_F(AvatarTest, AvatarsTravelThroughEverySerializerAndTheFirstNameOfAKeyIsKept)
{
    Avatar* source = MakeHumanAvatar(3);
    // The check has to come first: it builds the map whose entry 2 the description reads. Entry 2
    // has id 4 and so maps to avatar node 4.
    source->CheckConsistency();
    source->GetMutableTOS()[5] = "Hips";
    source->GetMutableTOS()[6] = "Hips/Spine";
    // The round trip destroys its copies itself.
    auto make = []() { return ProduceAvatar(); };
    // Puts the kind, the map's size, its entry 2 and the name table into one string, so that two
    // avatars can be compared at once. It needs at least three human nodes when there is a
    // constant.
    auto describe = [](Avatar& avatar) {
        std::string text = avatar.IsHuman() ? "human" : "generic";
        const AvatarConstant* constant = avatar.GetAvatarConstant();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
        if (constant != nullptr)
            text += " " + std::to_string(constant->m_HumanSkeletonIndexCount) + " " + std::to_string(constant->m_HumanSkeletonIndexArray[2]);
        for (const auto& [key, name] : avatar.GetTOS())
            text += " " + std::to_string(key) + "=" + name.c_str();
#pragma GCC diagnostic pop
        return text;
    };
    EXPECT_EQ("human 3 4 5=Hips 6=Hips/Spine", describe(*source));
    CheckObjectThroughEverySerializer(*source, make, describe);

    dynamic_array<uint8_t> bytes = WriteBinaryBytes(*source);
    // The second key is the four bytes after the first entry: key, length 4, "Hips".
    const size_t secondKeyAt = bytes.size() - (4 + 4 + 12);
    uint32_t storedKey = 0;
    memcpy(&storedKey, bytes.data() + secondKeyAt, 4);
    // Confirms the computed offset before the bytes are changed. The last 20 bytes are the key,
    // the length and the ten characters of "Hips/Spine" padded to 12.
    ASSERT_EQ(6u, storedKey);
    // Both entries now have key 5, so reading must drop the later name and keep "Hips".
    storedKey = 5;
    memcpy(bytes.data() + secondKeyAt, &storedKey, 4);
    Avatar* read = MakeAvatar();
    ASSERT_TRUE(ReadBinaryBytes(*read, bytes));
    ASSERT_EQ(1u, read->GetTOS().size());
    EXPECT_TRUE(read->GetTOS().at(5) == "Hips");
}

TEST_F(AvatarTest, ACorruptConstantLoadsEmptyWithAnError)
{
    Avatar* source = MakeHumanAvatar(3);
    // The getter hands out a const constant, so the cast is needed to spoil the index in place.
    Human& human = const_cast<Human&>(*source->GetAvatarConstant()->m_Human);
    human.m_HumanBoneIndex[0] = 7;   // past the three human nodes
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*source);
    // Started after the write, so the error it holds comes from reading.
    LogRecorder log;
    Avatar* read = MakeAvatar();
    // The result is not looked at; the test judges by the logged error and by the constant, which
    // is present but has neither human nor avatar skeleton.
    ReadBinaryBytes(*read, bytes);
    EXPECT_FALSE(log.OfType(kLogTypeError).empty());
    ASSERT_NE(nullptr, read->GetAvatarConstant());
    EXPECT_FALSE(read->IsHuman());
    EXPECT_TRUE(read->GetAvatarConstant()->m_AvatarSkeleton.IsNull());
}

TEST_F(AvatarTest, LoadAndDestructionTellTheUsers)
{
    Avatar* avatar = MakeAvatar();
    AvatarUser* user = static_cast<AvatarUser*>(Object::Produce(&AvatarUser::s_TypeRecord, &AvatarUser::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    // Put in front so that TearDown destroys the user before the avatar.
    m_Objects.insert(m_Objects.begin(), user);
    avatar->GetUserList().AddUser(user->users);
    avatar->AwakeFromLoad(0);
    EXPECT_EQ(1, user->received);
    avatar->CleanupBeforeDestroy();
    EXPECT_EQ(2, user->received);
    // The cleanup sends its message but leaves the user connected.
    EXPECT_EQ(1u, avatar->GetUserList().GetSize());
}
