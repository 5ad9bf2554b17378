#pragma once
// The frames of the game's script tests and benchmarks: a time manager on a held clock that moves
// exactly 1/60 s a frame, a delayed-call manager for routines and deferred destruction, and one
// frame stepped as the player loop steps it (fixed steps, update and routines, late update, the
// routines waiting for the end of the frame, and the navigation steps before and after the scripts'
// update).
#include <string>

class DelayedCallManager;
class TimeManager;
class Object;

class GameFrameClock
{
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;

    // Puts its managers in place of the current ones, which come back when it goes.
    GameFrameClock();
    ~GameFrameClock();
    GameFrameClock(const GameFrameClock&) = delete;
    GameFrameClock& operator=(const GameFrameClock&) = delete;

    void Frame();
    // One frame of the given length instead of 1/60 s.
    void Frame(double seconds);
    double Time() const;

private:
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    Object* m_PreviousTime = nullptr;
    Object* m_PreviousCalls = nullptr;
};

// Writes the game's literal table into a metadata file under the folder, as the data builder does,
// and loads it as the runtime's string literals; false when either step fails.
bool LoadGameLiterals(const std::string& dataFolder);
