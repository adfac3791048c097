#pragma once

#include <QImage>
#include <QWidget>
#include <optional>

#include "model/BackdropMode.h"

namespace nimbra::ui {

class ModelBinding;

// The treatment layers the preview draws over its background windows, each
// present or not; opacities in [0, 1].
struct PreviewLayers {
  double blurRadius = 0;
  std::optional<double> fog;
  std::optional<double> tint;
  std::optional<double> grain;
  friend bool operator==(const PreviewLayers&, const PreviewLayers&) = default;
};

// The layers for the backdrop settings. The light picture is a fixed
// illustration and draws none.
PreviewLayers previewLayers(bool light, BackdropMode mode, double frostStrength, double dimOpacity);

// The miniature desktop under the panel's header and on the appearance page:
// two tilted windows behind a sharp one, with the backdrop's blur, mist, tint
// and grain drawn over the windows behind in the dark look.
class DesktopPreview final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 156;

  explicit DesktopPreview(ModelBinding& binding, QWidget* parent = nullptr);

  // What the next paint draws, from the model as it is now.
  PreviewLayers layers() const;
  bool lightStyle() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ModelBinding& binding_;
  // The sand-grain tile, read once: the artwork does not change while the
  // program runs.
  QImage grain_;
};

}  // namespace nimbra::ui
