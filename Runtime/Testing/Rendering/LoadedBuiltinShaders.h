#pragma once
// Shaders of the default resources as the player meets them: the descriptions written by the data
// builder into a temporary folder, read back through the persistent manager and registered with
// the current script mapper. They are destroyed, and the files forgotten, with Unload.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/Shaders/BuiltinShaderWriter.h"

class LoadedBuiltinShaders
{
public:
    // The shaders of the project's list (in folder) whose names pass keep.
    template<class Keep>
    static std::vector<BuiltinShaderDescription> FromList(const std::string& folder, Keep keep)
    {
        std::vector<BuiltinShaderDescription> builtins;
        std::string error;
        EXPECT_TRUE(ReadBuiltinShaderList(folder, "BuiltinShaders.txt", builtins, error)) << error;
        std::vector<BuiltinShaderDescription> kept;
        for (const BuiltinShaderDescription& shader : builtins)
            if (keep(shader.name))
                kept.push_back(shader);
        return kept;
    }

    // Call with ASSERT_NO_FATAL_FAILURE.
    void Load(const std::vector<BuiltinShaderDescription>& descriptions)
    {
        m_Writer = std::make_unique<DataFolderWriter>(m_Folder.Path());
        {
            // The written objects go before the file is read back.
            BuiltinShaderSet set;
            set.Add(descriptions, kBuiltinResourcesBindingPath);
            ASSERT_TRUE(m_Writer->WriteDefaultResources(set.GetObjects()));
        }
        GetPersistentManager().SetPathRemap(kBuiltinResourcesBindingPath, m_Writer->PathOf(DataFolderWriter::kDefaultResourcesName).c_str());
        for (const BuiltinShaderDescription& description : descriptions)
        {
            Shader* shader = PPtr<Shader>(GetPersistentManager().GetInstanceIDFromPathAndLocalID(kBuiltinResourcesBindingPath, description.localID));
            ASSERT_NE(shader, nullptr) << description.name;
            GetScriptMapper()->AddShader(*shader);
            m_Shaders.push_back(shader);
        }
    }

    void Unload()
    {
        for (Shader* shader : m_Shaders)
            Object::DestroySingleObject(shader);
        m_Shaders.clear();
        if (m_Writer != nullptr)
            GetPersistentManager().UnloadStream(m_Writer->PathOf(DataFolderWriter::kDefaultResourcesName).c_str(), true);
        GetPersistentManager().UnloadStream(kBuiltinResourcesBindingPath, true);
    }

    size_t GetCount() const { return m_Shaders.size(); }

private:
    TemporaryFolder m_Folder;
    std::unique_ptr<DataFolderWriter> m_Writer;
    std::vector<Shader*> m_Shaders;
};
