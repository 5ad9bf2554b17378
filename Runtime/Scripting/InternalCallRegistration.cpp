/*
 * Binds managed methods that have no body to native functions. RegisterAllInternalCalls runs the
 * registration functions of the bindings one after another; a binding such as
 * RegisterNoAllocHelpersBindings hands its name and function to RegisterInternalCall, which shows
 * the pair to the hooks and then passes it to the runtime. The hook list is shared by the whole
 * process and past registrations are not replayed, so a hook must be added before the bindings it
 * wants to see.
 */
#include "Runtime/Scripting/InternalCallRegistration.h"

#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Animation/ScriptBindings/AnimatorBindings.h"
#include "Runtime/Director/Core/PlayableHandleBindings.h"
#include "Modules/GameCenter/GameCenterPlatform.h"
#include "Runtime/Export/ApplicationBindings.h"
#include "Runtime/Export/CameraBindings.h"
#include "Runtime/Export/ComponentBindings.h"
#include "Runtime/Export/DisplayBindings.h"
#include "Runtime/Export/GizmoBindings.h"
#include "Runtime/Export/GUIUtilityBindings.h"
#include "Runtime/Export/InputBindings.h"
#include "Runtime/Export/JsonUtilityBindings.h"
#include "Runtime/Export/LightBindings.h"
#include "Runtime/Export/DebugBindings.h"
#include "Runtime/Export/MathBindings.h"
#include "Runtime/Export/MonoBehaviourBindings.h"
#include "Runtime/Export/ObjectBindings.h"
#include "Runtime/Export/RendererBindings.h"
#include "Runtime/Export/ResourceBindings.h"
#include "Runtime/Export/TimeBindings.h"
#include "Runtime/Export/TouchScreenKeyboardBindings.h"
#include "Runtime/Export/TransformBindings.h"
#include "Runtime/Export/YieldInstructionBindings.h"
#include "Runtime/Scripting/Serialization/ManagedRecordBindings.h"
#include "Modules/VorelWebRequest/VorelWebRequestBindings.h"
#include "Modules/IMGUI/IMGUIBindings.h"
#include "Runtime/Graphics/Textures/TextureScripting.h"
#include "Runtime/Shaders/MaterialScripting.h"
#include "Runtime/Shaders/ShaderScripting.h"
#include "Runtime/UI/CanvasRendererBindings.h"
#include "Modules/Audio/Public/AudioBindings.h"
#include "Modules/GameCenter/GameCenterAchievements.h"
#include "Modules/GameCenter/GcLeaderboard.h"
#include "Modules/AI/NavMeshBindings.h"
#include "Modules/VorelAnalytics/VorelAnalyticsBindings.h"
#include "Modules/TextRendering/TextGeneratorBindings.h"
#include "Runtime/Dynamics/RigidbodyBindings.h"
#include "Runtime/Dynamics/PhysicsBindings.h"
#include "Runtime/UI/CanvasBindings.h"
#include "Runtime/2D/Common/ScriptBindings/SpritesMarshalling.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"
#include "Runtime/Graphics/Mesh/MeshScripting.h"
#include "Runtime/Scripting/Marshalling/NoAllocHelpers.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Scripting/Objects/ScriptingObjectOperations.h"
#include "Runtime/Export/RenderSettingsBindings.h"
#include "Runtime/ParticleSystem/ParticleSystemBindings.h"
#include "PlatformDependent/iPhonePlayer/NotificationScripting.h"

namespace
{
// The list is a local static, built on the first call. Code that adds a hook during static
// initialisation therefore finds it ready, whatever order the source files are initialised in.
dynamic_array<InternalCallRegistrationHook>& Hooks()
{
    static dynamic_array<InternalCallRegistrationHook> s_Hooks(kMemDynamicArray);
    return s_Hooks;
}

// Releases the list's storage but not the list object, so a later call to Hooks still gets a
// valid, empty list. If no hook was ever added, this call is the one that builds it.
void FreeHooks(void*) { Hooks().clear_dealloc(); }

// There is no start-up function because Hooks creates the list on demand; only the clean-up needs
// a node.
StaticInitRegistration s_HooksCleanup(nullptr, &FreeHooks, 0);
}

// Hooks return nothing and get the name and address by value, so they can observe a registration
// but cannot stop it or replace the function.
void RegisterInternalCall(const char* name, const void* function)
{
    dynamic_array<InternalCallRegistrationHook>& hooks = Hooks();
    // The size is read again on each pass and the hook is fetched by index, so a hook that adds
    // another one during its call does not break the loop, even if the list moves. The new hook is
    // then also called for the current pair.
    for (size_t index = 0; index < hooks.size(); ++index)
        hooks[index](name, function);
    // The runtime gets the pair last, after the hooks have returned.
    orvane_add_internal_call(name, function);
}

// Duplicates are not filtered: a hook added twice is called twice for each registration. There is
// no way to remove a single hook; the list is emptied as a whole at clean-up.
void AddInternalCallRegistrationHook(InternalCallRegistrationHook hook)
{
    // A null hook is dropped here, which lets the loop in RegisterInternalCall call each entry
    // without a check.
    if (hook != nullptr)
        Hooks().push_back(hook);
}

// Hooks that should see the whole set have to be in place before this call. It keeps no record of
// having run, so the caller must see to it that it happens once. A new binding file needs its
// header included above and its registration function called here, or its managed methods stay
// unbound.
void RegisterAllInternalCalls()
{
    // Each binding file's registration function is called here, class after class, as the
    // bindings are added.
    RegisterManagedRecordBindings();
    RegisterShaderScriptingBindings();
    RegisterMaterialScriptingBindings();
    RegisterTextureScriptingBindings();
    RegisterYieldInstructionBindings();
    RegisterObjectBindings();
    RegisterComponentBindings();
    RegisterMonoBehaviourBindings();
    RegisterResourceBindings();
    RegisterCameraBindings();
    RegisterLightBindings();
    RegisterInputBindings();
    RegisterDisplayBindings();
    RegisterDebugBindings();
    RegisterTransformBindings();
    RegisterTimeBindings();
    RegisterMathBindings();
    RegisterTouchScreenKeyboardBindings();
    RegisterApplicationBindings();
    RegisterVorelWebRequestBindings();
    RegisterPlayableHandleBindings();
    RegisterAnimatorBindings();
    RegisterGameCenterPlatformBindings();
    RegisterAudioBindings();
    RegisterGameCenterAchievementBindings();
    RegisterGameCenterLeaderboardBindings();
    RegisterNavMeshAgentBindings();
    RegisterVorelAnalyticsBindings();
    RegisterTextRenderingBindings();
    RegisterIMGUIBindings();
    RegisterGUIUtilityBindings();
    RegisterRigidbodyBindings();
    RegisterPhysicsBindings();
    RegisterCanvasBindings();
    RegisterCanvasRendererBindings();
    RegisterGizmoBindings();
    RegisterRendererBindings();
    RegisterSpriteAtlasBindings();
    RegisterSpriteRendererBindings();
    RegisterSpriteBindings();
    RegisterMeshScriptingBindings();
    // Ends in a single RegisterInternalCall, for the method that reads a managed list's backing
    // array.
    RegisterNoAllocHelpersBindings();
    RegisterGUILayerBindings();
    RegisterCullingGroupBindings();
    RegisterRenderSettingsBindings();
    RegisterParticleSystemBindings();
    RegisterNotificationBindings();
    RegisterJsonUtilityBindings();
}
