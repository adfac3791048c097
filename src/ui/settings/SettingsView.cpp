/*
 * Lays out the settings content as a row: the sidebar, a one-pixel rule, and a scroll area holding
 * a column with all four pages, of which only the selected one is visible. A change of selection
 * scrolls back to the top, shows the matching page and refreshes the view. A change of language or
 * appearance only refreshes it. refresh reads the style and reading direction from the model,
 * pushes them into the palette, the labels, the sidebar and the rule, and caches the light flag
 * that paintEvent uses for the canvas.
 */
#include "ui/settings/SettingsView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/ModelBinding.h"
#include "ui/ViewStyle.h"
#include "ui/panel/PanelControls.h"
#include "ui/settings/AboutPage.h"
#include "ui/settings/AppearancePage.h"
#include "ui/settings/ApplicationsPage.h"
#include "ui/settings/GeneralPage.h"
#include "ui/settings/SettingsBlocks.h"
#include "ui/settings/SettingsNavigation.h"
#include "ui/settings/SettingsSidebar.h"
#include "ui/theme/GlassPainter.h"

namespace nimbra::ui {
namespace {

// Qt's own controls (check boxes, menus, scroll bars) in the window's look.
void applyPalette(QWidget& root, const ViewStyle& style) {
  // Starts from the widget's current palette, so roles not set here keep their values.
  QPalette palette = root.palette();
  const QColor text = defaultTextColor(style);
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(role, text);
  }
  palette.setColor(QPalette::Window, style.background());
  // The input background is white in the light look and the soft surface colour in the dark look.
  palette.setColor(QPalette::Base, style.light ? QColor(Qt::white) : style.softSurface());
  palette.setColor(QPalette::Button, style.softSurface());
  palette.setColor(QPalette::Highlight, style.controlTint());
  palette.setColor(QPalette::HighlightedText, style.light ? QColor(Qt::white) : style.background());
  // Disabled text uses the secondary ink so that switched-off controls look dimmed.
  palette.setColor(QPalette::Disabled, QPalette::Text, style.subInk());
  palette.setColor(QPalette::Disabled, QPalette::WindowText, style.subInk());
  root.setPalette(palette);
}

}  // namespace

SettingsView::SettingsView(ModelBinding& binding, SettingsNavigation& navigation, QWidget* parent)
    : QWidget(parent), binding_(binding), navigation_(navigation) {
  setObjectName(QStringLiteral("settingsView"));
  setMinimumSize(kMinWidth, kMinHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  sidebar_ = new SettingsSidebar(binding_, navigation_, this);
  rule_ = new Divider(this);
  rule_->setFixedWidth(1);
  rule_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  rule_->setMinimumHeight(0);
  rule_->setMaximumHeight(QWIDGETSIZE_MAX);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("pageColumn"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidgetResizable(true);
  scroll_->viewport()->setAutoFillBackground(false);
  // widgetResizable makes the page column follow the viewport's width, and the horizontal bar is
  // always off, so long text wraps instead of scrolling sideways.
  scroll_->setWidget(buildPages());
  row->addWidget(sidebar_);
  row->addWidget(rule_);
  row->addWidget(scroll_, 1);

  connect(&navigation_, &SettingsNavigation::selectionChanged, this, [this] {
    // Another page starts at its top; the same page shown again keeps its place.
    scroll_->verticalScrollBar()->setValue(0);
    showSelectedPage();
    refresh();
  });
  connect(&binding_, &ModelBinding::languageChanged, this, [this] { refresh(); });
  connect(&binding_, &ModelBinding::appearanceChanged, this, [this] { refresh(); });
  // Shows the navigation's current page at once, because the navigation can outlive this view and
  // already hold a selection.
  showSelectedPage();
  refresh();
}

QWidget* SettingsView::buildPages() {
  auto* column = new QWidget;
  column->setObjectName(QStringLiteral("pages"));
  auto* stack = new QVBoxLayout(column);
  stack->setContentsMargins(32, 32, 32, 38);
  stack->setSpacing(0);
  // The order must match SettingsNavigation::Page, because page() indexes this array with pageFor.
  pages_ = {new GeneralPage(binding_, column), new AppearancePage(binding_, column),
            new ApplicationsPage(binding_, column), new AboutPage(binding_, column)};
  for (QWidget* page : pages_) stack->addWidget(page);
  // The stretch holds a short page at the top of the column instead of spreading it out.
  stack->addStretch(1);
  return column;
}

QWidget* SettingsView::page(int index) const {
  return pages_.at(std::size_t(SettingsNavigation::pageFor(index)));
}

void SettingsView::showSelectedPage() {
  QWidget* shown = page(navigation_.selection());
  // Hidden pages take no room in the layout, so the scroll range covers only the page shown.
  for (QWidget* page : pages_) page->setVisible(page == shown);
}

void SettingsView::refresh() {
  const ViewStyle style = ViewStyle::of(binding_);
  light_ = style.light;
  // The direction is set before alignLeadingLabels, which aligns each label by the direction it
  // finds.
  setLayoutDirection(readingDirection(binding_));
  applyPalette(*this, style);
  alignLeadingLabels(*this);
  sidebar_->refresh(style);
  rule_->setColor(style.border());
  update();
}

// Paints from the cached light flag rather than reading the model during a paint.
void SettingsView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The canvas is opaque: the window has no glass behind it.
  painter.fillRect(rect(), ViewStyle::of(light_).background());
  paintCanvas(painter, QRectF(rect()), light_);
}

}  // namespace nimbra::ui
