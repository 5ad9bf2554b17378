#pragma once

#include <string>
#include <vector>

#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/Shaders/BuiltinShaderWriter.h"

// Writes the shaders into the default resources of the writer's folder, as the data builder
// does, points the built-in resources path at them and loads them back through the persistent
// manager, so the device compiles the stored programs as a player loads them. Appends the loaded
// shaders in order; false, with error set, when one could not be written or loaded.
inline bool LoadShadersAsDefaultResources(const std::vector<BuiltinShaderDescription>& descriptions, DataFolderWriter& writer, std::vector<Shader*>& loaded,
    std::string& error)
{
    {
        BuiltinShaderSet set;
        set.Add(descriptions, kBuiltinResourcesBindingPath);
        if (!writer.WriteDefaultResources(set.GetObjects()))
        {
            error = "the default resources could not be written";
            return false;
        }
    }
    GetPersistentManager().SetPathRemap(kBuiltinResourcesBindingPath, writer.PathOf(DataFolderWriter::kDefaultResourcesName).c_str());
    for (const BuiltinShaderDescription& description : descriptions)
    {
        Shader* shader = PPtr<Shader>(GetPersistentManager().GetInstanceIDFromPathAndLocalID(kBuiltinResourcesBindingPath, description.localID));
        if (shader == nullptr)
        {
            error = "no shader " + description.name;
            return false;
        }
        loaded.push_back(shader);
    }
    return true;
}
