// A Wayland connection that cannot be made is an error value, never an exit.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "backends/wayland/WaylandConnection.h"

namespace nimbra::wayland {
namespace {

TEST(WaylandConnection, AMissingDisplayIsAReadableError) {
  const auto dir = std::filesystem::temp_directory_path() / "nimbra-wayland-connection-test";
  std::filesystem::create_directories(dir);
  ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  const auto opened = WaylandConnection::open("no-such-display");
  ASSERT_FALSE(opened);
  EXPECT_NE(opened.error().find("no-such-display"), std::string::npos) << opened.error();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace nimbra::wayland
