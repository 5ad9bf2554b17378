#pragma once

#include "Runtime/Dynamics/Joint.h"

// Joins two bodies so that they rotate about one axis.
class HingeJoint : public Joint
{
    DECLARE_OBJECT_CLASS(HingeJoint, Joint)
public:
    explicit HingeJoint(MemLabelId label) : Joint(label) {}
};

void RegisterHingeJointType();
