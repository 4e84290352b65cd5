// Starts startup_probe again and again, alternating the program and the floor, and
// prints the median time from process start to "ready" and the median peak resident
// memory of each, with their ratios.
//   startup_bench PROBE SERVICE_BASE CITY_LIST [ROUNDS]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "median.h"

namespace {

struct Sample {
    double milliseconds = 0;
    long peakKilobytes = 0;
    bool ok = false;
};

Sample Run(const std::vector<std::string>& arguments) {
    int output[2];
    if (pipe(output) != 0) return {};
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        std::vector<char*> argv;
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(output[1]);
    Sample sample;
    char buffer[64] = {};
    const ssize_t got = read(output[0], buffer, sizeof buffer - 1);
    sample.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    close(output[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    sample.peakKilobytes = usage.ru_maxrss;
    sample.ok = got > 0 && std::string(buffer).rfind("ready", 0) == 0 && WIFEXITED(status) &&
                WEXITSTATUS(status) == 0;
    return sample;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: startup_bench PROBE SERVICE_BASE CITY_LIST [ROUNDS]\n");
        return 2;
    }
    const std::string probe = argv[1];
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 15;
    const std::string settings = "/tmp/velmaro-startup-bench-" + std::to_string(getpid()) + ".ini";
    std::vector<double> programTimes, floorTimes;
    std::vector<long> programMemory, floorMemory;
    for (int i = 0; i < rounds; ++i) {
        const Sample program = Run({probe, "velmaro", argv[2], argv[3], settings});
        const Sample floor = Run({probe, "floor"});
        if (!program.ok || !floor.ok) {
            std::fprintf(stderr, "a start-up failed in round %d\n", i);
            return 1;
        }
        programTimes.push_back(program.milliseconds);
        floorTimes.push_back(floor.milliseconds);
        programMemory.push_back(program.peakKilobytes);
        floorMemory.push_back(floor.peakKilobytes);
    }
    const double time = Median(programTimes), floorTime = Median(floorTimes);
    const long memory = Median(programMemory), floorMem = Median(floorMemory);
    std::printf("rounds: %d\n", rounds);
    std::printf("start-up to filled window: %.1f ms; floor: %.1f ms; ratio %.2f (target <= 1.5)\n",
                time, floorTime, time / floorTime);
    std::printf("peak resident memory: %.1f MB; floor: %.1f MB; ratio %.2f (target <= 1.3)\n",
                memory / 1024.0, floorMem / 1024.0, static_cast<double>(memory) / floorMem);
    return 0;
}
