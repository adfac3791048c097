/*
 * A widget painted as a liquid glass surface, with two helper widgets kept in step with it.
 * RimOverlay is a child covering the whole surface, raised above each child added later, so the
 * rim paints over content. ShadowCaster is a sibling in the same parent, stacked just under the
 * surface and larger by the shadow's reach, so the shadow can fall outside the surface's own
 * bounds. event() passes resizes, moves, visibility, reparenting and z-order changes to
 * syncShadow, which creates, places or deletes the caster.
 */
#include "ui/theme/LiquidSurface.h"

#include <QChildEvent>
#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <cmath>

namespace nimbra::ui {

namespace {

// Draws over the surface's children, so the rim stays on top of content
// that reaches the edge.
class RimOverlay final : public QWidget {
 public:
  explicit RimOverlay(LiquidSurface* surface) : QWidget(surface), surface_(surface) {
    // Clicks pass through to the content beneath, and no background is filled, so only the rim
    // shows.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paintLiquidRim(painter, QRectF(rect()), surface_->cornerRadius(), surface_->light());
  }

 private:
  LiquidSurface* surface_;
};

// A sibling under the surface, larger than it by the shadow's reach.
class ShadowCaster final : public QWidget {
 public:
  ShadowCaster(LiquidSurface* surface, QWidget* parent) : QWidget(parent), surface_(surface) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }
  // The reach follows the current look, so changing the light mode or glass flag changes the
  // caster's size.
  static ShadowOverflow overflow(const LiquidSurface& s) {
    return shadowOverflow(LiquidSurfaceStyle::look(s.params().glassEffect, s.light()).shadow);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const ShadowOverflow o = overflow(*surface_);
    // The body sits at the overflow offset inside the caster, which syncShadow extends past the
    // surface by those same amounts.
    const QRectF body(o.left, o.top, surface_->width(), surface_->height());
    paintDropShadow(
        painter, body, surface_->cornerRadius(),
        LiquidSurfaceStyle::look(surface_->params().glassEffect, surface_->light()).shadow);
  }

 private:
  LiquidSurface* surface_;
};

}  // namespace

LiquidSurface::LiquidSurface(QWidget* parent) : QWidget(parent) {
  // rim_ is set before syncShadow; event() treats a null rim_ as still under construction.
  rim_ = new RimOverlay(this);
  syncShadow();
}

// The caster's parent is the surface's parent, not the surface, so it is not deleted with the
// surface's children and is removed here instead.
LiquidSurface::~LiquidSurface() { delete shadow_.data(); }

void LiquidSurface::setLight(bool light) {
  if (params_.light == light) return;
  params_.light = light;
  update();
  rim_->update();
  // The look may change with the light mode, so the shadow's reach and paint are refreshed.
  syncShadow();
}

void LiquidSurface::setCornerRadius(double radius) {
  params_.radius = radius;
  update();
  rim_->update();
  // The radius does not change the shadow's reach, so a repaint is enough.
  if (shadow_) shadow_->update();
}

void LiquidSurface::setTint(std::optional<QColor> tint) {
  // The tint affects only the back layers, not the rim or the shadow.
  params_.tint = tint;
  update();
}

void LiquidSurface::setPadding(int padding) {
  padding_ = padding;
  // These margins keep content off the edges; setContent zeroes the layout's own margins so the
  // padding is not doubled.
  setContentsMargins(padding, padding, padding, padding);
}

void LiquidSurface::setDropShadow(bool on) {
  dropShadow_ = on;
  syncShadow();
}

void LiquidSurface::setContent(QLayout* layout) {
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);
}

void LiquidSurface::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintLiquidSurfaceBack(painter, QRectF(rect()), params_);
}

bool LiquidSurface::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  // Events can arrive, such as ChildAdded for the overlay itself, before rim_ is assigned.
  if (rim_ == nullptr) return handled;  // still constructing
  switch (event->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
      // The rim is raised over each new child so it stays on top; the overlay's own events are
      // skipped.
      if (static_cast<QChildEvent*>(event)->child() != rim_) rim_->raise();
      break;
    case QEvent::Resize:
      rim_->setGeometry(rect());
      syncShadow();
      break;
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::ParentChange:
    case QEvent::ZOrderChange:
      syncShadow();
      break;
    default:
      break;
  }
  return handled;
}

void LiquidSurface::syncShadow() {
  // Moving, reparenting or restacking the caster can send events back to this surface that would
  // call syncShadow again; the flag stops that reentry.
  if (syncing_) return;
  syncing_ = true;
  // A top-level window has no parent to hold a sibling shadow, so the caster is removed.
  QWidget* parent = isWindow() ? nullptr : parentWidget();
  if (!dropShadow_ || parent == nullptr) {
    delete shadow_.data();
  } else {
    if (!shadow_) shadow_ = new ShadowCaster(this, parent);
    if (shadow_->parentWidget() != parent) shadow_->setParent(parent);
    const ShadowOverflow o = ShadowCaster::overflow(*this);
    // The reach is rounded up. Overflow 12, 8, 12, 16 on a surface at (20, 30) of 100×50 gives a
    // caster at (8, 22) of 124×74.
    shadow_->setGeometry(geometry().adjusted(-int(std::ceil(o.left)), -int(std::ceil(o.top)),
                                             int(std::ceil(o.right)), int(std::ceil(o.bottom))));
    shadow_->stackUnder(this);
    // The caster is shown only while the surface would be visible within that parent.
    shadow_->setVisible(isVisibleTo(parent));
    shadow_->update();
  }
  syncing_ = false;
}

}  // namespace nimbra::ui
