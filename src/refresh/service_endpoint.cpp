/*
 * Supplies the refresh with its service address through one interface, whose implementation
 * MakeServiceEndpoint picks from the configured value. A fixed address is returned unchanged,
 * while the user's own service is created at the first Base() and asked to be running at each
 * call, so its port may differ between calls. OnOwnServiceBase carries an address made earlier
 * over to the current port.
 */
#include "refresh/service_endpoint.h"

#include "build_config.h"
#include "http/url_host.h"
#include "own_service/own_service.h"
#include "own_service/own_service_folder.h"
#include "platform/file_io.h"
#include "platform/program_directory.h"
#include "text/utf8.h"

namespace velmaro {
namespace {

class FixedEndpoint : public ServiceEndpoint {
public:
    // loopback_ is computed from base_, as `base` has been moved from by then; base_ must stay
    // declared before it.
    explicit FixedEndpoint(std::string base)
        : base_(std::move(base)), loopback_(IsLoopbackAddress(base_)) {}

    std::optional<std::string> Base() override { return base_; }
    std::string FirstBase() const override { return base_; }
    bool Loopback() const override { return loopback_; }
    bool OwnedByThisUser() const override { return false; }

private:
    std::string base_;
    bool loopback_;
};

class OwnServiceEndpoint : public ServiceEndpoint {
public:
    explicit OwnServiceEndpoint(RefreshFiles files) : files_(std::move(files)) {}

    std::optional<std::string> Base() override {
        // If Places() throws, service_ stays null and the next Base() tries again.
        if (!service_) service_ = std::make_unique<OwnService>(Places());
        return service_->EnsureRunning();
    }
    std::string FirstBase() const override { return LoopbackBase(kPreferredServicePort); }
    bool Loopback() const override { return true; }
    bool OwnedByThisUser() const override { return true; }

private:
    // The service is started with the settings file the program reads, whose proxy it
    // goes out through.
    OwnServicePlaces Places() const {
        OwnServicePlaces places;
        try {
            places.folder = OwnServiceFolder();
            places.logFile = OwnServiceLogFile();
        } catch (const OwnServiceFolderError& error) {
            // Translated so that callers of Base() handle one exception type for a failed start.
            throw OwnServiceStartError(OwnServiceStartError::Reason::NoFolder, {}, error.what());
        }
        places.executable = ProgramDirectory() / std::string(build::kServiceExecutable);
        places.arguments = {"--settings", PathText(files_.settings)};
        if (!files_.settingsDefaults.empty())
            places.arguments.insert(places.arguments.end(),
                                    {"--settings-defaults", PathText(files_.settingsDefaults)});
        return places;
    }

    RefreshFiles files_;
    std::unique_ptr<OwnService> service_;
};

}  // namespace

std::unique_ptr<ServiceEndpoint> MakeServiceEndpoint(const std::string& configured,
                                                     const RefreshFiles& files) {
    if (configured == kOwnService) return std::make_unique<OwnServiceEndpoint>(files);
    return std::make_unique<FixedEndpoint>(configured);
}

std::u16string OnOwnServiceBase(const std::u16string& address, const std::string& base) {
    static constexpr std::u16string_view kOwnPrefix = u"http://127.0.0.1:";
    if (!address.starts_with(kOwnPrefix)) return address;
    // Only the port's digits are skipped: an address with port 4000 and path /forecasts, given a
    // base ending in :4001, keeps /forecasts and takes the rest from the base.
    std::size_t end = kOwnPrefix.size();
    while (end < address.size() && address[end] >= u'0' && address[end] <= u'9') ++end;
    return FromUtf8(base) + address.substr(end);
}

}  // namespace velmaro
