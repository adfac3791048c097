#pragma once

#include <memory>

#include "platform/PanelHost.h"

namespace nimbra {

// Lets a test take a panel off screen behind the program's back, as a window
// manager may; everything else goes to the wrapped host (the simulated
// desktop, which has no such control of its own).
class UnmappingHost final : public PanelHost {
 public:
  explicit UnmappingHost(PanelHost& inner) : inner_(inner) {}
  PanelCapabilities capabilities() const override { return inner_.capabilities(); }
  std::unique_ptr<Panel> createPanel(const PanelSpec& spec) override {
    auto panel = std::make_unique<Forwarding>(inner_.createPanel(spec));
    last_ = panel.get();
    return panel;
  }
  // The most recently created panel reads as not visible until it is ordered
  // again.
  void unmapLast() { last_->unmapped = true; }

 private:
  struct Forwarding final : Panel {
    explicit Forwarding(std::unique_ptr<Panel> p) : inner(std::move(p)) {}
    bool orderBelow(WindowNumber anchor) override {
      unmapped = false;
      return inner->orderBelow(anchor);
    }
    void orderFront() override {
      unmapped = false;
      inner->orderFront();
    }
    void orderOut() override { inner->orderOut(); }
    void close() override { inner->close(); }
    bool isVisible() const override { return !unmapped && inner->isVisible(); }
    WindowNumber windowNumber() const override { return inner->windowNumber(); }
    Rect frame() const override { return inner->frame(); }
    void applyStyle(const BackdropLayers& l) override { inner->applyStyle(l); }
    void setCutout(const Cutout& c) override { inner->setCutout(c); }
    void setOpacity(double o) override { inner->setOpacity(o); }
    std::unique_ptr<Panel> inner;
    bool unmapped = false;
  };
  PanelHost& inner_;
  Forwarding* last_ = nullptr;
};

}  // namespace nimbra
