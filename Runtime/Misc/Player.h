#pragma once

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"

class LoadSceneOperation;

// The engine's start-up stages and its one shutdown path, entered by the app shell on the main
// thread: the first stage without graphics, the graphics stage after the device exists, the
// first scene, and the quit. A stage that fails prints why and answers false; the shell then
// ends the process.

// First stage: the data folder becomes the current directory, the persistent manager and the
// engine come up, and the first global managers load from "globalgamemanagers".
bool PlayerInitEngineNoGraphics(const core::string& dataFolder, const core::string& bundlePath);
// Registers the paths of the built-in resource files with the persistent manager.
void GetDefaultResourcesPaths(const core::string& bundlePath);
// Job system, classes, messages, managers, modules, screen manager and the default loop's steps.
bool InitializeEngine();

// Graphics stage: graphics set-up, the GPU check and the remaining global managers.
bool PlayerInitEngineGraphics();
// Runs its body once; later calls answer true at once.
bool InitializeEngineGraphics();
bool CleanupEngineGraphics();

// The first scene of the build; with asynchronous set, its load operation (the caller holds one
// reference), else null once it has loaded.
LoadSceneOperation* PlayerLoadFirstScene(bool asynchronous);
LoadSceneOperation* LoadFirstScene(bool asynchronous);
// Once the first scene's load has ended: its file was there but could not be read, so the player
// has no scene to play and the shell ends the process. Cleared by each new first-scene load.
bool PlayerFirstSceneUnreadable();
// Set by the first scene's load when it brings no scene in.
void SetFirstSceneUnreadable(bool unreadable);

// False when managed code refused a quit that was not forced; the engine then runs on.
bool PlayerQuit(bool force);
void PlayerCleanup();
void DestroyAllObjectsAtShutdown();

// Single loads, once the new scene's objects are read but not yet registered: destroys every
// live game object that is neither stored in a file nor carries hide flag 4, then forgets the
// scenes loaded so far and prints how long it took.
void UnloadOldScenes();
// The instance ids of the game objects that UnloadOldScenes destroys.
void CollectSceneGameObjects(dynamic_array<InstanceID>& ids);

// Tools and test programs run the engine without a Data folder: after the runtime start, the
// engine and its graphics set-up without loading any manager; then the forced quit and the
// runtime clean-up.
void PlayerInitEngineWithoutData();
void PlayerShutdownEngineWithoutData();

void WaitForNativeDebugger();
void WaitForManagedDebugger();
