/*
 * Answers analytics requests on a loopback server and later reads the custom events back out of
 * the request bodies that server recorded. The handler chooses its response by the request line
 * alone and stores nothing itself; CustomEvents and RequestCount go to the server's record on each
 * call. Parsing is plain text search over compact JSON, with no space after a colon. HasParameter
 * searches the object text that CustomEvents cut out.
 */
#include "Tools/Playthrough/PlaythroughCollector.h"

#include "Runtime/Testing/Network/LoopbackServer.h"

namespace
{
const char kConfigPath[] = "/config";
const char kEventsPath[] = "/v1/events";
// One event a batch, sent at once.
const char kConfigDocument[] = "{\"connect\":{\"session\":{\"grouping\":{\"max_num_in_queue\":1,\"max_timeout_in_sec\":1}}}}";

// The text of a JSON string field ("field":"text") in line from at; empty when absent.
std::string StringField(const std::string& line, const char* field)
{
    const std::string key = std::string("\"") + field + "\":\"";
    const size_t start = line.find(key);
    if (start == std::string::npos)
        return std::string();
    const size_t from = start + key.size();
    const size_t end = line.find('"', from);
    return end == std::string::npos ? std::string() : line.substr(from, end - from);
}

// The object after "field": with its braces; empty when absent.
std::string ObjectField(const std::string& line, const char* field)
{
    const std::string key = std::string("\"") + field + "\":{";
    const size_t start = line.find(key);
    if (start == std::string::npos)
        return std::string();
    int depth = 0;
    // Starts on the opening brace, the last character of key, so depth is 1 after the first step
    // and reaches 0 at the matching brace: {"a":{"b":1}} goes 1, 2, 1, 0.
    for (size_t at = start + key.size() - 1; at < line.size(); ++at)
    {
        depth += line[at] == '{' ? 1 : line[at] == '}' ? -1 : 0;
        if (depth == 0)
            return line.substr(start + key.size() - 1, at - start - key.size() + 2);
    }
    return std::string();
}
}

PlaythroughCollector::PlaythroughCollector()
    : m_Server(std::make_unique<LoopbackServer>([](const LoopbackServer::Request& request) {
        // Requests for other paths get an empty body, and Content-Length: 0 tells the client the
        // answer is complete.
        const std::string body = request.requestLine.find(kConfigPath) != std::string::npos ? kConfigDocument : "";
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }))
{
}

// Defined here because unique_ptr needs the full LoopbackServer type to delete it, and the header
// only declares it.
PlaythroughCollector::~PlaythroughCollector() = default;

void PlaythroughCollector::Stop()
{
    m_Server->Stop();
}

std::string PlaythroughCollector::ConfigUrl() const
{
    return m_Server->Url(kConfigPath);
}

std::string PlaythroughCollector::EventsUrl() const
{
    return m_Server->Url(kEventsPath);
}

int PlaythroughCollector::RequestCount() const
{
    return static_cast<int>(m_Server->Requests().size());
}

std::vector<PlaythroughCollector::Event> PlaythroughCollector::CustomEvents() const
{
    std::vector<Event> events;
    for (const LoopbackServer::Request& request : m_Server->Requests())
    {
        if (request.requestLine.find(kEventsPath) == std::string::npos)
            continue;
        // The first line is the batch's common header; each further line one event.
        size_t start = request.body.find('\n');
        // start is the newline before the next event. One that ends the body has nothing after it
        // and yields no event.
        while (start != std::string::npos && start + 1 < request.body.size())
        {
            const size_t end = request.body.find('\n', start + 1);
            const std::string line = request.body.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
            if (StringField(line, "type") == "analytics.custom.v1")
                events.push_back({ StringField(line, "name"), ObjectField(line, "custom_params") });
            start = end;
        }
    }
    return events;
}

bool PlaythroughCollector::HasParameter(const Event& event, const std::string& keyAndValue)
{
    const size_t equals = keyAndValue.find('=');
    const std::string key = "\"" + keyAndValue.substr(0, equals) + "\":";
    const std::string value = keyAndValue.substr(equals + 1);
    // A number stands bare in the JSON and a text in quotes, so both forms are tried.
    for (const std::string& field : { key + value, key + "\"" + value + "\"" })
    {
        const size_t at = event.parameters.find(field);
        if (at == std::string::npos)
            continue;
        // The value must end here: tally=1 is found inside "tally":10, but the 0 that follows
        // rejects it.
        const char after = at + field.size() < event.parameters.size() ? event.parameters[at + field.size()] : '}';
        if (after == ',' || after == '}')
            return true;
    }
    return false;
}
