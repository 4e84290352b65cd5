#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "own_service/detached_process.h"

extern char** environ;

namespace velmaro {

struct DetachedProcess::Handle {
    pid_t pid = -1;
    std::optional<int> exitCode;
};

DetachedProcess::DetachedProcess(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}

// A child that still runs is reparented when this process ends; one that has ended
// was reaped by ExitCode() or is reaped by whoever inherits it.
DetachedProcess::~DetachedProcess() = default;

std::unique_ptr<DetachedProcess> DetachedProcess::Start(const std::filesystem::path& executable,
                                                        const std::vector<std::string>& arguments,
                                                        const std::filesystem::path& logFile) {
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&files);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, logFile.c_str(),
                                     O_WRONLY | O_APPEND | O_CREAT, 0600);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    // Nothing else the program holds open (its single-instance socket, say).
    posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
    // Its own session, so that a terminal's hang-up or Ctrl+C meant for the program
    // does not reach it, with the signal handling of a freshly started program.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> words{executable.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int failed =
        posix_spawn(&pid, executable.c_str(), &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0)
        throw ProcessStartError("cannot start " + executable.string() + ": " +
                                std::strerror(failed));
    auto handle = std::make_unique<Handle>();
    handle->pid = pid;
    return std::unique_ptr<DetachedProcess>(new DetachedProcess(std::move(handle)));
}

std::optional<int> DetachedProcess::ExitCode() {
    Handle& h = *handle_;
    if (h.exitCode) return h.exitCode;
    int status = 0;
    pid_t ended = 0;
    do {
        ended = waitpid(h.pid, &status, WNOHANG);
    } while (ended < 0 && errno == EINTR);
    if (ended != h.pid) return std::nullopt;
    h.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return h.exitCode;
}

}  // namespace velmaro
