/*
 * Takes a probe through a whole round trip: built in memory, written to a serialized file,
 * destroyed, then loaded again through the persistent manager. The settings mix values that must
 * survive unchanged with values outside the allowed range, so the test shows that the writer
 * stores them as given and that loading corrects them.
 */
#include "Tools/DataBuilder/Lighting/ReflectionProbeWriter.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"

namespace
{
template<class T>
T* ProduceObject(InstanceID id)
{
    return static_cast<T*>(Object::Produce(&T::s_TypeRecord, &T::s_TypeRecord, id, kMemBaseObject, kCreateObjectDefault));
}

TEST(ReflectionProbeWriter, AWrittenProbeLoadsWithItsSettingsClampedAsStored)
{
    TemporaryFolder folder;
    const std::string path = folder.Child("probes.assets");
    // Gives the instance id bound to a local id in the file. Objects are made under these ids and
    // later written under the same local ids 1, 2 and 3, so references between them and the later
    // read agree.
    auto idOf = [&path](int64_t localID) { return GetPersistentManager().GetInstanceIDFromPathAndLocalID(path.c_str(), localID); };
    GameObject* gameObject = ProduceObject<GameObject>(idOf(1));
    gameObject->SetName("Hall probe");
    Transform* transform = ProduceObject<Transform>(idOf(2));
    gameObject->AddComponentPairNoAwake(transform);
    ReflectionProbeSource source;
    source.mode = kReflectionProbeRealtime;
    source.refreshMode = kReflectionProbeRefreshViaScripting;
    source.timeSlicing = kReflectionProbeTimeSlicingIndividualFaces;
    // This and the next three settings are out of range on purpose; AddReflectionProbe passes them
    // on as they are.
    source.resolution = 1;
    source.nearClip = 0.0f;
    source.farClip = 0.0f;
    source.boxSize = Vector3f(-6.0f, 4.0f, 2.0f);
    source.importance = 4;
    source.boxProjection = true;
    source.cullingMask = 0x11;
    ReflectionProbe* probe = AddReflectionProbe(*gameObject, source, idOf(3));
    ASSERT_NE(probe, nullptr);

    SerializedFileWriter writer;
    writer.AddObject(1, *gameObject);
    writer.AddObject(2, *transform);
    writer.AddObject(3, *probe);
    ASSERT_TRUE(writer.WriteToFile(path.c_str()));
    // Destroyed before the read, so that the values checked below come from the file and not from
    // the object built above.
    DestroyObjectImmediate(gameObject);

    GameObject* loadedObject = dynamic_cast<GameObject*>(GetPersistentManager().ReadObject(idOf(1)));
    ASSERT_NE(loadedObject, nullptr);
    EXPECT_STREQ(loadedObject->GetName(), "Hall probe");
    ReflectionProbe* loaded = static_cast<ReflectionProbe*>(loadedObject->QueryComponentByType(&ReflectionProbe::s_TypeRecord));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_Mode, kReflectionProbeRealtime);
    EXPECT_EQ(loaded->m_RefreshMode, kReflectionProbeRefreshViaScripting);
    EXPECT_EQ(loaded->m_TimeSlicingMode, kReflectionProbeTimeSlicingIndividualFaces);
    // The loaded values after correction: resolution 1 becomes 2, the near plane 0 becomes 0.01,
    // and the far plane is kept just beyond it at 0.01001.
    EXPECT_EQ(loaded->m_Resolution, 2);
    EXPECT_FLOAT_EQ(loaded->m_NearClip, 0.01f);
    EXPECT_FLOAT_EQ(loaded->m_FarClip, 0.01001f);
    // Extents are half the size with its sign dropped: -6, 4, 2 gives 3, 2, 1.
    EXPECT_EQ(loaded->GetExtents(), Vector3f(3.0f, 2.0f, 1.0f));
    EXPECT_EQ(loaded->m_Importance, 4);
    EXPECT_TRUE(loaded->m_BoxProjection);
    EXPECT_EQ(loaded->m_CullingMask, 0x11u);
    DestroyObjectImmediate(loadedObject);
}
}
