/*
 * Builds the Applications settings page from three cards: whole-app focus (shown only in
 * compatibility mode), a hint with a Refresh button, and a list with one ApplicationRow per
 * running application. Each row holds Keep and Ignore check boxes. rebuildRows recreates the rows
 * only when the controller's running-app list differs from the one last shown, and refresh then
 * restyles the page and hands the style to every row. A box click goes straight to the controller,
 * and the row then refreshes itself. applicationIcon picks each row's icon from, in order, the
 * desktop entry's icon name, the app's identifier in the icon theme, a generic theme icon and
 * finally a drawn symbol.
 */
#include "ui/settings/ApplicationsPage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "model/TextKey.h"
#include "model/UnicodeText.h"
#include "ui/ModelBinding.h"
#include "ui/ViewStyle.h"
#include "ui/panel/PanelControls.h"
#include "ui/settings/SettingsBlocks.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/GlassCard.h"
#include "ui/theme/Icons.h"

namespace nimbra::ui {
namespace {

constexpr int kIconSize = 25;

// A check box of its own column, its label hidden (the accessible name
// carries the application's name).
QCheckBox* columnBox(const QString& name, QWidget* parent) {
  // No text is set, so the box shows only its indicator; the column headers say what it means.
  auto* box = new QCheckBox(parent);
  box->setObjectName(name);
  box->setCursor(Qt::PointingHandCursor);
  return box;
}

QWidget* centred(QWidget* content, QWidget* parent) {
  auto* cell = new QWidget(parent);
  // The fixed width matches the header labels, which use the same kColumnWidth, so each box sits
  // centred under its heading.
  cell->setFixedWidth(ApplicationsPage::kColumnWidth);
  auto* row = new QHBoxLayout(cell);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(content, 0, Qt::AlignCenter);
  return cell;
}

}  // namespace

// Accepts only names of 1 to 255 ASCII letters, digits, '.', '_', '-' and '+' that do not start
// with a dot and contain no "..". A name can therefore never hold a slash. For example,
// "org.app-name" passes, while "", ".hidden", "a..b" and "a/b" fail.
bool isThemeIconName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name.front() == '.' ||
      name.find("..") != std::string_view::npos) {
    return false;
  }
  return std::ranges::all_of(name, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '.' || c == '_' || c == '-' || c == '+';
  });
}

namespace {

// 4 × 1024 × 1024 = 4,194,304 bytes, which caps both the file size accepted and the amount read.
constexpr qint64 kIconFileLimit = 4 * 1024 * 1024;

// An icon file the desktop entry names by its full path: read only when it
// is a regular file, and opened so that nothing else (a FIFO, a device) can
// make the open or the read wait.
std::optional<QIcon> iconFile(const std::string& path) {
  // O_CLOEXEC keeps the descriptor out of child processes, and O_NOCTTY stops a terminal device
  // from becoming the controlling terminal.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  QFile file;
  struct stat info {};
  // The checks use the opened descriptor rather than the path, so the file tested is the file
  // read. QFile takes over the descriptor only when its open succeeds, and since that test comes
  // last, this branch closes an unowned descriptor itself.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kIconFileLimit ||
      !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return std::nullopt;
  }
  QPixmap pixmap;
  // Once QFile owns the descriptor, every return closes it through AutoCloseHandle when file is
  // destroyed, including this one for data that does not decode.
  if (!pixmap.loadFromData(file.read(kIconFileLimit))) return std::nullopt;
  return QIcon(pixmap);
}

QIcon themeIcon(const std::string& name) {
  // Invalid names return a null icon without ever reaching the theme lookup.
  if (!isThemeIconName(name)) return {};
  const QString named = QString::fromStdString(name);
  return QIcon::hasThemeIcon(named) ? QIcon::fromTheme(named) : QIcon();
}

}  // namespace

QIcon applicationIcon(const AppChoice& app) {
  // The icon its desktop entry names: a file by its full path, or a name in
  // the icon theme. Names that come from the windows themselves (the
  // identifier may be a window's class) are only ever theme icon names.
  if (app.iconName && !app.iconName->empty()) {
    // An absolute path is tried only as a file. If that fails, the code goes on to the identifier
    // lookups below and never tries the path as a theme name.
    if (app.iconName->starts_with('/')) {
      if (auto icon = iconFile(*app.iconName)) return *icon;
    } else if (QIcon icon = themeIcon(*app.iconName); !icon.isNull()) {
      return icon;
    }
  }
  // The identifier is tried as it is and then lowercased; when the two are equal, the same lookup
  // simply runs twice.
  const std::string lower = QString::fromStdString(app.bundleID).toLower().toStdString();
  for (const std::string& name : {app.bundleID, lower}) {
    if (QIcon icon = themeIcon(name); !icon.isNull()) return icon;
  }
  // This generic icon is the first fallback that does not depend on the application.
  const QIcon generic = QIcon::fromTheme(QStringLiteral("application-x-executable"));
  if (!generic.isNull()) return generic;
  // A desktop without an icon theme: a window symbol of our own.
  return symbolIcon("macwindow.on.rectangle", QColor(120, 134, 152), 25);
}

ApplicationRow::ApplicationRow(ModelBinding& binding, AppChoice app, QWidget* parent)
    : QWidget(parent),
      binding_(binding),
      app_(std::move(app)),
      icon_(pageLabel("appIcon", this, false)),
      name_(pageLabel("appName", this, false)),
      keep_(columnBox(QStringLiteral("keep"), this)),
      ignore_(columnBox(QStringLiteral("ignore"), this)),
      rule_(new Divider(this)) {
  setObjectName(QStringLiteral("app.") + QString::fromStdString(app_.bundleID));
  icon_->setFixedSize(kIconSize, kIconSize);
  name_->setText(dataText(app_.name));
  // The Ignored horizontal policy keeps a long name from widening the row; the label takes only
  // the space the layout gives it.
  name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(8);
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  row->addWidget(icon_, 0, Qt::AlignVCenter);
  row->addWidget(name_, 1, Qt::AlignVCenter);
  row->addWidget(centred(keep_, this));
  row->addWidget(centred(ignore_, this));
  stack->addLayout(row);
  stack->addWidget(rule_);
  // The row refreshes itself at once, so the box shows what the controller recorded even when no
  // controller signal reaches the page.
  connect(keep_, &QCheckBox::clicked, this, [this](bool on) {
    binding_.controller().setCompanion(app_.bundleID, on);
    refresh(ViewStyle::of(binding_));
  });
  connect(ignore_, &QCheckBox::clicked, this, [this](bool on) {
    binding_.controller().setIgnored(app_.bundleID, on);
    refresh(ViewStyle::of(binding_));
  });
}

void ApplicationRow::refresh(const ViewStyle& style) {
  const auto& c = binding_.controller();
  const bool compatibility = c.usesCompatibilityMode();
  // The Keep column is hidden outside compatibility mode. parentWidget is the fixed-width cell
  // made by centred, so the space it takes is hidden too.
  keep_->parentWidget()->setVisible(compatibility);
  keep_->setChecked(c.companionApps().contains(app_.bundleID));
  ignore_->setChecked(c.ignoredApps().contains(app_.bundleID));
  const std::string name = displayableText(app_.name);
  keep_->setAccessibleName(formatted(binding_, "Keep %@ clear", name));
  ignore_->setAccessibleName(formatted(binding_, "Ignore %@", name));
  // The icon is looked up again on every refresh, which includes a theme-icon or file read each
  // time.
  icon_->setPixmap(applicationIcon(app_).pixmap(kIconSize, kIconSize));
  setLabelLook(name_, uiFont(12), defaultTextColor(style));
  rule_->setColor(style.border());
}

ApplicationsPage::ApplicationsPage(ModelBinding& binding, QWidget* parent)
    : QWidget(parent),
      binding_(binding),
      heading_(new PageHeading(textKey("NIMBRA  /  APPLICATIONS"),
                               textKey("A thoughtful workflow."),
                               textKey("Exclude apps from the background effect."), this)) {
  setObjectName(QStringLiteral("applicationsPage"));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(17);
  stack->addWidget(heading_);
  stack->addWidget(buildCompatibilityCard());
  stack->addWidget(buildHintCard());
  stack->addWidget(buildListCard());
  connect(&binding_, &ModelBinding::controllerChanged, this, [this](ControllerProperty p) {
    using P = ControllerProperty;
    // New rows are created before the refresh, so that refresh styles them and sets their boxes.
    if (p == P::runningApps) rebuildRows();
    if (p == P::runningApps || p == P::ignoredApps || p == P::companionApps ||
        p == P::compatibilityMode || p == P::stationaryAvailable || p == P::wholeAppFocus) {
      refresh();
    }
  });
  connect(&binding_, &ModelBinding::languageChanged, this, &ApplicationsPage::refresh);
  connect(&binding_, &ModelBinding::appearanceChanged, this, &ApplicationsPage::refresh);
  rebuildRows();
  refresh();
}

QWidget* ApplicationsPage::buildCompatibilityCard() {
  compatibilityCard_ = new GlassCard(this);
  compatibilityCard_->setObjectName(QStringLiteral("compatibilityCard"));
  auto* stack = new QVBoxLayout;
  stack->setSpacing(8);
  wholeApp_ = new QCheckBox(compatibilityCard_);
  wholeApp_->setObjectName(QStringLiteral("wholeAppFocus"));
  connect(wholeApp_, &QCheckBox::clicked, this, [this](bool on) {
    binding_.setWholeAppFocus(on);
    refresh();
  });
  compatibilityNote_ = pageLabel("compatibilityNote", compatibilityCard_);
  stack->addWidget(wholeApp_);
  stack->addWidget(compatibilityNote_);
  compatibilityCard_->setContent(stack);
  return compatibilityCard_;
}

QWidget* ApplicationsPage::buildHintCard() {
  hintCard_ = new GlassCard(this);
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  hint_ = new NoteLine("ignoreHint", "info.circle", hintCard_);
  refresh_ = new QPushButton(hintCard_);
  refresh_->setObjectName(QStringLiteral("refreshApps"));
  refresh_->setCursor(Qt::PointingHandCursor);
  connect(refresh_, &QPushButton::clicked, this,
          [this] { binding_.controller().updateRunningApps(); });
  row->addWidget(hint_, 1, Qt::AlignVCenter);
  row->addWidget(refresh_, 0, Qt::AlignVCenter);
  hintCard_->setContent(row);
  return hintCard_;
}

QWidget* ApplicationsPage::buildListCard() {
  listCard_ = new GlassCard(this);
  auto* stack = new QVBoxLayout;
  stack->setSpacing(12);
  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  listEyebrow_ = pageLabel("listEyebrow", listCard_, false);
  keepHeader_ = pageLabel("keepHeader", listCard_, false);
  ignoreHeader_ = pageLabel("ignoreHeader", listCard_, false);
  for (QLabel* column : {keepHeader_, ignoreHeader_}) {
    column->setFixedWidth(kColumnWidth);
    column->setAlignment(Qt::AlignCenter);
  }
  header->addWidget(listEyebrow_);
  header->addStretch(1);
  header->addWidget(keepHeader_);
  header->addWidget(ignoreHeader_);
  stack->addLayout(header);
  empty_ = pageLabel("noApps", listCard_);
  empty_->setContentsMargins(0, 20, 0, 20);
  stack->addWidget(empty_);
  rowsLayout_ = new QVBoxLayout;
  rowsLayout_->setSpacing(8);
  stack->addLayout(rowsLayout_);
  listCard_->setContent(stack);
  return listCard_;
}

void ApplicationsPage::rebuildRows() {
  const auto& apps = binding_.controller().runningApps();
  // An unchanged list keeps the existing rows and their state; this relies on AppChoice comparing
  // equal element by element.
  if (apps == shownApps_) return;
  shownApps_ = apps;
  // Deleting a row widget also removes it from rowsLayout_, so the layout needs no separate
  // cleanup.
  for (ApplicationRow* row : rows_) delete row;
  rows_.clear();
  for (const AppChoice& app : apps) {
    auto* row = new ApplicationRow(binding_, app, listCard_);
    rowsLayout_->addWidget(row);
    rows_.push_back(row);
  }
}

void ApplicationsPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A setting written by another view (compatibility mode on the Appearance
  // page) is not echoed by the binding: read the model again.
  rebuildRows();
  // rebuildRows runs first so that the rows refresh touches are the current ones.
  refresh();
}

void ApplicationsPage::refresh() {
  const ViewStyle style = ViewStyle::of(binding_);
  const auto& c = binding_.controller();
  heading_->refresh(binding_, style);
  for (GlassCard* card : {compatibilityCard_, hintCard_, listCard_}) card->setLight(style.light);

  // The whole-app card, the Keep header and each row's Keep cell all follow usesCompatibilityMode,
  // so they appear and disappear together.
  compatibilityCard_->setVisible(c.usesCompatibilityMode());
  wholeApp_->setText(text(binding_, "Keep all windows of the active app clear"));
  wholeApp_->setAccessibleName(wholeApp_->text());
  wholeApp_->setFont(uiFont(12, QFont::Medium));
  wholeApp_->setChecked(c.wholeAppFocus());
  compatibilityNote_->setText(text(binding_,
                                   "Compatibility mode only. Select KEEP for applications you "
                                   "want to keep clear together when one is active."));
  setLabelLook(compatibilityNote_, uiFont(11), style.subInk());

  hint_->setText(text(binding_, "Ignored apps won't trigger the focus backdrop when active."));
  hint_->setLook(uiFont(11), style.subInk(), style.bronze());
  refresh_->setText(text(binding_, "Refresh"));
  refresh_->setAccessibleName(refresh_->text());
  refresh_->setIcon(symbolIcon("arrow.clockwise", style.accentDark(), 13));
  refresh_->setStyleSheet(borderedButtonStyleSheet(style, 11));

  setEyebrow(listEyebrow_, text(binding_, "Running applications"), style);
  keepHeader_->setText(text(binding_, "KEEP"));
  keepHeader_->setVisible(c.usesCompatibilityMode());
  ignoreHeader_->setText(text(binding_, "IGNORE"));
  for (QLabel* column : {keepHeader_, ignoreHeader_}) {
    setLabelLook(column, uiFont(9, QFont::DemiBold), style.subInk());
  }
  // The empty-list message is shown exactly when no rows exist; it is decided here rather than in
  // rebuildRows.
  empty_->setVisible(rows_.empty());
  empty_->setText(text(binding_, "Open an app and select Refresh to see it here."));
  setLabelLook(empty_, uiFont(12), style.subInk());
  // Each row gets the same style object, so every row updates in this one pass.
  for (ApplicationRow* row : rows_) row->refresh(style);
}

}  // namespace nimbra::ui
