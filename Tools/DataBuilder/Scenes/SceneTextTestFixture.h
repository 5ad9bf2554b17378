#pragma once

// Scene descriptions of a test read into objects in memory, as the data builder reads the game's.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Testing/TemporaryFolder.h"
#include "Tools/DataBuilder/Scenes/SceneTextWriter.h"
#include "Tools/DataBuilder/Shaders/BuiltinShaderWriter.h"

class SceneTextTest : public ::testing::Test
{
protected:
    void TearDown() override { DestroySceneTextObjects(m_Objects.made); }

    // The text as a description of its own; its objects join those of earlier reads.
    bool Read(const std::string& text)
    {
        m_References.shaders = { { "Test/Lit", 20002 } };
        m_References.defaultResourcesPath = kBuiltinResourcesBindingPath;
        SceneTextFile file;
        file.levelPath = m_Folder.Child("level0");
        file.giFolder = m_GIFolder;
        return ReadSceneText(m_Folder.WriteFile("Scene.txt", text), m_References, file, m_Objects, m_Error);
    }

    template<class T>
    std::vector<T*> Objects() const
    {
        std::vector<T*> found;
        for (const DataFolderObject& entry : m_Objects.level)
        {
            if (entry.object->IsDerivedFrom(&T::s_TypeRecord))
                found.push_back(static_cast<T*>(entry.object));
        }
        return found;
    }

    TemporaryFolder m_Folder;
    std::string m_GIFolder = m_Folder.Child("GI/Scene");  // where a gi line's data files go
    SceneTextReferences m_References;
    SceneTextObjects m_Objects;
    std::string m_Error;
};
