#pragma once

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

// A TCP connection to 127.0.0.1, from another loopback address when asked, with
// blocking sends and bounded reads: what a test sends byte for byte.
class Connection {
public:
    explicit Connection(int port, const char* from = nullptr) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        if (from != nullptr) {
            sockaddr_in source{};
            source.sin_family = AF_INET;
            inet_pton(AF_INET, from, &source.sin_addr);
            bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source);
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Connection() { close(fd_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Connected() const { return connected_; }
    // Sends no more: the other end reads the end of the stream, while answers still come.
    void HalfClose() const { shutdown(fd_, SHUT_WR); }
    bool Send(std::string_view bytes) const {
        return send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }

    // What arrives until `count` answers are complete (by their Content-Length), the
    // connection closes or `limit` passes.
    std::string Receive(int count, std::chrono::milliseconds limit) const {
        std::string received;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (Answers(received) < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            pollfd ready{fd_, POLLIN, 0};
            if (left <= std::chrono::milliseconds(0) || poll(&ready, 1, int(left.count())) <= 0)
                break;
            char buffer[65536];
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            received.append(buffer, std::size_t(n));
        }
        return received;
    }

    // Whether the other end closes the connection within `limit`.
    bool ClosedWithin(std::chrono::milliseconds limit) const {
        pollfd ready{fd_, POLLIN, 0};
        char byte;
        return poll(&ready, 1, int(limit.count())) == 1 && recv(fd_, &byte, 1, 0) <= 0;
    }

    static int Answers(const std::string& text) {
        int count = 0;
        for (std::size_t at = 0; (at = text.find("HTTP/1.1 ", at)) != std::string::npos;) {
            const std::size_t headersEnd = text.find("\r\n\r\n", at);
            const std::size_t length = text.find("Content-Length: ", at);
            if (headersEnd == std::string::npos || length == std::string::npos) break;
            const std::size_t bodyEnd = headersEnd + 4 + std::stoul(text.substr(length + 16));
            if (bodyEnd > text.size()) break;
            ++count;
            at = bodyEnd;
        }
        return count;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};
