/*
 * Gives managers their clean-up, names and type registration. A manager being destroyed first
 * clears the table slots that point to it, then runs the base clean-up; a global or level manager
 * answers GetName with the class name found from its runtime type index.
 */
#include "Runtime/BaseClasses/Managers/GameManager.h"

#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"

TypeRecord GameManager::s_TypeRecord {};
TypeRecord GlobalGameManager::s_TypeRecord {};
TypeRecord LevelGameManager::s_TypeRecord {};

static const char* ClassNameOf(const Object& object)
{
    const TypeRecord* type = GetTypeByRuntimeTypeIndex(object.GetRuntimeTypeIndex());
    // An index without a record gives an empty name, not null.
    return type != nullptr ? type->className : "";
}

void GameManager::CleanupBeforeDestroy()
{
    ManagerTable& table = GetManagerTable();
    for (Object*& manager : table.managers)
    {
        // No early exit: one manager may sit in several slots.
        if (manager == this)
            manager = nullptr;
    }
    Object::CleanupBeforeDestroy();
}

const char* GlobalGameManager::GetName() const
{
    return ClassNameOf(*this);
}

const char* LevelGameManager::GetName() const
{
    return ClassNameOf(*this);
}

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
