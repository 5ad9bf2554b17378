/*
 * Defines the type records of three abstract manager classes and registers each through its own
 * function. No function calls another, so registering all three takes three calls.
 */
#include "Runtime/BaseClasses/GameManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord GameManager::s_TypeRecord {};
TypeRecord GlobalGameManager::s_TypeRecord {};
TypeRecord LevelGameManager::s_TypeRecord {};

void RegisterGameManagerType()
{
    RegisterObjectClass<GameManager>({ "GameManager", "", "Core", 9, kAbstractClass });
}

void RegisterGlobalGameManagerType()
{
    RegisterObjectClass<GlobalGameManager>({ "GlobalGameManager", "", "Core", 6, kAbstractClass });
}

void RegisterLevelGameManagerType()
{
    RegisterObjectClass<LevelGameManager>({ "LevelGameManager", "", "Core", 3, kAbstractClass });
}
