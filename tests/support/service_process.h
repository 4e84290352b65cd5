#pragma once

#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_home.h"

namespace velmaro {

// Starts the forecast service with the given options and reads the address it
// listens on from its first line.
class ServiceProcessTest : public TempHomeTest {
protected:
    void Start(std::vector<std::string> options) {
        options.insert(options.begin(), VELMARO_FORECAST_SERVICE_BINARY);
        service_ = std::make_unique<ChildProcess>(std::move(options));
        ASSERT_TRUE(service_->Started());
        const std::string first = service_->NextLine();
        const std::string prefix = "listening on ";
        ASSERT_EQ(first.rfind(prefix, 0), 0u) << first;
        firstLine_ = first;
        base_ = first.substr(prefix.size(), first.find(' ', prefix.size()) - prefix.size());
        port_ = std::stoi(base_.substr(base_.rfind(':') + 1));
    }

    std::string NextLogLine() { return service_->NextLine(); }

    std::unique_ptr<ChildProcess> service_;
    std::string base_;
    std::string firstLine_;
    int port_ = 0;
};

}  // namespace velmaro
