#include "Runtime/BaseClasses/Registration/EngineRegistration.h"

#include "Modules/AI/NavMeshAgent.h"
#include "Modules/AI/NavMeshData.h"
#include "Modules/AI/NavMeshObstacle.h"
#include "Modules/AI/NavMeshProjectSettings.h"
#include "Modules/AI/NavMeshSettings.h"
#include "Modules/Audio/Public/components/AudioBehaviour.h"
#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/components/AudioListener.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/mixer/AudioMixerGroup.h"
#include "Modules/Audio/Public/mixer/AudioMixerSnapshot.h"
#include "Modules/Audio/Public/components/AudioSource.h"
#include "Modules/Audio/Public/SampleClip.h"
#include "Modules/CloudWebServices/CloudWebServicesManager.h"
#include "Modules/PerformanceReporting/PerformanceReportingManager.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/VorelAnalytics/VorelAnalyticsManager.h"
#include "Modules/VorelConnect/VorelConnectSettings.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/Animation/Controllers/AnimatorOverrideController.h"
#include "Runtime/Animation/Avatars/Avatar.h"
#include "Runtime/Animation/Constraints/ConstraintBehaviour.h"
#include "Runtime/Animation/Motion.h"
#include "Runtime/Animation/Controllers/RuntimeAnimatorController.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/Managers/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/Managers/TagManager.h"
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/FlareLayer.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/Dynamics/Colliders/BoxCollider.h"
#include "Runtime/Dynamics/Colliders/Collider.h"
#include "Runtime/Dynamics/Joints/HingeJoint.h"
#include "Runtime/Dynamics/Joints/Joint.h"
#include "Runtime/Dynamics/Colliders/MeshCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/Colliders/SphereCollider.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Graphics/Textures/CubemapArray.h"
#include "Runtime/Graphics/Textures/CubemapTexture.h"
#include "Runtime/Graphics/RenderTextures/LowerResBlitTexture.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/Texture2DArray.h"
#include "Runtime/Graphics/Textures/Texture3D.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/Misc/Settings/PlayerSettings.h"
#include "Runtime/Misc/Resources/PreloadData.h"
#include "Runtime/Misc/Resources/ResourceManager.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"

namespace PlainTypes
{
TypeRecord Int {};
TypeRecord Bool {};
TypeRecord Float {};
TypeRecord Void {};
TypeRecord Polygon2D {};
TypeRecord Vector3f {};
TypeRecord AudioMixerLiveUpdateBool {};
TypeRecord AudioMixerLiveUpdateFloat {};
TypeRecord Collision {};
TypeRecord Collision2D {};
TypeRecord MonoObject {};
TypeRecord RootMotionData {};
}

namespace
{
const ModuleSpec kJobSystemModuleSpec = { "JobSystem", nullptr, 0 };
}

void RegisterMessageParameterTypes()
{
    TypeRegistry* registry = GetTypeRegistry();
    if (registry == nullptr)
        return;
    registry->RegisterPlainType(100000, &PlainTypes::Int, "int", "");
    registry->RegisterPlainType(100001, &PlainTypes::Bool, "bool", "");
    registry->RegisterPlainType(100002, &PlainTypes::Float, "float", "");
    registry->RegisterPlainType(100011, &PlainTypes::Void, "void", "");
    registry->RegisterPlainType(100010, &PlainTypes::Polygon2D, "Polygon2D", "");
    registry->RegisterPlainType(100005, &PlainTypes::Vector3f, "Vector3f", "");
    registry->RegisterPlainType(100009, &PlainTypes::AudioMixerLiveUpdateBool, "AudioMixerLiveUpdateBool", "");
    registry->RegisterPlainType(100008, &PlainTypes::AudioMixerLiveUpdateFloat, "AudioMixerLiveUpdateFloat", "");
    registry->RegisterPlainType(100004, &PlainTypes::Collision, "Collision", "");
    registry->RegisterPlainType(100007, &PlainTypes::Collision2D, "Collision2D", "");
    registry->RegisterPlainType(100003, &PlainTypes::MonoObject, "MonoObject", "");
    registry->RegisterPlainType(100006, &PlainTypes::RootMotionData, "RootMotionData", "");
}

void RegisterEngineClasses()
{
    static bool s_Registered = false;
    if (s_Registered)
        return;
    s_Registered = true;

    RegisterMessageParameterTypes();
    RegisterCameraType();
    RegisterBehaviourType();
    RegisterComponentType();
    RegisterEditorExtensionType();
    RegisterLightType();
    RegisterMaterialType();
    RegisterNamedObjectType();
    RegisterTexture2DType();
    RegisterTextureType();
    RegisterCubemapType();
    RegisterTexture3DType();
    RegisterTexture2DArrayType();
    RegisterCubemapArrayType();
    RegisterRenderTextureType();
    RegisterLowerResBlitTextureType();
    RegisterPreloadDataType();
    RegisterGameObjectType();
    RegisterQualitySettingsType();
    RegisterGlobalGameManagerType();
    RegisterGameManagerType();
    RegisterRendererType();
    RegisterRenderSettingsType();
    RegisterLevelGameManagerType();
    RegisterShaderType();
    RegisterMeshFilterType();
    RegisterMeshRendererType();
    RegisterGUIElementType();
    RegisterGUILayerType();
    RegisterMeshType();
    RegisterMonoBehaviourType();
    RegisterReflectionProbeType();
    RegisterRectTransformType();
    RegisterTransformType();
    RegisterSpriteRendererType();
    RegisterSpriteType();
    RegisterSpriteAtlasType();
    RegisterAudioClipType();
    RegisterSampleClipType();
    RegisterAudioListenerType();
    RegisterAudioBehaviourType();
    RegisterAudioSourceType();
    RegisterAudioMixerType();
    RegisterAudioMixerSnapshotType();
    RegisterRigidbodyType();
    RegisterBoxColliderType();
    RegisterColliderType();
    RegisterFontType();
    RegisterAnimatorType();
    RegisterAnimatorOverrideControllerType();
    RegisterRuntimeAnimatorControllerType();
    RegisterParticleSystemType();
    RegisterParticleSystemRendererType();
    RegisterCanvasType();
    RegisterCanvasGroupType();
    RegisterCanvasRendererType();
    RegisterNavMeshAgentType();
    RegisterTagManagerType();
    RegisterGraphicsSettingsType();
    RegisterDelayedCallManagerType();
    RegisterInputManagerType();
    RegisterTimeManagerType();
    RegisterBuildSettingsType();
    RegisterPlayerSettingsType();
    RegisterResourceManagerType();
    RegisterRuntimeInitializeOnLoadManagerType();
    RegisterScriptMapperType();
    RegisterPhysicsManagerType();
    RegisterMonoManagerType();
    RegisterMonoScriptType();
    RegisterTextAssetType();
    RegisterAudioManagerType();
    RegisterVorelConnectSettingsType();
    RegisterNavMeshProjectSettingsType();
    RegisterCloudWebServicesManagerType();
    RegisterPerformanceReportingManagerType();
    RegisterVorelAnalyticsManagerType();
    RegisterMotionType();
    RegisterAnimationClipType();
    RegisterAnimatorControllerType();
    RegisterFlareLayerType();
    RegisterLightProbesType();
    RegisterLightmapSettingsType();
    RegisterSkinnedMeshRendererType();
    RegisterJointType();
    RegisterHingeJointType();
    RegisterAudioMixerGroupType();
    RegisterAvatarType();
    RegisterConstraintTypes();
    RegisterNavMeshObstacleType();
    RegisterMeshColliderType();
    RegisterNavMeshDataType();
    RegisterSphereColliderType();
    RegisterNavMeshSettingsType();
    RegisterPhysicMaterialType();
}

void RegisterModules(ModuleRegistry& registry)
{
    if (registry.m_ModulesRegistered)
        return;
    registry.m_ModuleSpecs.push_back(&kJobSystemModuleSpec);
    RegisterJobSystemCallbacks(registry.m_InitializeCallbacks, registry.m_SecondPassCallbacks, registry.m_CleanupCallbacks);
    RegisterModule_Core();
    RegisterModule_AI();
    RegisterModule_Animation();
    RegisterModule_Audio();
    RegisterModule_CloudWebServices();
    RegisterModule_ParticleSystem();
    RegisterModule_PerformanceReporting();
    RegisterModule_Physics();
    RegisterModule_TextRendering();
    RegisterModule_UI();
    RegisterModule_VorelConnect();
    RegisterModule_IMGUI();
    RegisterModule_JSONSerialize();
    RegisterModule_TLS();
    RegisterModule_VorelWebRequest();
    RegisterModule_VorelAnalytics();
    RegisterModule_Video();
    RegisterModule_ImageConversion();
    RegisterModule_OnlineServices();
    RegisterModule_GameCenter();
    RegisterGIModuleStatics();
    StaticInitRegistry::RunInitializers();
    registry.m_ModulesRegistered = true;
}
