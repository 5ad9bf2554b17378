#pragma once

#include <cstdint>
#include <list>
#include <map>

#include "Runtime/BaseClasses/Managers/GameManager.h"

namespace VorelEngine
{
namespace CloudWebService
{
class CloudServiceHandler;
}
}

// Owns one handler per online service and drives the started ones once per frame from the
// player loop.
class CloudWebServicesManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(CloudWebServicesManager, GlobalGameManager)
public:
    typedef VorelEngine::CloudWebService::CloudServiceHandler CloudServiceHandler;

    explicit CloudWebServicesManager(MemLabelId label);
    ~CloudWebServicesManager() override;

    // The handler of the service type, created on first use; null for types without one
    // (0 and 3 and above).
    CloudServiceHandler* GetCloudServiceHandler(int32_t type);
    // The per-frame step: updates the handlers of the update list in order, dropping those
    // that ask to leave it.
    void UpdateHandlers();

    void AddToUpdateList(CloudServiceHandler* handler);
    void RemoveFromUpdateList(CloudServiceHandler* handler);
    // Forgets a handler that is being destroyed.
    void RemoveHandler(CloudServiceHandler* handler);
    size_t GetUpdateListSize() const { return m_UpdateList.size(); }

private:
    std::map<int32_t, CloudServiceHandler*> m_Handlers;  // each holds one reference
    std::list<CloudServiceHandler*> m_UpdateList;        // not owned
};

// The manager of the current context; null when there is none.
CloudWebServicesManager* GetCloudWebServicesManagerPtr();

void RegisterCloudWebServicesManagerType();
