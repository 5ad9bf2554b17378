/*
 * Checks the order in which an asset's users are told, what they may do while being told, and that
 * a mesh really tells them. Recording users append to one shared string, so a single comparison
 * covers both the order and the number of calls.
 */
#include "Runtime/Graphics/AssetUser.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Testing/Rendering/MeshFixtures.h"

namespace
{
// Records what it hears into a shared log, and may run an action while it is told.
class RecordingUser : public AssetUser
{
public:
    RecordingUser(std::string name, std::string& log) : m_Name(std::move(name)), m_Log(log) {}
    void OnAssetDeleted() override { Hear("deleted"); }
    void OnAssetChanged() override { Hear("changed"); }

    std::function<void()> onNotify;

private:
    void Hear(const char* what)
    {
        m_Log += m_Name + " " + what + ";";
        // The entry is logged before the action runs, so whatever the action sets off appears
        // after it.
        if (onNotify)
            onNotify();
    }
    std::string m_Name;
    std::string& m_Log;
};
}

TEST(AssetUserList, NotifyTellsEveryUserHeadFirstAndEmptiesTheList)
{
    std::string log;
    RecordingUser a("a", log), b("b", log);
    AssetUserList list;
    list.Add(a);
    list.Add(b);
    list.Add(a);   // moved back to the head, not linked twice
    EXPECT_EQ(list.GetSize(), 2u);

    list.Notify(AssetUserList::kAssetChanged);
    // Add links at the head, so adding a, b and a again leaves a before b.
    EXPECT_EQ(log, "a changed;b changed;");
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_FALSE(a.IsLinked());

    list.Add(b);
    list.Notify(AssetUserList::kAssetDeleted);
    EXPECT_EQ(log, "a changed;b changed;b deleted;");
}

TEST(AssetUserList, UsersMayRelinkOrDieWhileTheyAreTold)
{
    std::string log;
    // Declared before the users on the stack, so it outlives them: first is still linked when the
    // test ends and unlinks itself from a list that exists.
    AssetUserList list;
    RecordingUser first("first", log);
    auto* doomed = new RecordingUser("doomed", log);
    RecordingUser last("last", log);
    list.Add(last);
    list.Add(*doomed);
    // The order is now first, doomed, last, so first acts while the other two are still waiting.
    list.Add(first);
    // first relinks to hear the next change and destroys doomed before doomed is told.
    first.onNotify = [&] {
        list.Add(first);
        delete doomed;
        doomed = nullptr;
    };
    list.Notify(AssetUserList::kAssetChanged);
    EXPECT_EQ(log, "first changed;last changed;");
    // Only first is left: it linked itself again, while last was unlinked in order to be told and
    // did not come back.
    EXPECT_EQ(list.GetSize(), 1u);
    EXPECT_TRUE(first.IsLinked());

    // A user destroyed while linked unlinks itself.
    {
        RecordingUser brief("brief", log);
        list.Add(brief);
        EXPECT_EQ(list.GetSize(), 2u);
    }
    EXPECT_EQ(list.GetSize(), 1u);
}

TEST(AssetUserList, MeshTellsItsUsersOfNewBoundsAndOfItsDestruction)
{
    std::string log;
    RecordingUser user("renderer", log);
    Mesh* mesh = CreateTestMesh(MakeTestVertices(4), {0, 1, 2, 1, 2, 3});

    mesh->GetAssetUsers().Add(user);
    mesh->RecalculateBounds();
    EXPECT_EQ(log, "renderer changed;");

    // Being told unlinks the user, so it has to be added again before each change it should hear
    // of.
    mesh->GetAssetUsers().Add(user);
    const uint16_t triangle[3] = {0, 1, 3};
    ASSERT_TRUE(mesh->SetSubMeshIndices(triangle, 3, 0, kPrimitiveTriangles, true, true, 0));
    EXPECT_EQ(log, "renderer changed;renderer changed;");

    mesh->GetAssetUsers().Add(user);
    // The user outlives the mesh, so the notice must also leave it unlinked.
    Object::DestroySingleObject(mesh);
    EXPECT_EQ(log, "renderer changed;renderer changed;renderer deleted;");
    EXPECT_FALSE(user.IsLinked());
}
