#pragma once

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

// A TCP connection to 127.0.0.1, from another loopback address and with a receive
// buffer of a given size when asked (so that answers not read yet wait at the other
// end), with blocking sends and bounded reads: what a test or a fuzz target sends byte
// for byte.
// Every call is resumed after EINTR (libFuzzer's time-out watch sends SIGALRM about
// once a second): a connect, a send or a wait cut short is not the service's doing.
class Connection {
public:
    explicit Connection(int port, const char* from = nullptr, int receiveBuffer = 0) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ < 0) return;
        if (receiveBuffer > 0)
            setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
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
        if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            connected_ = true;
        } else if (errno == EINTR) {
            // The connection goes on being made; it is done once the socket is writable.
            pollfd ready{fd_, POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof error;
            connected_ = Wait(ready, std::chrono::milliseconds(-1)) &&
                         getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
    }
    ~Connection() {
        if (fd_ >= 0) close(fd_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Connected() const { return connected_; }
    // Sends no more: the other end reads the end of the stream, while answers still come.
    void HalfClose() const { shutdown(fd_, SHUT_WR); }

    // All of `bytes`; false when the other end closed or reset first.
    bool Send(std::string_view bytes) const {
        while (!bytes.empty()) {
            const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // Appends what arrives within `limit`; false once the other end has closed, the
    // connection was reset (then `reset` is set) or the time ran out with nothing new.
    bool ReceiveSome(std::string& into, std::chrono::milliseconds limit) {
        pollfd ready{fd_, POLLIN, 0};
        if (!Wait(ready, limit)) return false;
        char buffer[65536];
        const ssize_t n = Recv(buffer, sizeof buffer);
        reset_ = reset_ || (n < 0 && errno == ECONNRESET);
        if (n <= 0) return false;
        into.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    bool WasReset() const { return reset_; }

    // Drops the connection with a reset, as a client that goes without closing does.
    void Reset() {
        const linger abort{1, 0};
        setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        close(fd_);
        fd_ = -1;
    }

    // What arrives until `count` answers are complete (by their Content-Length), the
    // connection closes or `limit` passes.
    std::string Receive(int count, std::chrono::milliseconds limit) {
        std::string received;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (Answers(received) < count && ReceiveSome(received, Left(end))) {
        }
        return received;
    }

    // Whether the other end closes the connection within `limit`.
    bool ClosedWithin(std::chrono::milliseconds limit) const {
        pollfd ready{fd_, POLLIN, 0};
        if (!Wait(ready, limit)) return false;
        char byte;
        return Recv(&byte, 1) <= 0;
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
    static std::chrono::milliseconds Left(std::chrono::steady_clock::time_point end) {
        return std::max(std::chrono::milliseconds(0),
                        std::chrono::duration_cast<std::chrono::milliseconds>(
                            end - std::chrono::steady_clock::now()));
    }

    ssize_t Recv(char* buffer, std::size_t size) const {
        ssize_t n = 0;
        do n = recv(fd_, buffer, size, 0);
        while (n < 0 && errno == EINTR);
        return n;
    }

    // poll() resumed after EINTR with the time that is left; negative waits for ever.
    static bool Wait(pollfd& ready, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (true) {
            int left = -1;
            if (limit.count() >= 0) {
                left = static_cast<int>(Left(end).count());
                if (left == 0) return false;
            }
            const int result = poll(&ready, 1, left);
            if (result > 0) return true;
            if (result == 0 || errno != EINTR) return false;
        }
    }

    int fd_ = -1;
    bool connected_ = false;
    bool reset_ = false;
};
