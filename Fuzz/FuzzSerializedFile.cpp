// Serialized files as the player loads them: every object read, integrated and awoken, then
// destroyed as a scene's objects are when it unloads.
#include "Fuzz/FuzzSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/SerializedData/PersistentManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    StartEngineForFuzzing((*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PersistentManager& persistent = GetPersistentManager();
    const std::string path = WriteFuzzFile("fuzz.assets", data, size);
    persistent.LoadFileCompletely(path.c_str());

    dynamic_array<int64_t> localIDs(kMemTempAlloc);
    persistent.ListObjectsInFile(path.c_str(), localIDs);
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    for (int64_t localID : localIDs)
        ids.push_back(persistent.GetInstanceIDFromPathAndLocalID(path.c_str(), localID));
    // Game objects first: each takes its components and children with it.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (InstanceID id : ids)
        {
            Object* object = Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad);
            if (object != nullptr && (pass == 1 || object->IsDerivedFrom(&GameObject::s_TypeRecord)))
                DestroyObjectImmediate(object);
        }
    }
    persistent.UnloadStream(path.c_str(), true);
    return 0;
}
