/*
 * Picks a port, writes a configuration that names it, launches the proxy as a ChildProcess and
 * polls the port until a connection succeeds. The wait is bounded, so a test asks Started() before
 * it relies on Port() or Url(). Squid borrows the static port helpers for its own start.
 */
#pragma once

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "child_process.h"
#include "temp_home.h"

// A real tinyproxy on 127.0.0.1 that wants Basic authentication (alice / s3cret),
// its configuration in a folder of the test's. Requests that went through it carry
// its Via header. It stops when the object goes.
class TinyProxy {
public:
    static constexpr const char* kLogin = "alice";
    static constexpr const char* kPassword = "s3cret";

    explicit TinyProxy(const std::filesystem::path& folder) : port_(FreeLoopbackPort()) {
        const auto config = folder / "tinyproxy.conf";
        TempHomeTest::WriteFile(config, "Port " + std::to_string(port_) +
                                            "\nListen 127.0.0.1\nTimeout 30\nMaxClients 10\n"
                                            "BasicAuth " +
                                            kLogin + " " + kPassword + "\nLogLevel Error\n");
        // -d keeps tinyproxy in the foreground: a daemon would leave the forked pid, which
        // ChildProcess signals and waits for.
        process_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"tinyproxy", "-d", "-c", config.string()});
        // At most 200 pauses of 10 ms, about 2 s. ChildProcess::Started() only shows that the fork
        // worked, so the port itself has to tell readiness.
        for (int attempt = 0; attempt < 200 && process_->Started() && !Accepts(port_); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    bool Started() const { return process_->Started() && Accepts(port_); }
    int Port() const { return port_; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Binding to port 0 lets the kernel choose; getsockname reads the choice back, and closing the
    // socket leaves the port for the proxy to bind.
    static int FreeLoopbackPort() {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(0);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        close(fd);
        return ntohs(address.sin_port);
    }

    // Connects and closes without sending a byte, so no login is needed.
    static bool Accepts(int port) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(port);
        const bool connected =
            connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        return connected;
    }

private:
    static sockaddr_in Loopback(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    int port_;
    std::unique_ptr<ChildProcess> process_;
};
