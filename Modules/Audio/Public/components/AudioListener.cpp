/*
 * Feeds the kit's listener 0 from a game object's transform and hangs that object's script filters
 * on the listener's group. Enabling records the position, joins the manager's list, applies the
 * filters and sends a first set of values. After that either Update or FixedUpdate repeats the
 * sending, depending on whether physics moves the object. Each sending derives the velocity from
 * the position kept by the one before. Filters are hung anew when a component is added, and those
 * already carried by a source are left there.
 */
#include "Modules/Audio/Public/components/AudioListener.h"

#include <cstring>

#include "Modules/Audio/Public/AudioKitResult.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioPluginBridge.h"
#include "Modules/Audio/Public/components/AudioCustomFilter.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/Transform.h"

TypeRecord AudioListener::s_TypeRecord {};

namespace
{
// The matrix's image of a direction, scaled with the transform, made unit length; zero when it
// has (next to) no length.
Vector3f UnitDirection(const Matrix4x4f& matrix, const Vector3f& direction)
{
    // Only the upper 3x3 part is used, so the object's position has no influence on the direction.
    const Vector3f image(matrix.Get(0, 0) * direction.x + matrix.Get(0, 1) * direction.y + matrix.Get(0, 2) * direction.z,
        matrix.Get(1, 0) * direction.x + matrix.Get(1, 1) * direction.y + matrix.Get(1, 2) * direction.z,
        matrix.Get(2, 0) * direction.x + matrix.Get(2, 1) * direction.y + matrix.Get(2, 2) * direction.z);
    const float length = Magnitude(image);
    // Dividing by a length near zero would send infinite or NaN values to the kit. With a z scale
    // of 3 the forward axis comes out as (0, 0, 3) and is sent as (0, 0, 1); with a z scale of 0
    // it stays zero.
    return length > 1e-5f ? image / length : Vector3f::zero;
}

void ApplyFiltersOnDidAddComponent(void* receiver, int32_t, MessageData&)
{
    static_cast<AudioListener*>(receiver)->ApplyFilters();
}

const char* const kSharedFilterWarning = "GameObject has both an AudioSource and an AudioListener attached. While built-in filters like lowpass are "
                                        "instantiated separately, the custom script DSP filter components may only be used by either the AudioSource or "
                                        "AudioListener at a time. In this case it was attached to the AudioSource firstly, so it remains connected to that.";
}

AudioListener::AudioListener(MemLabelId label)
    : AudioBehaviour(label)
    , m_LastPosition(Vector3f::zero)
    , m_Velocity(Vector3f::zero)
    , m_BodyState(kBodyUnknown)
    , m_WorldToLocal(Matrix4x4f::identity)
    , m_Node(this)
{
}

AudioListener::~AudioListener()
{
    // The node lives inside this object, so the manager's list must not keep it once the listener
    // is gone.
    m_Node.RemoveFromList();
}

void AudioListener::Reset()
{
    Super::Reset();
    m_ExtensionProperties.clear();
}

void AudioListener::AddToManager()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    // Taken before the first Update3DAttributes, so the listener starts with zero velocity.
    // Otherwise being enabled 10 units from the old position would look like a move of 10 units
    // within one frame.
    if (Transform* transform = QueryTransform())
        m_LastPosition = transform->GetPosition();
    // Joining the list comes before the update below: the newest listener becomes the current one,
    // and the update copies the current listener's matrix into the spatializer block.
    manager->AddAudioListener(m_Node);
    ApplyFilters();
    Update3DAttributes();
}

void AudioListener::RemoveFromManager()
{
    m_Node.RemoveFromList();
}

// Searches the parents once, at the first Update or FixedUpdate, and keeps the answer. Afterwards
// the state is present or absent, so exactly one of the two step methods moves the listener and
// its velocity is measured on a single clock.
void AudioListener::DetermineBodyState()
{
    if (m_BodyState == kBodyUnknown)
        m_BodyState = IsMovedByPhysics() ? kBodyPresent : kBodyAbsent;
}

void AudioListener::Update()
{
    DetermineBodyState();
    if (m_BodyState == kBodyAbsent)
        Update3DAttributes();
}

void AudioListener::FixedUpdate()
{
    DetermineBodyState();
    if (m_BodyState == kBodyPresent)
        Update3DAttributes();
}

void AudioListener::Update3DAttributes()
{
    Transform* transform = QueryTransform();
    if (transform == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    TimeManager* time = GetTimeManager();
    // Distance since the last call times the inverse frame time: 0.1 units at 50 per second give 5
    // units per second. Without a time manager the velocity is zero.
    m_Velocity = (position - m_LastPosition) * (time != nullptr ? time->GetInverseDeltaTime() : 0.0f);
    m_WorldToLocal = transform->GetWorldToLocalMatrix();
    const Matrix4x4f localToWorld = transform->GetLocalToWorldMatrix();
    const Vector3f forward = UnitDirection(localToWorld, Vector3f::zAxis);
    const Vector3f up = UnitDirection(localToWorld, Vector3f::yAxis);

    AudioManager* manager = GetAudioManagerPtr();
    if (manager != nullptr && manager->GetFMODSystem() != nullptr)
    {
        const AudioKit::Vector kitPosition { position.x, position.y, position.z };
        const AudioKit::Vector kitVelocity { m_Velocity.x, m_Velocity.y, m_Velocity.z };
        const AudioKit::Vector kitForward { forward.x, forward.y, forward.z };
        const AudioKit::Vector kitUp { up.x, up.y, up.z };
        AUDIO_KIT_CHECK(manager->GetFMODSystem()->set3DListenerAttributes(0, &kitPosition, &kitVelocity, &kitForward, &kitUp),
            "GetAudioManager().GetFMODSystem()->set3DListenerAttributes(0, &pos, &vel, &forward, &up)");
        // The matrix comes from the manager's current listener, which need not be this one, while
        // the attributes above are this listener's own.
        AudioListener* current = static_cast<AudioListener*>(manager->GetCurrentListener());
        SpatializerBlock* block = manager->GetSpatializerBlock();
        if (current != nullptr && block != nullptr)
            std::memcpy(block->listenerMatrix, current->m_WorldToLocal.m_Data, sizeof(block->listenerMatrix));
    }
    // Stored last, since the velocity above needs the old value.
    m_LastPosition = position;
}

void AudioListener::ApplyFilters()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetChannelGroup_FX_IgnoreVolume() == nullptr)
        return;
    for (MonoBehaviour* behaviour : ScriptComponentsBeside(*this))
    {
        // Creates the unit when it is missing, which is how filters come back after a kit reset;
        // null means there is nothing to hang.
        AudioKit::DSP* dsp = behaviour->GetOrCreateDSPFromCustomFilter();
        if (dsp == nullptr)
            continue;
        AudioCustomFilter* filter = behaviour->GetAudioCustomFilter();
        if (filter->GetSource() != nullptr)
        {
            LogString(core::string(kSharedFilterWarning), 0, __FILE__, __LINE__, kLogModeScriptingWarning, GetInstanceID());
            continue;
        }
        filter->SetListener(this);
        // ApplyFilters runs again for each added component, so the unit may already be in the
        // group. Removing it first moves it instead of adding it twice.
        AUDIO_KIT_CHECK(dsp->remove(), "dsp->remove()");
        AUDIO_KIT_CHECK(manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr), "GetAudioManager().GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, 0)");
    }
}

void AudioListener::ReleaseFilters()
{
    // The filter objects stay with their components and only the units go. A filter carried by a
    // source is released too, which stops that source.
    for (MonoBehaviour* behaviour : ScriptComponentsBeside(*this))
    {
        if (AudioCustomFilter* filter = behaviour->GetAudioCustomFilter())
            filter->ReleaseDSP();
    }
}

void AudioListener::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(&s_TypeRecord, kDidAddComponent, ApplyFiltersOnDidAddComponent, nullptr);
}

void RegisterAudioListenerType()
{
    ClassCallbacks callbacks;
    callbacks.initialize = AudioListener::InitializeClass;
    RegisterObjectClass<AudioListener>({ "AudioListener", "", "Audio", 81, kConcreteClass }, callbacks);
}
