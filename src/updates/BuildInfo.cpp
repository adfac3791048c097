/*
 * Chooses the About-page version, falling back when the build gives none.
 */
#include "updates/BuildInfo.h"

namespace nimbra {

std::string aboutVersion(const BuildInfo& info) {
  if (info.shortVersion && !info.shortVersion->empty()) return *info.shortVersion;
  return "0.5.10";
}

}  // namespace nimbra
