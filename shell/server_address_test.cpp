#include "shell/server_address.h"

#include <gtest/gtest.h>

namespace velinto {
namespace {

TEST(ServerAddress, Placeholder) { EXPECT_TRUE(normalize_server_address("x.com").has_value()); }

}  // namespace
}  // namespace velinto
