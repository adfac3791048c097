#pragma once

#include <QString>
#include <vector>

#include "ScreenshotLook.h"

namespace nimbra::ui {

// Renders every page of the settings window in each look to PNGs in
// `folder`, printing their paths. Returns 0, or 1 when a file cannot be written.
int renderSettingsScreenshots(const std::vector<ScreenshotLook>& looks, const QString& folder,
                              const QString& resources);

}  // namespace nimbra::ui
