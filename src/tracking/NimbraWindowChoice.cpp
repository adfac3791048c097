/*
 * Builds the label shown for a pinnable window and the hash that lets NimbraWindowChoice key
 * unordered containers, in step with its defaulted equality.
 */
#include "tracking/NimbraWindowChoice.h"

namespace nimbra {

std::string NimbraWindowChoice::displayName() const {
  if (windowTitle.empty()) return appName;
  return appName + " \u2014 " + windowTitle;
}

}  // namespace nimbra

namespace {

void combine(std::size_t& seed, std::size_t value) {
  // Mixes each value into the seed with the golden-ratio constant and two shifts, so the same
  // fields in another order hash differently.
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

std::size_t hashDouble(double d) {
  // -0.0 == 0.0, so both must give the same hash.
  return std::hash<double>{}(d == 0.0 ? 0.0 : d);
}

}  // namespace

std::size_t std::hash<nimbra::NimbraWindowChoice>::operator()(
    const nimbra::NimbraWindowChoice& choice) const noexcept {
  // The window number seeds the hash; each later field is mixed in after it.
  std::size_t seed = std::hash<nimbra::WindowNumber>{}(choice.id);
  combine(seed, std::hash<nimbra::ProcessID>{}(choice.pid));
  combine(seed, std::hash<std::string>{}(choice.appName));
  combine(seed, std::hash<std::string>{}(choice.windowTitle));
  combine(seed, hashDouble(choice.width));
  combine(seed, hashDouble(choice.height));
  return seed;
}
