/*
 * Checks that one native touching pair becomes the right managed collision for whichever side
 * receives it. A single record is built by hand, then converted twice with only its flipped flag
 * changed, and each result is compared with a table row.
 */
#include "Runtime/Dynamics/PhysicsReportsTestFixture.h"

#include "managed/engine-api/physics/Collision.h"

TEST_F(PhysicsReportsTest, ManagedCollisionDescribesTheOtherSide)
{
    ScopedFixtureMonoManager scripting;
    BoxCollider& ground = AddBox(Vector3f(0, 0, 0), Vector3f(4, 1, 4), false);
    SphereCollider& sphere = AddBall(Vector3f(0, 1, 0));
    Rigidbody* body = sphere.GetAttachedRigidbody();
    ASSERT_NE(body, nullptr);
    Collision record;
    record.events = PhysicsKit::kPairTouchFound;
    record.bodyA = body;
    record.colliderA = &sphere;
    record.colliderB = &ground;
    record.impulse = Vector3f(0, 2, 0);
    record.relativeVelocity = Vector3f(0, -3, 0);
    // The contact is stored from the ball's point of view: ball first, ground second, normal up,
    // and a negative separation.
    record.contacts.push_back({ &sphere, &ground, Vector3f(1, 0, 0), Vector3f(0, 1, 0), -0.01f });

    // One row per receiver: the flag to set, what that receiver should see as the other side, and
    // the receiver's own collider.
    struct Side
    {
        uint8_t flipped;
        Object* otherBody;
        Collider* otherCollider;
        float relativeVelocityY;
        float normalY;
        Collider* self;
    };
    // The static ground's side has no body; the ball's side sees the ground's normal reversed.
    const Side sides[] = {
        { 0, nullptr, &ground, 3.0f, 1.0f, &sphere },
        { 1, body, &sphere, -3.0f, -1.0f, &ground },
    };
    for (const Side& side : sides)
    {
        record.flipped = side.flipped;
        auto* collision = reinterpret_cast<VorelEngine::Collision*>(CreateManagedCollision(record));
        ASSERT_NE(collision, nullptr);
        EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(collision->m_Rigidbody), GetOrCreateScriptingWrapper(side.otherBody));
        EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(collision->m_Collider), GetOrCreateScriptingWrapper(side.otherCollider));
        EXPECT_FLOAT_EQ(collision->m_Impulse.y, 2.0f);
        // The stored -3 comes out as 3 for the ball and stays -3 for the ground, whereas the
        // normal changes sign only when flipped. The impulse is the same for both.
        EXPECT_FLOAT_EQ(collision->m_RelativeVelocity.y, side.relativeVelocityY);
        ASSERT_NE(collision->m_Contacts, nullptr);
        ASSERT_EQ(collision->m_Contacts->Length(), 1);
        const VorelEngine::ContactPoint& point = collision->m_Contacts->Elements()[0];
        EXPECT_FLOAT_EQ(point.m_Point.x, 1.0f);
        EXPECT_FLOAT_EQ(point.m_Normal.y, side.normalY);
        // The two ids swap with the receiver, so "this" is the collider being told about the
        // touch.
        EXPECT_EQ(point.m_ThisColliderInstanceID, side.self->GetInstanceID());
        EXPECT_EQ(point.m_OtherColliderInstanceID, side.otherCollider->GetInstanceID());
        EXPECT_FLOAT_EQ(point.m_Separation, -0.01f);
    }
}
