#pragma once

// Registers the body's internal calls: the velocity setters, moves, forces and torques.
void RegisterRigidbodyBindings();
