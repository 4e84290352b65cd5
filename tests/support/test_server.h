#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

// An in-process HTTP server on 127.0.0.1 and a free port. It records each request
// and the client port it came from, so tests can count connections.
class TestServer {
public:
    struct Seen {
        std::string target;
        httplib::Headers headers;
        int remotePort = 0;
    };

    TestServer() {
        server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
            const std::lock_guard lock(mutex_);
            seen_.push_back({request.target, request.headers, request.remote_port});
            return httplib::Server::HandlerResponse::Unhandled;
        });
    }

    ~TestServer() { Stop(); }

    void Start() {
        port_ = server.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server.listen_after_bind(); });
        // stop() only reaches a server that is already running.
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void Stop() {
        server.stop();
        if (thread_.joinable()) thread_.join();
    }

    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int Port() const { return port_; }

    std::vector<Seen> Requests() const {
        const std::lock_guard lock(mutex_);
        return seen_;
    }

    std::vector<std::string> Targets() const {
        std::vector<std::string> targets;
        for (const Seen& seen : Requests()) targets.push_back(seen.target);
        return targets;
    }

    httplib::Server server;

private:
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
};
