#pragma once

#include "Runtime/BaseClasses/Object.h"

// Base of the managers held in the manager table.
class GameManager : public Object
{
    DECLARE_OBJECT_CLASS(GameManager, Object)
public:
    explicit GameManager(MemLabelId label) : Object(label) {}

    // Empties every manager-table slot that holds this manager.
    void CleanupBeforeDestroy() override;
};

// A manager that lives for the whole run, loaded with the project's global settings.
class GlobalGameManager : public GameManager
{
    DECLARE_OBJECT_CLASS(GlobalGameManager, GameManager)
public:
    explicit GlobalGameManager(MemLabelId label) : GameManager(label) {}

    // The class name.
    const char* GetName() const override;
};

// A manager that belongs to one scene.
class LevelGameManager : public GameManager
{
    DECLARE_OBJECT_CLASS(LevelGameManager, GameManager)
public:
    explicit LevelGameManager(MemLabelId label) : GameManager(label) {}

    // The class name.
    const char* GetName() const override;
};

void RegisterGameManagerType();
void RegisterGlobalGameManagerType();
void RegisterLevelGameManagerType();
