#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "Runtime/Jobs/JobTestHelpers.h"
#include "Tools/Playthrough/PlaythroughCollector.h"

namespace
{
// A socket connected to the collector's url; -1 when the connection is refused.
int Connect(const std::string& url)
{
    const size_t portStart = url.find(':', 7) + 1;
    const size_t pathStart = url.find('/', portStart);
    const int port = std::atoi(url.substr(portStart, pathStart - portStart).c_str());
    const int socketFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
        return socketFd;
    close(socketFd);
    return -1;
}

// Posts body to the collector's url as a client would and reads the whole answer.
std::string Post(const std::string& url, const std::string& body)
{
    const size_t pathStart = url.find('/', url.find(':', 7));
    const int socketFd = Connect(url);
    std::string answer;
    if (socketFd >= 0)
    {
        const std::string request = "POST " + url.substr(pathStart) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\nConnection: close\r\n\r\n" + body;
        if (send(socketFd, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size()))
        {
            char buffer[1024];
            for (ssize_t count; (count = recv(socketFd, buffer, sizeof(buffer), 0)) > 0;)
                answer.append(buffer, static_cast<size_t>(count));
        }
    }
    if (socketFd >= 0)
        close(socketFd);
    return answer;
}

const char kStory16Batch[] = "{\"common\":{}}\n{\"type\":\"analytics.custom.v1\",\"msg\":{\"name\":\"story_16\",\"custom_params\":{}}}\n";
}

// The configuration asks for every event at once; of an events batch (a header line, then one
// event a line) only the custom events are kept, with their parameters.
TEST(PlaythroughCollector, KeepsTheCustomEventsOfEachBatchInOrder)
{
    PlaythroughCollector collector;
    EXPECT_NE(Post(collector.ConfigUrl(), "{\"common\":{}}\n").find("\"max_num_in_queue\":1"), std::string::npos);
    Post(collector.EventsUrl(),
        "{\"common\":{\"appid\":\"x\"}}\n"
        "{\"type\":\"analytics.appStart.v1\",\"msg\":{}}\n"
        "{\"type\":\"analytics.custom.v1\",\"msg\":{\"name\":\"story_16\",\"custom_params\":{\"area\":0,\"tally\":10,\"who\":\"characterA\"}}}\n");
    Post(collector.EventsUrl(), "{\"common\":{}}\n{\"type\":\"analytics.custom.v1\",\"msg\":{\"name\":\"story_17\",\"custom_params\":{}}}\n");
    const std::vector<PlaythroughCollector::Event> events = collector.CustomEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "story_16");
    EXPECT_EQ(events[0].parameters, "{\"area\":0,\"tally\":10,\"who\":\"characterA\"}");
    EXPECT_EQ(events[1].name, "story_17");
    EXPECT_EQ(collector.RequestCount(), 3);

    const struct
    {
        const char* parameter;
        bool held;
    } cases[] = {
        { "area=0", true }, { "tally=10", true }, { "who=characterA", true },
        { "tally=1", false }, { "area=00", false }, { "who=character", false }, { "missing=0", false },
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(PlaythroughCollector::HasParameter(events[0], testCase.parameter), testCase.held) << testCase.parameter;
}

// Stopping lets the connection being served end within the server's bounded waits, even a
// client that connected and sends nothing, on a machine with no idle core; later requests are
// refused, and what came before stays readable.
TEST(PlaythroughCollector, StopEndsServingAndKeepsWhatCame)
{
    JobTestHelpers::BusyThreads busy;
    PlaythroughCollector collector;
    Post(collector.EventsUrl(), kStory16Batch);
    const int stalled = Connect(collector.EventsUrl());
    ASSERT_GE(stalled, 0);
    const auto start = std::chrono::steady_clock::now();
    collector.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    close(stalled);

    EXPECT_EQ(Connect(collector.EventsUrl()), -1);
    EXPECT_EQ(Post(collector.EventsUrl(), kStory16Batch), "");
    const std::vector<PlaythroughCollector::Event> events = collector.CustomEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "story_16");
    EXPECT_EQ(collector.RequestCount(), 1);
}
