#pragma once

#include <cstdint>

#include "Modules/Audio/Public/components/AudioBehaviour.h"
#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"

// The ears of the scene: while enabled it gives the kit its game object's position, velocity and
// orientation as listener 0 and keeps its world-to-local matrix for spatializers. Main thread only.
class AudioListener : public AudioBehaviour
{
    DECLARE_OBJECT_CLASS(AudioListener, AudioBehaviour)
public:
    explicit AudioListener(MemLabelId label);
    ~AudioListener() override;

    void Reset() override;
    void Update() override;
    void FixedUpdate() override;

    // Hangs the script filters of the game object on the manager's "FX_IgnoreVol" group; again
    // whenever a component is added to the game object.
    void ApplyFilters();
    static void InitializeClass();
    // Releases the script filters' DSPs (kit shutdown).
    void ReleaseFilters();
    // Works out position, velocity and orientation and hands them to the kit.
    void Update3DAttributes();

    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    const Matrix4x4f& GetWorldToLocalMatrix() const { return m_WorldToLocal; }


protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    enum BodyState : uint8_t
    {
        kBodyUnknown = 0,
        kBodyPresent = 1,
        kBodyAbsent = 2,
    };

    void DetermineBodyState();

    Vector3f m_LastPosition;
    Vector3f m_Velocity;
    uint8_t m_BodyState;
    Matrix4x4f m_WorldToLocal;
    ListNode m_Node;                        // the audio manager's listeners
};

void RegisterAudioListenerType();
