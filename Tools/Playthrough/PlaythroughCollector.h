#pragma once

#include <memory>
#include <string>
#include <vector>

class LoopbackServer;

// The analytics service of a playthrough on a loopback port: the configuration request gets a
// document that sends every event at once, each events request 200. It keeps the custom events.
class PlaythroughCollector
{
public:
    struct Event
    {
        std::string name;
        std::string parameters;  // the event's "custom_params" object as it came
    };

    PlaythroughCollector();
    ~PlaythroughCollector();
    PlaythroughCollector(const PlaythroughCollector&) = delete;
    PlaythroughCollector& operator=(const PlaythroughCollector&) = delete;

    // Stops serving: a request being served is answered first, later ones are refused; what came
    // stays readable. Its thread allocates through the engine's memory manager, so it is stopped
    // before the engine tears that down.
    void Stop();

    std::string ConfigUrl() const;
    std::string EventsUrl() const;
    // Requests of either kind received so far.
    int RequestCount() const;
    // The custom events received so far, in the order they came.
    std::vector<Event> CustomEvents() const;

    // Whether the parameters hold "KEY=VALUE" (a number or a text).
    static bool HasParameter(const Event& event, const std::string& keyAndValue);

private:
    std::unique_ptr<LoopbackServer> m_Server;
};
