/*
 * Turns lists of objects with local ids into the serialized files of a player's Data folder. The
 * public write methods differ only in the file name and the list they pass to WriteFile, which
 * does the work. Global managers are collected first through AddGlobalManager and written
 * together, while the other lists come from the caller at each write.
 */
#include "Tools/DataBuilder/DataFolderWriter.h"

#include <algorithm>

#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Tools/DataBuilder/Files/ArchiveWriter.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"

const char* const DataFolderWriter::kGlobalGameManagersName = "globalgamemanagers";
const char* const DataFolderWriter::kDefaultResourcesName = "vorel default resources";

std::string DataFolderWriter::LevelName(int32_t buildIndex)
{
    return "level" + std::to_string(buildIndex);
}

std::string DataFolderWriter::SharedAssetsName(int32_t buildIndex)
{
    return "sharedassets" + std::to_string(buildIndex) + ".assets";
}

// With an empty folder the name stays relative to the current directory, where a leading "/" would
// have pointed at the root.
std::string DataFolderWriter::PathOf(const std::string& name) const
{
    return m_Folder.empty() ? name : m_Folder + "/" + name;
}

// Slot 0 becomes local id 1, slot 4 local id 5. Adding to a slot again replaces its object, so an
// id is never written twice. Only the pointer is kept, so the manager must live until
// WriteGlobalGameManagers, and build settings have their version changed in place.
void DataFolderWriter::AddGlobalManager(int32_t slot, Object& manager)
{
    if (manager.IsDerivedFrom(&BuildSettings::s_TypeRecord))
        static_cast<BuildSettings&>(manager).m_Version = BuildSettings::kOldestReadableVersion;
    const int64_t localID = slot + 1;
    for (DataFolderObject& added : m_GlobalManagers)
    {
        if (added.localID == localID)
        {
            added.object = &manager;
            return;
        }
    }
    m_GlobalManagers.push_back({ localID, &manager });
}

bool DataFolderWriter::WriteGlobalGameManagers() const
{
    return WriteFile(kGlobalGameManagersName, m_GlobalManagers);
}

bool DataFolderWriter::WriteLevel(int32_t buildIndex, const std::vector<DataFolderObject>& objects) const
{
    return WriteFile(LevelName(buildIndex), objects);
}

bool DataFolderWriter::WriteSharedAssets(int32_t buildIndex, const std::vector<DataFolderObject>& objects) const
{
    return WriteFile(SharedAssetsName(buildIndex), objects);
}

bool DataFolderWriter::WriteDefaultResources(const std::vector<DataFolderObject>& objects) const
{
    return WriteFile(kDefaultResourcesName, objects);
}

namespace
{
// One script-type entry per script of the file; scripts holds their local ids in entry order.
int16_t ScriptTypeIndex(SerializedFileWriter& writer, std::vector<int64_t>& scripts, int64_t scriptLocalID)
{
    // Scripts 11, 12 and 11 give indexes 0, 1 and 0. This relies on scripts growing in step with
    // the writer's own entries.
    const auto found = std::find(scripts.begin(), scripts.end(), scriptLocalID);
    if (found != scripts.end())
        return static_cast<int16_t>(found - scripts.begin());
    scripts.push_back(scriptLocalID);
    return writer.AddScriptType(ScriptTypeReference { 0, scriptLocalID });
}
}

bool DataFolderWriter::WriteFile(const std::string& name, const std::vector<DataFolderObject>& objects) const
{
    SerializedFileWriter writer;
    writer.SetExternalsByFileName(true);
    std::vector<int64_t> scripts;
    for (const DataFolderObject& entry : objects)
    {
        // Returning here leaves before WriteToFile, so one null object means the file is not
        // written at all.
        if (entry.object == nullptr)
            return false;
        // A custom transfer takes precedence: such an entry is added without a script type even if
        // it has a scriptLocalID.
        if (entry.transfer)
            writer.AddObject(entry.localID, *entry.object, entry.transfer);
        else if (entry.scriptLocalID != 0)
            writer.AddObject(entry.localID, *entry.object, ScriptTypeIndex(writer, scripts, entry.scriptLocalID));
        else
            writer.AddObject(entry.localID, *entry.object);
    }
    return writer.WriteToFile(PathOf(name).c_str());
}

std::string DataFolderWriter::PackArchive(const ArchiveWriterSettings& settings) const
{
    return BuildPlayerDataArchive(m_Folder, settings);
}
