#include "Modules/CloudWebServices/CloudWebServicesManager.h"

#include "Modules/CloudWebServices/CloudServiceHandler.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"

using VorelEngine::CloudWebService::CloudServiceHandler;

TypeRecord CloudWebServicesManager::s_TypeRecord {};

namespace
{
// "EarlyUpdate/CloudWebServicesUpdate" in the default loop.
const uint32_t kPlayerLoopStepCloudWebServicesUpdate = 9;

void UpdateStep()
{
    if (CloudWebServicesManager* manager = GetCloudWebServicesManagerPtr())
        manager->UpdateHandlers();
}
}

CloudWebServicesManager::CloudWebServicesManager(MemLabelId label) : GlobalGameManager(label)
{
    GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepCloudWebServicesUpdate] = UpdateStep;
}

CloudWebServicesManager::~CloudWebServicesManager()
{
    // Each release may come back through RemoveHandler, so the map is walked from a copy.
    std::map<int32_t, CloudServiceHandler*> handlers;
    handlers.swap(m_Handlers);
    for (auto& entry : handlers)
        entry.second->Release();
    m_Handlers.clear();
    m_UpdateList.clear();
}

CloudServiceHandler* CloudWebServicesManager::GetCloudServiceHandler(int32_t type)
{
    auto found = m_Handlers.find(type);
    if (found != m_Handlers.end())
        return found->second;
    if (type != VorelEngine::CloudWebService::kCloudServiceAnalytics && type != VorelEngine::CloudWebService::kCloudServiceEditor)
        return nullptr;
    CloudServiceHandler* handler = NewObjectWithLabel<CloudServiceHandler>(kMemCloudService, this, type);
    if (handler != nullptr)
        m_Handlers[type] = handler;
    return handler;
}

void CloudWebServicesManager::UpdateHandlers()
{
    for (auto it = m_UpdateList.begin(); it != m_UpdateList.end();)
    {
        if ((*it)->Update())
            ++it;
        else
            it = m_UpdateList.erase(it);
    }
}

void CloudWebServicesManager::AddToUpdateList(CloudServiceHandler* handler)
{
    m_UpdateList.push_back(handler);
}

void CloudWebServicesManager::RemoveFromUpdateList(CloudServiceHandler* handler)
{
    m_UpdateList.remove(handler);
}

void CloudWebServicesManager::RemoveHandler(CloudServiceHandler* handler)
{
    RemoveFromUpdateList(handler);
    for (auto it = m_Handlers.begin(); it != m_Handlers.end(); ++it)
    {
        if (it->second == handler)
        {
            m_Handlers.erase(it);
            return;
        }
    }
}

CloudWebServicesManager* GetCloudWebServicesManagerPtr()
{
    return static_cast<CloudWebServicesManager*>(GetManagerFromContext(kCloudWebServicesManagerSlot));
}

void RegisterCloudWebServicesManagerType()
{
    RegisterObjectClass<CloudWebServicesManager>({ "CloudWebServicesManager", "", "CloudWebServices", 301, kConcreteClass });
}
