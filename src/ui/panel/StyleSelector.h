#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <vector>

#include "model/BackdropMode.h"

namespace nimbra::ui {

class ModelBinding;
struct ViewStyle;

// One segment of the style selector: the mode's name on a rounded
// highlight when it is the current mode.
class StyleSegment final : public QAbstractButton {
  Q_OBJECT

 public:
  StyleSegment(BackdropMode mode, double points, int height, QWidget* parent = nullptr);
  BackdropMode mode() const { return mode_; }
  void refresh(const ViewStyle& style, bool selected);
  bool isSelected() const { return selected_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  BackdropMode mode_;
  double points_;
  bool selected_ = false;
  QColor text_;
  QColor highlight_;
};

// The row of backdrop styles (color, frosted, hybrid) on a small liquid
// surface; one accessibility group named "Background style".
class StyleSelector final : public QWidget {
  Q_OBJECT

 public:
  // `wrote` runs after a click wrote the mode (the binding does not echo a
  // widget's own write back to it).
  StyleSelector(ModelBinding& binding, double points, int segmentHeight,
                std::function<void()> wrote, QWidget* parent = nullptr);
  void refresh(const ViewStyle& style);
  const std::vector<StyleSegment*>& segments() const { return segments_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ModelBinding& binding_;
  std::function<void()> wrote_;
  std::vector<StyleSegment*> segments_;
  bool light_ = true;
  QColor stroke_;
};

}  // namespace nimbra::ui
