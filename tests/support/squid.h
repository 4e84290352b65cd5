#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "child_process.h"
#include "temp_home.h"
#include "tinyproxy.h"

// A real squid on 127.0.0.1 that wants a login in one scheme: Digest (alice / s3cret,
// checked by digest_file_auth) or NTLM (ntlm_fake_auth, which takes any password once
// the handshake is done). Its configuration and logs live in a folder of the test's;
// its access log keeps every request's headers, the proxy's login among them, so a
// test can see what a client offered. It stops when the object goes.
class Squid {
public:
    enum class Scheme { Digest, Ntlm };
    static constexpr const char* kLogin = "alice";
    static constexpr const char* kPassword = "s3cret";

    Squid(const std::filesystem::path& folder, Scheme scheme)
        : folder_(folder / "squid"), port_(TinyProxy::FreeLoopbackPort()) {
        std::filesystem::create_directories(folder_);
        // Started as root, squid runs as its own user, who must write here.
        chmod(folder_.c_str(), 0777);
        TempHomeTest::WriteFile(folder_ / "digest.pw",
                                std::string(kLogin) + ":" + kPassword + "\n");
        chmod((folder_ / "digest.pw").c_str(), 0644);
        const std::string dir = folder_.string();
        const std::string auth =
            scheme == Scheme::Digest
                ? "auth_param digest program /usr/lib/squid/digest_file_auth " + dir +
                      "/digest.pw\nauth_param digest realm velmaro\n"
                      "auth_param digest children 2 startup=1\n"
                : "auth_param ntlm program /usr/lib/squid/ntlm_fake_auth\n"
                  "auth_param ntlm children 2 startup=1\n";
        TempHomeTest::WriteFile(folder_ / "squid.conf",
                                "http_port 127.0.0.1:" + std::to_string(port_) + "\npid_filename " +
                                    dir + "/squid.pid\ncache_log " + dir +
                                    "/cache.log\n"
                                    "logformat velmaro %rm %ru %>Hs %un [%>h]\naccess_log stdio:" +
                                    dir + "/access.log velmaro\ncache deny all\ncoredump_dir " +
                                    dir +
                                    "\nshutdown_lifetime 0 seconds\n"
                                    // Names are never looked up beyond this machine.
                                    "dns_nameservers 127.0.0.1\nvisible_hostname velmaro-test\n" +
                                    auth +
                                    "acl authed proxy_auth REQUIRED\nhttp_access allow authed\n"
                                    "http_access deny all\n");
        process_ = std::make_unique<ChildProcess>(std::vector<std::string>{
            "/usr/sbin/squid", "-N", "-f", (folder_ / "squid.conf").string()});
        for (int attempt = 0; attempt < 500 && process_->Started() && !TinyProxy::Accepts(port_);
             ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    bool Started() const { return process_->Started() && TinyProxy::Accepts(port_); }
    int Port() const { return port_; }

    // Every request the proxy saw, a line each, with the headers it came with.
    std::string AccessLog() const { return TempHomeTest::ReadFile(folder_ / "access.log"); }

private:
    std::filesystem::path folder_;
    int port_;
    std::unique_ptr<ChildProcess> process_;
};
