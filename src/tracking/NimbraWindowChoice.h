#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/PanelHost.h"
#include "platform/Workspace.h"

namespace nimbra {

// A window the user may pin as the focus window. The window number is its
// identity in lists; the size is remembered so that the window can be found
// again among its application's windows after the number stops meaning
// anything to the accessibility service.
struct NimbraWindowChoice {
  WindowNumber id = 0;
  ProcessID pid = 0;
  std::string appName;
  std::string windowTitle;  // trimmed; empty when the window has none
  double width = 0;
  double height = 0;

  // "App — Title", or the application name alone for an untitled window.
  std::string displayName() const;

  friend bool operator==(const NimbraWindowChoice&, const NimbraWindowChoice&) = default;
};

}  // namespace nimbra

// Combines all six fields in order. Positive and negative zero compare equal,
// so they hash alike.
template <>
struct std::hash<nimbra::NimbraWindowChoice> {
  std::size_t operator()(const nimbra::NimbraWindowChoice& choice) const noexcept;
};
