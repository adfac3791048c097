/*
 * Builds the panel that opens from the tray: a scroll area holding the stacked sections, a
 * one-pixel separator, and the footer on a LiquidSurface. The widget paints the rounded ground
 * behind all of these itself. The binding's controller, language and appearance signals all lead
 * to refresh, which builds one ViewStyle, hands it to the sections that take one, and recolours
 * the separator and the footer. The preview and the more-options card are not refreshed here; they
 * listen to the binding themselves. light_ keeps the last style for paintEvent, and translucent_
 * chooses the ground's opacity. An event filter on the scroll viewport swallows wheel events while
 * a backdrop slider is being dragged.
 */
#include "ui/panel/MenuContentView.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/ModelBinding.h"
#include "ui/ViewStyle.h"
#include "ui/panel/BackdropControls.h"
#include "ui/panel/DesktopPreview.h"
#include "ui/panel/FooterToolbar.h"
#include "ui/panel/MoreOptions.h"
#include "ui/panel/PanelCards.h"
#include "ui/panel/PanelHeader.h"
#include "ui/panel/PresetPicker.h"
#include "ui/panel/StatusLine.h"
#include "ui/theme/LiquidSurface.h"

namespace nimbra::ui {
namespace {

// The frosted ground of the panel: the palette's background, a little
// transparent where the desktop blurs behind the window, opaque elsewhere.
double groundOpacity(bool light, bool translucent) {
  // The ground is opaque unless translucent glass is on. With glass on, its alpha is 0.76 in the
  // light style and 0.82 in the dark.
  if (!translucent) return 1;
  return light ? 0.76 : 0.82;
}

}  // namespace

MenuContentView::MenuContentView(ModelBinding& binding, QWidget* parent)
    : QWidget(parent), binding_(binding) {
  setObjectName("menuContent");
  setFixedWidth(kWidth);
  // A translucent window background keeps the area outside the rounded ground see-through.
  setAttribute(Qt::WA_TranslucentBackground);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  scroll_ = new QScrollArea(this);
  scroll_->setObjectName("panelScroll");
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // With both bars hidden, the column still scrolls through wheel events on the viewport, which
  // the filter below watches.
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidgetResizable(true);
  scroll_->viewport()->setAutoFillBackground(false);
  scroll_->viewport()->installEventFilter(this);
  // buildSections must run here, before the connection to backdrop_ further down, because it is
  // what creates backdrop_.
  scroll_->setWidget(buildSections());
  // The scroll area fills what it shows by default, which would hide the
  // panel's ground behind the sections.
  scroll_->widget()->setAutoFillBackground(false);
  column->addWidget(scroll_, 1);

  separator_ = new QWidget(this);
  separator_->setObjectName("footerSeparator");
  separator_->setFixedHeight(1);
  separator_->setAutoFillBackground(true);
  column->addWidget(separator_);

  footerSurface_ = new LiquidSurface(this);
  footerSurface_->setCornerRadius(14);
  footerSurface_->setDropShadow(false);
  // The footer is parented to the surface and placed through its content layout, so it sits on the
  // surface's glass.
  footer_ = new FooterToolbar(binding_, footerSurface_);
  auto* footerLayout = new QVBoxLayout;
  footerLayout->addWidget(footer_);
  footerSurface_->setContent(footerLayout);
  column->addWidget(footerSurface_);

  connect(footer_, &FooterToolbar::settingsRequested, this, &MenuContentView::settingsRequested);
  connect(footer_, &FooterToolbar::quitRequested, this, &MenuContentView::quitRequested);
  // As in any desktop program: Ctrl+, opens the settings.
  auto* settingsKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), this);
  settingsKey->setContext(Qt::WidgetWithChildrenShortcut);
  connect(settingsKey, &QShortcut::activated, this, [this] { Q_EMIT settingsRequested(0); });
  // Only this flag is kept; eventFilter reads it on each wheel event.
  connect(backdrop_->controls(), &BackdropControls::draggingChanged, this,
          [this](bool dragging) { dragging_ = dragging; });
  connect(&binding_, &ModelBinding::controllerChanged, this, [this] { refresh(); });
  connect(&binding_, &ModelBinding::languageChanged, this, [this] { refresh(); });
  connect(&binding_, &ModelBinding::appearanceChanged, this, [this] { refresh(); });
  // The first refresh styles every section before the panel is shown.
  refresh();
}

MenuContentView::~MenuContentView() = default;

QWidget* MenuContentView::buildSections() {
  auto* sections = new QWidget;
  sections->setObjectName("panelSections");
  sections->setAttribute(Qt::WA_TranslucentBackground);
  auto* column = new QVBoxLayout(sections);
  column->setContentsMargins(20, 19, 20, 18);
  column->setSpacing(15);
  header_ = new PanelHeader(binding_, sections);
  preview_ = new DesktopPreview(binding_, sections);
  status_ = new StatusLine(binding_, sections);
  presets_ = new PresetPicker(binding_, sections);
  backdrop_ = new BackdropCard(binding_, sections);
  focus_ = new FocusWindowCard(binding_, sections);
  callout_ = new PermissionCallout(binding_, sections);
  more_ = new MoreOptions(binding_, sections);
  for (QWidget* section : std::initializer_list<QWidget*>{header_, preview_, status_, presets_,
                                                          backdrop_, focus_, callout_, more_}) {
    column->addWidget(section);
  }
  column->addStretch(1);
  return sections;
}

int MenuContentView::panelHeight(std::optional<int> availableHeight) {
  if (!availableHeight) return kMaxHeight;
  // Leaves 94 for what lies around the panel, then clamps. An available height of 900 gives 806,
  // capped to 730; 500 gives 406, raised to 455.
  return std::clamp(*availableHeight - 94, kMinHeight, kMaxHeight);
}

void MenuContentView::setTranslucentGlass(bool translucent) {
  // Repaints only when the setting actually changes.
  if (translucent == translucent_) return;
  translucent_ = translucent;
  update();
}

void MenuContentView::refresh() {
  const ViewStyle style = ViewStyle::of(binding_);
  // Stored so that paintEvent can build its style without asking the binding.
  light_ = style.light;
  setLayoutDirection(readingDirection(binding_));
  header_->refresh(style);
  status_->refresh(style);
  presets_->refresh(style);
  backdrop_->refresh(style);
  focus_->refresh(style);
  // The callout's visibility is recomputed on every refresh, before its look is updated.
  callout_->setVisible(PermissionCallout::wanted(binding_));
  callout_->refresh(style);
  QPalette line = separator_->palette();
  line.setColor(QPalette::Window, style.stroke());
  separator_->setPalette(line);
  footerSurface_->setLight(style.light);
  // FooterToolbar::setLight returns early when the style is unchanged. Language changes reach the
  // footer through its own connection instead.
  footer_->setLight(style.light);
  update();
}

void MenuContentView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The window menu is current whenever the panel is opened.
  binding_.controller().reloadFocusWindows();
}

bool MenuContentView::eventFilter(QObject* watched, QEvent* event) {
  // Dragging a strength slider never scrolls the panel under it.
  if (watched == scroll_->viewport() && event->type() == QEvent::Wheel && dragging_) return true;
  return QWidget::eventFilter(watched, event);
}

void MenuContentView::paintEvent(QPaintEvent*) {
  const ViewStyle style = ViewStyle::of(light_);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds = QRectF(rect());
  QPainterPath shape;
  shape.addRoundedRect(bounds, kCornerRadius, kCornerRadius);
  QColor ground = style.background();
  ground.setAlphaF(float(groundOpacity(style.light, translucent_)));
  painter.fillPath(shape, ground);
  // The outline sits inside the edge by half its width.
  const double line = 0.8;
  painter.setPen(QPen(style.stroke(), line));
  painter.drawRoundedRect(bounds.adjusted(line / 2, line / 2, -line / 2, -line / 2),
                          kCornerRadius - line / 2, kCornerRadius - line / 2);
}

}  // namespace nimbra::ui
