#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace nimbra {

// Reads one environment variable; none when it is not set. Injected so that
// the rules built on the environment can be tested with any set of values.
using EnvironmentReader = std::function<std::optional<std::string>(std::string_view name)>;

// The process's own environment (std::getenv).
EnvironmentReader processEnvironment();

}  // namespace nimbra
