#pragma once

#include "Modules/AI/NavMeshBuildSettings.h"
#include "Runtime/BaseClasses/Managers/GameManager.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/SerializedData/SerializeDefines.h"

// One navigation area: its name and traversal cost.
struct NavMeshAreaData
{
    core::string name;
    float cost = 1.0f;

    static const char* GetTypeString() { return "NavMeshAreaData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(cost, "cost");
    }
};

// The project's navigation areas and agent types. Held in slot 13 of the manager table.
class NavMeshProjectSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(NavMeshProjectSettings, GlobalGameManager)
public:
    static constexpr int kAreaCount = 32;

    explicit NavMeshProjectSettings(MemLabelId label);

    // The three named default areas, one "Humanoid" agent type.
    void Reset() override;

    int GetSettingsCount() const { return int(m_Settings.size()); }
    // Null outside 0..count-1.
    const NavMeshBuildSettings* GetSettingsByIndex(int index) const;
    // Logs "Index out of bounds" and gives 0 outside 0-31.
    float GetAreaCost(int index) const;
    const core::string& GetAreaName(int index) const { return m_Areas[index].name; }
    // Names may be fewer than settings; index must be below GetSettingNamesCount.
    int GetSettingNamesCount() const { return int(m_SettingNames.size()); }
    const core::string& GetSettingsName(int index) const { return m_SettingNames[index]; }
    int32_t GetLastAgentTypeID() const { return m_LastAgentTypeID; }

    // For the data builder. Indices outside 0-31 are ignored.
    void SetArea(int index, const char* name, float cost);
    void AddSettings(const NavMeshBuildSettings& settings, const char* name);

    // Class version 2. Reads put area 0's old name "Default" right and keep agent type 0 first.
    DECLARE_OBJECT_SERIALIZE()

protected:
    ~NavMeshProjectSettings() override = default;

private:
    template<class TransferFunction>
    void TransferAreas(TransferFunction& transfer);

    NavMeshAreaData m_Areas[kAreaCount];
    int32_t m_LastAgentTypeID = 0;
    dynamic_array<NavMeshBuildSettings> m_Settings;
    dynamic_array<core::string> m_SettingNames;
};

// Null before the global managers are loaded.
NavMeshProjectSettings* GetNavMeshProjectSettings();

void RegisterNavMeshProjectSettingsType();
