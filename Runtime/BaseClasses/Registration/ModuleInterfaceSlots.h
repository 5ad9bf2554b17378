#pragma once

// Global slots through which the core reaches optional modules without linking against them. A
// module stores its interface object when it initialises and clears the slot at its clean-up; a
// null slot means the module is not there, never an error, so readers test for null before every
// use. Slots are written on the main thread during start-up and shutdown and read afterwards
// without a lock. Each interface class is defined with its module.

class IAnimation;
class IAudio;
class IPhysics;
class IRaycast;
class IParticleSystem;
class IIMGUI;
class IEnlighten;
class IUISystem;
namespace TextRendering { class ITextRendering; }

IAnimation* GetIAnimation();
void SetIAnimation(IAnimation* module);

IAudio* GetIAudio();
void SetIAudio(IAudio* module);

IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* module);

IRaycast* GetIRaycast();
void SetIRaycast(IRaycast* module);

IParticleSystem* GetIParticleSystem();
void SetIParticleSystem(IParticleSystem* module);

IIMGUI* GetIIMGUI();
void SetIIMGUI(IIMGUI* module);

IEnlighten* GetIEnlighten();
void SetIEnlighten(IEnlighten* module);

TextRendering::ITextRendering* GetITextRendering();
void SetITextRendering(TextRendering::ITextRendering* module);

// Read by the canvas module only.
void SetIUISystem(IUISystem* module);

// Read by the network transport only; its shutdown clears the slot.
class TransportInterface;
void SetTransportInterface(TransportInterface* transport);
TransportInterface* GetTransportInterface();

// Slots that no module of this program fills: they answer null for the whole run, and every
// reader takes its no-module path.
class AssetBundleInterface;
class ICloth;
class ITerrain;
class AltRaycastInterface;
class XRPauseInterface;
class XRPresentInterface;
class XRTimingInterface;
class IUmbra;
class OptionalPhysicsInterface;
class IVRDevice;

AssetBundleInterface* GetAssetBundleInterface();
ICloth* GetICloth();
ITerrain* GetITerrain();
AltRaycastInterface* GetAltRaycastInterface();
XRPauseInterface* GetXRPauseInterface();
XRPresentInterface* GetXRPresentInterface();
XRTimingInterface* GetXRTimingInterface();
IUmbra* GetIUmbra();
OptionalPhysicsInterface* GetOptionalPhysicsInterface();
IVRDevice* GetIVRDevice();
