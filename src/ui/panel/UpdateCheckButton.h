#pragma once

#include <QToolButton>

namespace nimbra::ui {

class ModelBinding;

// "Check for Updates…": starts a check the user asked for. Disabled while
// the updater says no check can start; its help says when the build has no
// working update feed.
class UpdateCheckButton final : public QToolButton {
  Q_OBJECT

 public:
  enum class Look { borderless, bordered };

  UpdateCheckButton(ModelBinding& binding, Look look, double points, QWidget* parent = nullptr);

 private:
  void refresh();

  ModelBinding& binding_;
  Look look_;
  double points_;
};

}  // namespace nimbra::ui
