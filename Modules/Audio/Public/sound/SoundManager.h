#pragma once

// Owns every kit sound that clips play.
class SoundManager
{
public:
    SoundManager();
    ~SoundManager();

    void Update();
};
