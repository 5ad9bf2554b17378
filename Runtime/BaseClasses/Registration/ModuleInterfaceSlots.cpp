/*
 * Keeps one file-local pointer per optional module and hands it out through free functions, so
 * that callers need only the forward declarations. A setter overwrites its pointer with whatever
 * it is given, and the getter answers that same address until the next set. Nothing here owns,
 * frees or calls the object behind a pointer, so a module must set null before its object dies, or
 * readers are left with a dangling address.
 */
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"

namespace
{
// Constant-initialised, so a getter called from another file's static constructor already reads
// null.
IAnimation* s_Animation = nullptr;
IAudio* s_Audio = nullptr;
IPhysics* s_Physics = nullptr;
IRaycast* s_Raycast = nullptr;
IParticleSystem* s_ParticleSystem = nullptr;
IIMGUI* s_IMGUI = nullptr;
IEnlighten* s_Enlighten = nullptr;
TextRendering::ITextRendering* s_TextRendering = nullptr;
IUISystem* s_UISystem = nullptr;
TransportInterface* s_Transport = nullptr;
}

IAnimation* GetIAnimation() { return s_Animation; }
void SetIAnimation(IAnimation* module) { s_Animation = module; }

IAudio* GetIAudio() { return s_Audio; }
void SetIAudio(IAudio* module) { s_Audio = module; }

IPhysics* GetIPhysics() { return s_Physics; }
void SetIPhysics(IPhysics* module) { s_Physics = module; }

IRaycast* GetIRaycast() { return s_Raycast; }
void SetIRaycast(IRaycast* module) { s_Raycast = module; }

IParticleSystem* GetIParticleSystem() { return s_ParticleSystem; }
void SetIParticleSystem(IParticleSystem* module) { s_ParticleSystem = module; }

IIMGUI* GetIIMGUI() { return s_IMGUI; }
void SetIIMGUI(IIMGUI* module) { s_IMGUI = module; }

IEnlighten* GetIEnlighten() { return s_Enlighten; }
void SetIEnlighten(IEnlighten* module) { s_Enlighten = module; }

TextRendering::ITextRendering* GetITextRendering() { return s_TextRendering; }
void SetITextRendering(TextRendering::ITextRendering* module) { s_TextRendering = module; }

void SetIUISystem(IUISystem* module) { s_UISystem = module; }

void SetTransportInterface(TransportInterface* transport) { s_Transport = transport; }
TransportInterface* GetTransportInterface() { return s_Transport; }

// These getters have no variable behind them; giving one a module takes a slot and a setter like
// those above.
AssetBundleInterface* GetAssetBundleInterface() { return nullptr; }
ICloth* GetICloth() { return nullptr; }
ITerrain* GetITerrain() { return nullptr; }
AltRaycastInterface* GetAltRaycastInterface() { return nullptr; }
XRPauseInterface* GetXRPauseInterface() { return nullptr; }
XRPresentInterface* GetXRPresentInterface() { return nullptr; }
XRTimingInterface* GetXRTimingInterface() { return nullptr; }
IUmbra* GetIUmbra() { return nullptr; }
OptionalPhysicsInterface* GetOptionalPhysicsInterface() { return nullptr; }
IVRDevice* GetIVRDevice() { return nullptr; }
