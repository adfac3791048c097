#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>

class QLabel;
class QProgressBar;

namespace nimbra::ui {

class ModelBinding;

// The download under way: a bar that fills as bytes arrive and Cancel
// (closing the window cancels too). Closed by the updater when the download ends.
class UpdateProgressDialog final : public QDialog {
  Q_OBJECT

 public:
  UpdateProgressDialog(ModelBinding& binding, const QString& heading, std::function<void()> cancel);

  void setProgress(std::uint64_t received, std::uint64_t total);
  // Closes without cancelling: the download is over.
  void finish();

 private:
  ModelBinding& binding_;
  QLabel* detail_;
  QProgressBar* bar_;
  std::function<void()> cancel_;
};

}  // namespace nimbra::ui
