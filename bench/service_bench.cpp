// Requests per second and latency of the forecast service answering the program's
// payload request from its cache, with 50 clients at once: the Open-Meteo gateway
// (in front of a stand-in provider on 127.0.0.1) beside the generated provider.
//   service_bench SERVICE CITY_LIST STATIONS PROVIDER_ANSWER.json [REQUESTS_PER_CLIENT]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <httplib.h>

// Runs the service twice, first as a gateway to an in-process HTTP server that replays a recorded
// answer, then with its generated provider, and times the same request against both. Service owns
// the child process and its temporary files and learns the child's address from its log. Measure
// loads that address from many threads, and Print writes the resulting figures as one row.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kClients = 50;

// A file that can't be opened gives an empty string, which the wait for the service's first log
// line treats as "not yet".
std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The service on a free port, its log in a temporary file; stopped when it goes.
class Service {
public:
    explicit Service(std::vector<std::string> arguments) {
        char name[] = "/tmp/velmaro-service-bench-XXXXXX";
        const int fd = mkstemp(name);
        log_ = name;
        // The kept forecasts in a folder of the run's, never the user's cache.
        char kept[] = "/tmp/velmaro-service-bench-kept-XXXXXX";
        kept_ = mkdtemp(kept);
        arguments.insert(arguments.end(), {"--cache-dir", kept_});
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fd, STDOUT_FILENO);
        std::vector<char*> argv;
        // The pointers lead into the strings of arguments, so that vector must not change from
        // here until the spawn.
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fd);
        // Up to 200 tries 20 ms apart, about four seconds in all; base_ stays empty if the line
        // never appears.
        for (int i = 0; i < 200 && base_.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const std::string text = ReadAll(log_);
            const std::string prefix = "listening on ";
            // Only the very start of the log counts: the 13 characters of the prefix are skipped
            // and the address runs to the next space.
            if (text.rfind(prefix, 0) == 0)
                base_ = text.substr(prefix.size(), text.find(' ', prefix.size()) - prefix.size());
        }
    }
    ~Service() {
        kill(pid_, SIGTERM);
        // Waits for the process to end before its log and folder are removed, so it can't write
        // into them meanwhile.
        waitpid(pid_, nullptr, 0);
        unlink(log_.c_str());
        std::error_code ignored;
        std::filesystem::remove_all(kept_, ignored);
    }
    const std::string& Base() const { return base_; }

private:
    pid_t pid_ = -1;
    std::string log_;
    std::string kept_;
    std::string base_;
};

// Latencies are in milliseconds; failed requests count in the rate and the percentiles too.
struct Figures {
    double requestsPerSecond = 0;
    double p50 = 0;
    double p99 = 0;
    int failures = 0;
};

Figures Measure(const std::string& base, int perClient) {
    {
        // A client of its own, closed before the timed span begins, so the provider's delay stays
        // out of the figures.
        httplib::Client warm(base);
        warm.Get("/rppr.php?s=27612");  // fills the cache
    }
    // One slot per client, sized before the threads start, so each thread writes its own without a
    // lock.
    std::vector<std::vector<double>> latencies(kClients);
    std::vector<int> failures(kClients, 0);
    std::vector<std::thread> clients;
    const auto started = Clock::now();
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            httplib::Client client(base);
            // The connection is reused, so connecting weighs on a client's first request and not
            // on each one.
            client.set_keep_alive(true);
            for (int i = 0; i < perClient; ++i) {
                const auto sent = Clock::now();
                const auto result = client.Get("/rppr.php?s=27612");
                if (!result || result->status != 200 || result->body.empty()) ++failures[c];
                latencies[c].push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
            }
        });
    }
    for (std::thread& client : clients) client.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::vector<double> all;
    Figures figures;
    for (int c = 0; c < kClients; ++c) {
        all.insert(all.end(), latencies[c].begin(), latencies[c].end());
        figures.failures += failures[c];
    }
    std::sort(all.begin(), all.end());
    figures.requestsPerSecond = double(all.size()) / seconds;
    figures.p50 = all[all.size() / 2];
    // With 50 clients of 200 requests there are 10000 samples: p50 is at index 5000 and p99 at
    // 9900.
    figures.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    return figures;
}

void Print(const char* name, const Figures& f) {
    std::printf("%-34s %9.0f req/s   p50 %6.2f ms   p99 %6.2f ms   failures %d\n", name,
                f.requestsPerSecond, f.p50, f.p99, f.failures);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: service_bench SERVICE CITY_LIST STATIONS ANSWER.json [REQUESTS]\n");
        return 2;
    }
    const std::string service = argv[1], cityList = argv[2], stations = argv[3];
    const int perClient = argc > 5 ? std::atoi(argv[5]) : 200;

    // The recorded answer moved to today, so the cached forecast counts as current.
    std::string answer = ReadAll(argv[4]);
    // The shift comes before the rounding to days: at 22:30 UTC the station already has the next
    // date.
    const auto today = std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(
        std::chrono::system_clock::now() + std::chrono::hours(3))};  // the station is at UTC+3
    // Dates become marks first, and marks become dates in a second pass. Replaced directly, a 17th
    // moved to the 18th would be moved again on the next turn, and a date replaced by itself would
    // be found forever.
    for (int d = 0; d < 7; ++d) {
        char from[16], to[16];
        std::snprintf(from, sizeof from, "2026-12-%02d", 17 + d);
        std::snprintf(to, sizeof to, "@%d@", d);
        for (std::size_t at; (at = answer.find(from)) != std::string::npos;)
            answer.replace(at, 10, to);
    }
    for (int d = 0; d < 7; ++d) {
        char from[8], to[16];
        std::snprintf(from, sizeof from, "@%d@", d);
        // Counting in sys_days carries over month ends: 30 January plus 3 days is 2 February.
        const std::chrono::year_month_day day{std::chrono::sys_days{today} + std::chrono::days{d}};
        std::snprintf(to, sizeof to, "%04d-%02u-%02u", int(day.year()), unsigned(day.month()),
                      unsigned(day.day()));
        for (std::size_t at; (at = answer.find(from)) != std::string::npos;)
            answer.replace(at, std::strlen(from), to);
    }

    httplib::Server provider;
    provider.Get("/v1/forecast", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(answer, "application/json");
    });
    // Bound before the gateway starts, since its --upstream argument needs the port.
    const int providerPort = provider.bind_to_any_port("127.0.0.1");
    std::thread providerThread([&] { provider.listen_after_bind(); });

    std::printf("%d clients, %d requests each, cached payload of station 27612\n", kClients,
                perClient);
    {
        // The block ends this service before the generated one starts, so the two never compete
        // for the machine.
        Service gateway({service, "--port", "0", "--city-list", cityList, "--stations", stations,
                         "--provider", "open-meteo", "--upstream",
                         "http://127.0.0.1:" + std::to_string(providerPort)});
        Print("open-meteo (cached)", Measure(gateway.Base(), perClient));
    }
    {
        Service generated({service, "--port", "0", "--provider", "generated", "--city-list",
                           cityList, "--stations", stations});
        Print("generated", Measure(generated.Base(), perClient));
    }
    // Makes listen_after_bind return; without it the join would wait forever.
    provider.stop();
    providerThread.join();
    return 0;
}
