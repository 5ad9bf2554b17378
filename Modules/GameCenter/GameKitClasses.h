#pragma once

// The GameKit classes the game centre uses, looked up by name once the framework is loaded at
// run time. Each accessor loads the framework on first use (one attempt per process) and answers
// null where GameKit is absent.
struct GameKitClass;

GameKitClass* GetGKLocalPlayerClass();
