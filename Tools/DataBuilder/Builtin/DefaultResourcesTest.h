#pragma once

#include "Runtime/File/FileSystem.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/Resources/BuiltinResourceManager.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"
#include "Runtime/Testing/TemporaryFolder.h"

// Tests of a Data folder, in a temporary folder, whose default resources start-up's path remap
// points at. The registry is the fixture's own; what it loaded is destroyed after the test and
// the remap is put back.
class DefaultResourcesTest : public TextureDeviceTest
{
protected:
    void TearDown() override
    {
        const core::string path = m_Registry.GetPath();
        m_Registry.DestroyAllResources();
        if (!path.empty())
            GetPersistentManager().UnloadStream(path.c_str(), true);
        GetDefaultResourcesPaths(GetFileSystem().GetCurrentDirectory());
        TextureDeviceTest::TearDown();
    }

    // Once the folder's "Data/vorel default resources" is written: remaps to it and registers.
    void UseWrittenDefaultResources()
    {
        GetDefaultResourcesPaths(m_Folder.Path().c_str());
        m_Registry.RegisterBuiltinResources();
    }

    TemporaryFolder m_Folder;
    BuiltinResourceManager m_Registry;
};
