// Start-up of the real program against the honest floor, alternating: the program
// (a copy in a fresh folder, talking to the user's own forecast service that the home
// of the environment records) is timed from exec until the service has logged the
// first refresh's last request; the floor (bench/startup_floor.cpp) until it prints
// "ready". Both are then ended and
// their peak resident memory read. Prints the medians and the ratios.
//   startup_bench PROGRAM FLOOR SERVICE_LOG CITY_LIST [ROUNDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "median.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
    double milliseconds = 0;
    long peakKilobytes = 0;
    bool ok = false;
};

std::size_t CountInFile(const std::string& path, const std::string& needle) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    const std::string all = text.str();
    std::size_t count = 0;
    for (std::size_t at = all.find(needle); at != std::string::npos; at = all.find(needle, at + 1))
        ++count;
    return count;
}

// Runs the program until ready() holds (polled), then ends it.
template <typename Ready>
Sample Run(const std::string& binary, int stdoutFd, Ready ready) {
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (stdoutFd >= 0) dup2(stdoutFd, STDOUT_FILENO);
        // The home is the bench's own (run-startup.sh gives a scratch one), where the
        // service it started recorded its port.
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    Sample sample;
    while (Clock::now() - start < std::chrono::seconds(20)) {
        if (ready()) {
            sample.ok = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    sample.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    sample.peakKilobytes = usage.ru_maxrss;
    return sample;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: startup_bench PROGRAM FLOOR SERVICE_LOG CITY_LIST [ROUNDS]\n");
        return 2;
    }
    const std::string program = argv[1], floor = argv[2], serviceLog = argv[3], cityList = argv[4];
    const int rounds = argc > 5 ? std::atoi(argv[5]) : 21;
    char pattern[] = "/tmp/velmaro-startup-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    std::filesystem::copy_file(program, folder + "/velmaro");
    std::filesystem::copy_file(cityList, folder + "/mclist.dat");

    std::vector<double> programTimes, floorTimes;
    std::vector<long> programMemory, floorMemory;
    for (int i = 0; i < rounds; ++i) {
        const std::size_t before = CountInFile(serviceLog, "GET /rpprof.php?s=27612");
        const Sample started = Run(folder + "/velmaro", -1, [&] {
            return CountInFile(serviceLog, "GET /rpprof.php?s=27612") > before;
        });
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return 1;
        const Sample floorStarted = Run(floor, pipeFds[1], [&] {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(pipeFds[0], &set);
            timeval none{};
            return select(pipeFds[0] + 1, &set, nullptr, nullptr, &none) > 0;
        });
        close(pipeFds[0]);
        close(pipeFds[1]);
        if (!started.ok || !floorStarted.ok) {
            std::fprintf(stderr, "a start-up failed in round %d (program %d, floor %d)\n", i,
                         started.ok, floorStarted.ok);
            return 1;
        }
        programTimes.push_back(started.milliseconds);
        floorTimes.push_back(floorStarted.milliseconds);
        programMemory.push_back(started.peakKilobytes);
        floorMemory.push_back(floorStarted.peakKilobytes);
    }
    std::filesystem::remove_all(folder);
    const double time = Median(programTimes), floorTime = Median(floorTimes);
    const long memory = Median(programMemory), floorMem = Median(floorMemory);
    std::printf("rounds: %d, alternating\n", rounds);
    std::printf(
        "start-up, exec to the first refresh's last request: %.1f ms; floor to its event loop: "
        "%.1f ms; "
        "ratio %.2f (goal <= 1.2)\n",
        time, floorTime, time / floorTime);
    std::printf("peak resident memory: %.1f MiB; floor: %.1f MiB; ratio %.2f (goal <= 1.3)\n",
                memory / 1024.0, floorMem / 1024.0, static_cast<double>(memory) / floorMem);
    return 0;
}
