#pragma once

#include <cstdint>

#include "Runtime/Dynamics/Joints/Joint.h"

namespace PhysicsKit
{
struct Pose;
}

// Angular limits of a hinge, in degrees.
struct JointLimits
{
    float min = 0.0f;
    float max = 0.0f;
    float bounciness = 0.0f;
    float bounceMinVelocity = 0.2f;
    float contactDistance = 0.0f;

    static const char* GetTypeString() { return "JointLimits"; }
    // Data without "bounciness" stored "minBounce" and "maxBounce"; the larger one is taken.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A spring pulling the hinge towards targetPosition (degrees).
struct JointSpring
{
    float spring = 0.0f;
    float damper = 0.0f;
    float targetPosition = 0.0f;

    static const char* GetTypeString() { return "JointSpring"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(spring, "spring");
        transfer.Transfer(damper, "damper");
        transfer.Transfer(targetPosition, "targetPosition");
    }
};

// A motor turning the hinge at targetVelocity (degrees per second) with at most force.
struct JointMotor
{
    float targetVelocity = 0.0f;
    float force = 0.0f;
    int32_t freeSpin = 0;

    static const char* GetTypeString() { return "JointMotor"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(targetVelocity, "targetVelocity");
        transfer.Transfer(force, "force");
        transfer.Transfer(freeSpin, "freeSpin", 0x800100);
    }
};

// Joins two bodies so that they turn about one axis. Built on the kit's revolute joint, or on
// its six-axis joint when a spring is wanted without a motor. The kit's hinge turns the other
// way: engine angles are negated on the way, and clamped to +-177 degrees.
class HingeJoint : public Joint
{
    DECLARE_OBJECT_CLASS(HingeJoint, Joint)
    // Stored (version 1): the Component part, "m_ConnectedBody", "m_Anchor", "m_Axis",
    // "m_AutoConfigureConnectedAnchor", "m_ConnectedAnchor", "m_UseSpring", "m_Spring",
    // "m_UseMotor", "m_Motor", "m_UseLimits", "m_Limits", "m_BreakForce", "m_BreakTorque",
    // "m_EnableCollision", "m_EnablePreprocessing", "m_MassScale", "m_ConnectedMassScale".
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit HingeJoint(MemLabelId label) : Joint(label) {}

    void CheckConsistency() override;
    void Create() override;
    void UpdateFrames(uint32_t flags) override;

    // Releases any kit joint and makes a revolute or six-axis one between the current actors.
    void CreateKitJoint();
    void ApplySettings(const PhysicsKit::Pose& frame0, const PhysicsKit::Pose& frame1);
    void ApplyLimits();
    void ApplyLimitsEnabled();
    void ApplySpringDrive();
    void ApplyMotor();
    void ApplyMotorEnabled();

    // An engine angle (degrees) as the kit's angle (radians).
    static float ToKitAngle(float degrees);

    const JointLimits& GetLimits() const { return m_Limits; }
    void SetLimits(const JointLimits& limits) { m_Limits = limits; }
    const JointSpring& GetSpring() const { return m_Spring; }
    void SetSpring(const JointSpring& spring) { m_Spring = spring; }
    const JointMotor& GetMotor() const { return m_Motor; }
    void SetMotor(const JointMotor& motor) { m_Motor = motor; }
    bool GetUseLimits() const { return m_UseLimits; }
    void SetUseLimits(bool use) { m_UseLimits = use; }
    bool GetUseSpring() const { return m_UseSpring; }
    void SetUseSpring(bool use) { m_UseSpring = use; }
    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool use) { m_UseMotor = use; }
    bool UsesD6() const { return m_UsesD6; }
    // Rotation of the connected actor relative to the own one when the joint was made.
    const Quaternionf& GetInitialRelativeRotation() const { return m_InitialRelativeRotation; }

private:
    JointLimits m_Limits;
    JointSpring m_Spring;
    JointMotor m_Motor;
    Quaternionf m_InitialRelativeRotation = Quaternionf::identity;
    bool m_UseLimits = false;
    bool m_UseMotor = false;
    bool m_UseSpring = false;
    bool m_UsesD6 = false;
};

void RegisterHingeJointType();
