// Times one refresh cycle against the local forecast service and counts the TCP
// connections it opens, beside a plain libcurl fetch of the same addresses in one
// process (the floor).
//   refresh_bench SERVICE_BASE CITY_LIST [REPEATS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "http/forecast_client.h"
#include "median.h"
#include "refresh/refresh_cycle.h"

namespace {

// Times two workloads one after the other, each repeated equally often: the program's refresh
// cycle, then the same three requests over a bare curl handle. The view handed to the cycle drops
// the forecast and counts only messages, and that count decides the exit code. The curl loop's
// connections are counted in a global that its socket callback increments, while the cycle's
// figure comes from the cycle's own client.
class NullView : public velmaro::ForecastView {
public:
    void SetDayCondition(int, std::int32_t) override {}
    void SetDayText(int, const std::u16string&) override {}
    void SetStationName(const std::u16string&) override {}
    void ShowMessage(const std::u16string&) override { ++messages; }
    int messages = 0;
};

// libcurl takes any result other than the number of bytes delivered as a write error and aborts
// the transfer, so the full product is returned.
std::size_t Discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

int connections = 0;

// libcurl calls this when it needs a new socket, so a request sent over a kept-alive connection
// adds nothing to the count.
curl_socket_t CountingSocket(void*, curlsocktype, curl_sockaddr* address) {
    ++connections;
    return socket(address->family, address->socktype, address->protocol);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: refresh_bench SERVICE_BASE CITY_LIST [REPEATS]\n");
        return 2;
    }
    const std::string base = argv[1];
    const int repeats = argc > 3 ? std::atoi(argv[3]) : 50;
    using Clock = std::chrono::steady_clock;

    NullView view;
    const auto settingsFile = std::filesystem::temp_directory_path() / "velmaro-bench-none.ini";
    const velmaro::RefreshFiles files{settingsFile, argv[2]};
    velmaro::RefreshCycle refresh(base, files, [](int) { return std::u16string(u"Пн"); });
    std::vector<double> cycle;
    for (int i = 0; i < repeats; ++i) {
        const auto start = Clock::now();
        refresh.Run(view);
        cycle.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }

    // The floor: the same three addresses with one plain libcurl handle.
    const std::vector<std::string> addresses = {
        base + "/rppr.php?s=27612", base + "/rppr.php?itu&s=27612", base + "/rpprof.php?s=27612"};
    // One handle serves all rounds because libcurl keeps its open connections with the handle; a
    // fresh handle per request would add connection set-up to the floor.
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, CountingSocket);
    std::vector<double> floor;
    for (int i = 0; i < repeats; ++i) {
        const auto start = Clock::now();
        for (const std::string& address : addresses) {
            curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
            curl_easy_perform(curl);
        }
        floor.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    const int floorConnections = connections;
    curl_easy_cleanup(curl);

    std::printf("refresh cycles: %d, messages shown: %d\n", repeats, view.messages);
    std::printf("refresh cycle median: %.3f ms (%ld connections over %d cycles)\n", Median(cycle),
                refresh.Client().ConnectionsOpened(), repeats);
    std::printf("plain curl, same 3 requests, median: %.3f ms (%d connections over %d rounds)\n",
                Median(floor), floorConnections, repeats);
    // A shown message makes the run fail, even though its timings have been printed.
    return view.messages == 0 ? 0 : 1;
}
