#pragma once

#include <chrono>
#include <thread>

// Polls a condition that another thread will make true, yielding between polls. Gives up after
// a bound far beyond any normal wait so that a broken case fails instead of hanging; answers
// whether the condition became true.
template<class Condition>
bool WaitUntil(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// WaitUntil for work that takes many steps: gives up only when progress() has not changed for the
// same bound, so a slow machine is not taken for a hang.
template<class Condition, class Progress>
bool WaitUntilWhileProgressing(Condition condition, Progress progress)
{
    auto seen = progress();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition())
    {
        const auto now = std::chrono::steady_clock::now();
        if (progress() != seen)
        {
            seen = progress();
            deadline = now + std::chrono::seconds(10);
        }
        else if (now > deadline)
        {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}
