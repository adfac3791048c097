#pragma once

#include <QString>

namespace nimbra::ui {

// Renders every page of the settings window in the light and dark looks and
// in Arabic (right to left) to PNGs in `folder`, printing their paths.
// Returns 0, or 1 when a file cannot be written.
int renderSettingsScreenshots(const QString& folder, const QString& resources);

}  // namespace nimbra::ui
