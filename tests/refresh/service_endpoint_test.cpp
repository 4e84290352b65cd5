/*
 * Checks that an address on the local service takes over the base it is given and keeps its path,
 * while an address on another host is returned unchanged.
 */
#include "refresh/service_endpoint.h"

#include <string>

#include <gtest/gtest.h>

namespace velmaro {
namespace {

TEST(OwnServiceBaseTest, AnAddressOnTheOwnServiceFollowsItsPort) {
    EXPECT_EQ(
        OnOwnServiceBase(u"http://127.0.0.1:8765/forecasts5000/27612", "http://127.0.0.1:40001"),
        u"http://127.0.0.1:40001/forecasts5000/27612");
    // With the port already right, the address comes back the same.
    EXPECT_EQ(OnOwnServiceBase(u"http://127.0.0.1:8765/forecasts", "http://127.0.0.1:8765"),
              u"http://127.0.0.1:8765/forecasts");
    // Not the own service's address: as it is.
    EXPECT_EQ(OnOwnServiceBase(u"http://forecast.example.org:8765/forecasts", "http://127.0.0.1:1"),
              u"http://forecast.example.org:8765/forecasts");
}

}  // namespace
}  // namespace velmaro
