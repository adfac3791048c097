#pragma once

#include <expected>
#include <string>

namespace nimbra {

enum class LoginItemStatus { notRegistered, enabled, requiresApproval, notFound };

// The login item that starts the program when the user logs in. Errors carry
// the system's own readable description.
class LoginItems {
 public:
  virtual ~LoginItems() = default;
  // notFound when the state cannot be read.
  virtual LoginItemStatus status() = 0;
  virtual std::expected<void, std::string> registerItem() = 0;
  virtual std::expected<void, std::string> unregisterItem() = 0;
};

}  // namespace nimbra
