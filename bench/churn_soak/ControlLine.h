#pragma once

// One request on the program's control socket, as `brisval-nimbra --status`
// sends it, with how long the reply took.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace nimbra::soak {

struct ControlReply {
  std::string line;
  std::chrono::duration<double, std::milli> took{};
};

// None when nobody answers within `timeout`.
std::optional<ControlReply> askProgram(const std::filesystem::path& socket,
                                       const std::string& request,
                                       std::chrono::milliseconds timeout);

}  // namespace nimbra::soak
