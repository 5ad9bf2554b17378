#pragma once

// Installs the engine core's native functions of the default player loop into their slots of the
// step table, and the before-render invocation into frame hook 235. The last step of engine
// initialisation.
void RegisterNativePlayerLoopSteps();
