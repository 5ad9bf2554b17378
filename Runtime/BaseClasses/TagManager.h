#pragma once

#include "Runtime/BaseClasses/GameManager.h"

// The project's tags, sorting layers and layer names.
class TagManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(TagManager, GlobalGameManager)
public:
    explicit TagManager(MemLabelId label) : GlobalGameManager(label) {}
};

void RegisterTagManagerType();
