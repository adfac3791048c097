#pragma once

#include <QWidget>

namespace nimbra::ui {

class ModelBinding;

// The brand mark in a square of `size` points, keeping the artwork's shape.
class NimbraMark final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDefaultSize = 35;

  explicit NimbraMark(ModelBinding& binding, int size = kDefaultSize, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ModelBinding& binding_;
};

}  // namespace nimbra::ui
