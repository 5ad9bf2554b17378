/*
 * Holds a fixed table of 32 area names and costs plus a growing list of agent build settings, and
 * stores and restores both. Reset fills in the defaults; a transfer then moves the fields and
 * repairs what the data lacks, so that area 0 has its current name and agent type 0 comes first.
 * Settings and their names live in two separate arrays that are matched only by index.
 */
#include "Modules/AI/NavMeshProjectSettings.h"

#include <cstring>

#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

TypeRecord NavMeshProjectSettings::s_TypeRecord {};

namespace
{
const float kHumanoidClimb = 0.75f;
const int32_t kInitialLastAgentTypeID = -887442657;

// The plain build settings with a climb of 0.75. The agent type ID is left at its default, which
// has to be 0 for the check in Transfer to hold afterwards.
NavMeshBuildSettings MakeHumanoidSettings()
{
    NavMeshBuildSettings settings;
    settings.agentClimb = kHumanoidClimb;
    return settings;
}
}

NavMeshProjectSettings::NavMeshProjectSettings(MemLabelId label)
    : GlobalGameManager(label)
    , m_Settings(kMemAI)
    , m_SettingNames(kMemAI)
{
}

void NavMeshProjectSettings::Reset()
{
    Super::Reset();
    static const char* const kNamedAreas[] = { "Walkable", "Not Walkable", "Jump" };
    for (int index = 0; index < kAreaCount; ++index)
        m_Areas[index].cost = 1.0f;
    for (int index = 0; index < 3; ++index)
        m_Areas[index].name = kNamedAreas[index];
    // Has to follow the loop above, which sets each cost to 1.
    m_Areas[2].cost = 2.0f;

    m_Settings.resize_initialized(1);
    m_Settings[0].agentClimb = kHumanoidClimb;
    m_SettingNames.resize_initialized(1);
    m_SettingNames[0] = "Humanoid";
    m_LastAgentTypeID = kInitialLastAgentTypeID;
}

const NavMeshBuildSettings* NavMeshProjectSettings::GetSettingsByIndex(int index) const
{
    if (index < 0 || index >= int(m_Settings.size()))
        return nullptr;
    return &m_Settings[index];
}

float NavMeshProjectSettings::GetAreaCost(int index) const
{
    // As unsigned, -1 becomes 4294967295, so a single comparison rejects negative indices as well
    // as those from 32 up.
    if (uint32_t(index) >= uint32_t(kAreaCount))
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Index out of bounds");
        return 0.0f;
    }
    return m_Areas[index].cost;
}

void NavMeshProjectSettings::SetArea(int index, const char* name, float cost)
{
    if (uint32_t(index) >= uint32_t(kAreaCount))
        return;
    m_Areas[index].name = name;
    m_Areas[index].cost = cost;
}

void NavMeshProjectSettings::AddSettings(const NavMeshBuildSettings& settings, const char* name)
{
    // The new entry and its name share an index only if both arrays were equally long before.
    m_Settings.push_back(settings);
    m_SettingNames.push_back(core::string(name));
}

// The table goes through a temporary array; a read copies back as many entries as it found, up
// to 32, and leaves the rest of the table as it was.
template<class TransferFunction>
void NavMeshProjectSettings::TransferAreas(TransferFunction& transfer)
{
    dynamic_array<NavMeshAreaData> areas(kMemTempAlloc);
    areas.resize_initialized(kAreaCount);
    for (int index = 0; index < kAreaCount; ++index)
        areas[index] = m_Areas[index];
    transfer.Transfer(areas, "areas");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
    {
        const int count = int(areas.size()) < kAreaCount ? int(areas.size()) : kAreaCount;
        for (int index = 0; index < count; ++index)
            m_Areas[index] = areas[index];
    }
}

template<class TransferFunction>
void NavMeshProjectSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // The remapping pass skips these fields altogether, and the else keeps their code from being
    // instantiated for it.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        TransferAreas(transfer);
        // The comparison is exact, so an area called "default" keeps its name. This and the
        // repairs below are not limited to reads.
        if (strcmp(m_Areas[0].name.c_str(), "Default") == 0)
            m_Areas[0].name = "Walkable";
        transfer.Transfer(m_LastAgentTypeID, "m_LastAgentTypeID");
        transfer.Transfer(m_Settings, "m_Settings");
        transfer.Align();
        transfer.Transfer(m_SettingNames, "m_SettingNames");
        transfer.Align();

        // The array must have an element before the next check looks at its first name.
        if (m_SettingNames.empty())
            m_SettingNames.resize_initialized(1);
        if (m_SettingNames[0].empty())
            m_SettingNames[0] = "Humanoid";
        // Stored types {7} become {0, 7}, while {0, 3} stay as they are and type 0 keeps its own
        // stored climb. The empty test comes first, so element 0 is not touched in an empty array.
        if (m_Settings.empty() || m_Settings[0].agentTypeID != 0)
            m_Settings.insert(m_Settings.begin(), MakeHumanoidSettings());
    }
}

IMPLEMENT_OBJECT_SERIALIZE(NavMeshProjectSettings)

NavMeshProjectSettings* GetNavMeshProjectSettings()
{
    // The cast is unchecked and relies on this slot holding no other class.
    return static_cast<NavMeshProjectSettings*>(GetManagerFromContext(kNavMeshProjectSettingsSlot));
}

void RegisterNavMeshProjectSettingsType()
{
    RegisterObjectClass<NavMeshProjectSettings>({ "NavMeshProjectSettings", "", "AI", 126, kConcreteClass });
}
