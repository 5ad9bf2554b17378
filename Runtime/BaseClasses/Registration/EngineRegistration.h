#pragma once

struct TypeRecord;
class ModuleRegistry;

// The two fixed lists that make up the engine: its classes and its modules. Both run once, on
// the main thread, during engine initialisation.

// The plain types first, then every engine class. Later calls do nothing.
void RegisterEngineClasses();
// The non-object types that engine messages name as their parameter type.
void RegisterMessageParameterTypes();

// Once per registry: the job system's module, the static module list, then the static
// initialisers the modules brought. Later calls do nothing.
void RegisterModules(ModuleRegistry& registry);

// Records of the message parameter types.
namespace PlainTypes
{
extern TypeRecord Int;
extern TypeRecord Bool;
extern TypeRecord Float;
extern TypeRecord Void;
extern TypeRecord Polygon2D;
extern TypeRecord Vector3f;
extern TypeRecord AudioMixerLiveUpdateBool;
extern TypeRecord AudioMixerLiveUpdateFloat;
extern TypeRecord Collision;
extern TypeRecord Collision2D;
extern TypeRecord MonoObject;
extern TypeRecord RootMotionData;
}

// The module registrations, each in its module's own folder.
void RegisterModule_Core();
void RegisterModule_AI();
struct ModuleSpec;
// The navigation module's record; empty however often it is asked for.
const ModuleSpec* GetModuleSpec_AI();
void RegisterModule_Animation();
void RegisterModule_Audio();
void RegisterModule_CloudWebServices();
void RegisterModule_ParticleSystem();
void RegisterModule_PerformanceReporting();
void RegisterModule_Physics();
void RegisterModule_TextRendering();
void RegisterModule_UI();
void RegisterModule_VorelConnect();
void RegisterModule_IMGUI();
void RegisterModule_JSONSerialize();
void RegisterModule_TLS();
void RegisterModule_VorelWebRequest();
void RegisterModule_VorelAnalytics();
void RegisterModule_Video();
void RegisterModule_ImageConversion();
void RegisterModule_OnlineServices();
void RegisterModule_GameCenter();
