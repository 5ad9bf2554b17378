#pragma once

// Registers the physics queries' internal calls (ray test, closest hit, every hit, hits into an array) and the box
// collider's geometry setters.
void RegisterPhysicsBindings();
