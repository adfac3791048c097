/*
 * Shows a running download: a bar, a line with the received size, and a Cancel button. Every way
 * of rejecting the window ends in the same rejected handler, which calls the cancel callback at
 * most once. setProgress switches the bar from busy to a fixed range once a total is known.
 * finish() drops the callback before closing, so an ended download is not reported as cancelled.
 */
#include "ui/update/UpdateProgressDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "ui/ModelBinding.h"
#include "ui/ViewStyle.h"
#include "ui/theme/Fonts.h"
#include "ui/update/UpdateWindow.h"

namespace nimbra::ui {

namespace {

// A fixed range of 1000 steps turns the fraction into an int. For example, 512 of 2048 bytes gives
// 250.
constexpr int kBarSteps = 1000;

}  // namespace

UpdateProgressDialog::UpdateProgressDialog(ModelBinding& binding, const QString& heading,
                                           std::function<void()> cancel)
    : binding_(binding),
      detail_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      cancel_(std::move(cancel)) {
  auto* layout = frameUpdateDialog(*this, binding_, heading, 400);
  bar_->setObjectName(QStringLiteral("updateProgress"));
  bar_->setRange(0, 0);  // busy until the first bytes arrive
  layout->addWidget(bar_);
  detail_->setObjectName(QStringLiteral("updateProgressDetail"));
  detail_->setTextFormat(Qt::PlainText);
  detail_->setFont(uiFont(11));
  layout->addWidget(detail_);

  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* stop = new QPushButton(text(binding_, "Cancel"), this);
  stop->setObjectName(QStringLiteral("updateCancel"));
  // Cancel goes through reject() like Escape does, so one handler covers every way of stopping.
  connect(stop, &QPushButton::clicked, this, &QDialog::reject);
  row->addWidget(stop);
  layout->addLayout(row);
  // Escape, the close button and Cancel all stop the download.
  connect(this, &QDialog::rejected, this, [this] {
    // exchange empties cancel_, so a second rejection, or one after finish(), calls nothing.
    if (auto cancel = std::exchange(cancel_, {})) cancel();
  });
}

void UpdateProgressDialog::setProgress(std::uint64_t received, std::uint64_t total) {
  // A zero total means the size is unknown. The bar stays busy and the division below is never
  // reached.
  if (total == 0) return;
  bar_->setRange(0, kBarSteps);
  bar_->setValue(
      static_cast<int>(static_cast<double>(received) / static_cast<double>(total) * kBarSteps));
  const QLocale locale(QString::fromStdString(binding_.language().effectiveCode()));
  detail_->setText(
      formatted(binding_, "%@ downloaded",
                locale.formattedDataSize(static_cast<qint64>(received)).toStdString()));
}

void UpdateProgressDialog::finish() {
  // The callback must be cleared before close(). The close reaches reject() and the rejected
  // handler, and would otherwise cancel.
  cancel_ = nullptr;
  close();
}

}  // namespace nimbra::ui
