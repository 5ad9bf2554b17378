#pragma once

#include "Runtime/BaseClasses/Behaviour.h"

// A component whose behaviour is a managed script.
class MonoBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(MonoBehaviour, Behaviour)
public:
    explicit MonoBehaviour(MemLabelId label) : Behaviour(label) {}
};

void RegisterMonoBehaviourType();
