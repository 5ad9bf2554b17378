#pragma once

#include "Runtime/BaseClasses/Behaviour.h"

namespace UI
{
// Alpha and interaction settings shared by a UI subtree.
class CanvasGroup : public Behaviour
{
    DECLARE_OBJECT_CLASS(CanvasGroup, Behaviour)
public:
    explicit CanvasGroup(MemLabelId label) : Behaviour(label) {}
};
}

void RegisterCanvasGroupType();
