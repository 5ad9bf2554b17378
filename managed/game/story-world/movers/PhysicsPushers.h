#pragma once
// Components that put the rigid body on their object in motion: a fixed force and torque at
// set-up; a random fling (at set-up, on request, or both) that hides the object once it falls far
// below the scene and may destroy it after a lifetime; and a diagonal push at set-up, every 16 s
// and whenever the story director asks.
#include "managed/game/GameScript.h"

namespace VorelEngine
{
struct Rigidbody;
}

struct PhysicsPush : VorelEngine::MonoBehaviour
{
    float forceX;
    float forceY;
    float forceZ;
    float torqueX;
    float torqueY;
    float torqueZ;
    VorelEngine::Rigidbody* body;  // the own object's, fetched at set-up

    void SetUp();
    void Tick() {}
};

// Fetches its object's body at every use.
struct PhysicsScatter : VorelEngine::MonoBehaviour
{
    float lifetime;                // seconds until the object is destroyed; 0 or less keeps it
    bool keepMotion;               // leave the body's velocities and speed and spin as the scene set them
    bool scatterOnStart;
    float speed;                   // linear speed of the set-up motion; drawn at set-up unless keepMotion
    float spin;                    // angular speed of the set-up motion; drawn at set-up unless keepMotion

    void SetUp();
    void Tick();
    // One random force (x and z -100 ... 99, y 0 ... 299) and one random torque (0 ... 99 each).
    void Scatter();
};

struct PhysicsImpulse : VorelEngine::MonoBehaviour
{
    float startImpulse;            // x and z of the set-up force
    float pushImpulse;             // x and z of the force of Push
    VorelEngine::Rigidbody* body;  // the own object's, fetched at set-up

    void SetUp();
    void Tick() {}
    void Push();
    System::Collections::IEnumerator* Routine1();
};
