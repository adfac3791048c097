#pragma once

#include <chrono>
#include <expected>
#include <ostream>
#include <string>
#include <string_view>

#include "app/ControlServer.h"

namespace nimbra::app {

enum class ControlRequestProblem {
  notRunning,  // nobody listens on the socket
  failed,      // the socket is there but the exchange went wrong
};

struct ControlRequestError {
  ControlRequestProblem problem;
  std::string message;
};

// Sends one request to the running program and returns its reply line
// (without newline). Waits at most `timeout` for each step.
std::expected<std::string, ControlRequestError> sendControlRequest(
    const ControlPaths& paths, std::string_view request,
    std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

inline constexpr int kExitNoInstance = 3;

// `brisval-nimbra --on` and the like: prints the reply on `out` and returns
// 0, or says why on `err` and returns 3 when no instance runs (1 when the
// running one cannot be reached properly).
int runControlCommand(const ControlPaths& paths, std::string_view request, std::ostream& out,
                      std::ostream& err);

}  // namespace nimbra::app
