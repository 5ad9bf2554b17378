#pragma once

#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKit.h"

// Character controllers: a manager per scene and the host's hit-report and filter interfaces.
// The kit makes no controllers of its own; a manager without controllers reports nothing.
namespace PhysicsKit
{
class Controller
{
public:
    virtual ~Controller() = default;
    // The kinematic actor that carries the controller's shape.
    virtual RigidDynamic* getActor() const = 0;

    void* userData = nullptr;
};

struct ControllerHit
{
    Controller* controller;  // the controller that moved
    double worldPos[3];      // where it touched, in double precision
    Vec3 worldNormal;
    Vec3 dir;      // direction of the move
    float length;  // length of the move
};

struct ControllerShapeHit : ControllerHit
{
    Shape* shape;
    RigidActor* actor;
    uint32_t triangleIndex;
};

struct ControllersHit : ControllerHit
{
    Controller* other;
};

struct ControllerObstacleHit : ControllerHit
{
    const void* userData;
};

// Told of every touch during a controller's move, on the thread that moves it.
class UserControllerHitReport
{
public:
    virtual ~UserControllerHitReport() = default;
    virtual void onShapeHit(const ControllerShapeHit& hit) = 0;
    virtual void onControllerHit(const ControllersHit& hit) = 0;
    virtual void onObstacleHit(const ControllerObstacleHit& hit) = 0;
};

// Asked whether two controllers that meet collide.
class ControllerFilterCallback
{
public:
    virtual ~ControllerFilterCallback() = default;
    virtual bool filter(const Controller& a, const Controller& b) = 0;
};

class ControllerManager
{
public:
    explicit ControllerManager(Scene& scene) : m_Scene(scene) {}
    Scene& getScene() const { return m_Scene; }
    uint32_t getNbControllers() const { return 0; }
    void release() { delete this; }

private:
    Scene& m_Scene;
};

inline ControllerManager* CreateControllerManager(Scene& scene)
{
    return new ControllerManager(scene);
}
}
