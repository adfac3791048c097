#pragma once

#include <QWidget>
#include <string_view>

#include "model/NimbraBackdropStatus.h"

class QLabel;

namespace nimbra::ui {

class ModelBinding;
struct ViewStyle;

// The symbol beside the status: a check while the backdrop stands where it
// should, an info sign for every other status.
std::string_view statusSymbol(NimbraBackdropStatus status);

// The backdrop's status in the user's language, with what the desktop cannot
// draw of the glass when that is reduced; at most two lines.
class StatusLine final : public QWidget {
  Q_OBJECT

 public:
  explicit StatusLine(ModelBinding& binding, QWidget* parent = nullptr);
  void refresh(const ViewStyle& style);

 private:
  ModelBinding& binding_;
  QLabel* icon_;
  QLabel* text_;
};

}  // namespace nimbra::ui
