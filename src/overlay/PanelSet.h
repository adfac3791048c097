#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/BackdropConfiguration.h"
#include "overlay/StyleContext.h"
#include "platform/PanelHost.h"

namespace nimbra {

// The panels of one coordinator: one per usable screen, in screen order,
// built through the host and restyled only when the style really changed
// (the configuration, the interface's look, or what the desktop can draw).
// Both coordinators keep their panels in one of these. Main thread only.
class PanelSet {
 public:
  using SpecMaker = std::function<PanelSpec(const Rect& screenFrame)>;

  PanelSet(PanelHost& host, SpecMaker makeSpec) : host_(host), makeSpec_(std::move(makeSpec)) {}
  ~PanelSet() { closeAll(); }
  PanelSet(const PanelSet&) = delete;
  PanelSet& operator=(const PanelSet&) = delete;

  // One panel per frame: closes the old panels and builds new ones when the
  // frames differ from those the panels were built for. True when it built.
  bool fit(const std::vector<Rect>& frames);
  // Applies the style when its signature or the desktop's capabilities
  // differ from the last applied; true when it did.
  bool style(const BackdropConfiguration& config, const StyleContext& context);
  // Applies the style unconditionally and remembers it.
  void restyle(const BackdropConfiguration& config, const StyleContext& context);
  // The next style() applies again.
  void forgetStyle() { lastSignature_.reset(); }
  void orderOut();
  void setOpacity(double opacity);
  // Closes and drops every panel and forgets frames and style.
  void closeAll();

  bool empty() const { return panels_.empty(); }
  std::size_t size() const { return panels_.size(); }
  const std::vector<Rect>& frames() const { return frames_; }
  std::vector<std::unique_ptr<Panel>>& panels() { return panels_; }
  const std::vector<std::unique_ptr<Panel>>& panels() const { return panels_; }
  bool allVisible() const;
  bool anyVisible() const;

  // Whether panel `i` is to be shown under `mask` (one entry per panel, in
  // screen order); a mask of another size shows every panel.
  bool wanted(const std::vector<bool>& mask, std::size_t i) const {
    return mask.size() != panels_.size() || mask[i];
  }

 private:
  PanelHost& host_;
  SpecMaker makeSpec_;
  std::vector<std::unique_ptr<Panel>> panels_;
  std::vector<Rect> frames_;
  std::optional<std::string> lastSignature_;
  PanelCapabilities lastCapabilities_;
};

}  // namespace nimbra
