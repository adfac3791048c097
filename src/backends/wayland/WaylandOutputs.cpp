/*
 * Turns the connection's wl_output globals into output geometries. The connection's added and
 * removed callbacks drive add() and remove(). Each bound wl_output, and its zxdg_output_v1 when an
 * output manager exists, reports into one heap Context that points at the Output. A done event
 * calls described(), which fills a fallback logical rectangle, decides readiness and posts at most
 * one change notification per loop turn. geometries(), screens() and outputFor() see only ready
 * outputs.
 */
#include "backends/wayland/WaylandOutputs.h"

#include <wayland-client.h>

#include <algorithm>

#include "xdg-output-unstable-v1-client-protocol.h"

namespace nimbra::wayland {
namespace {

using Output = WaylandOutputs::Output;

// What an output's listeners get: it is the wl_output's user data, made
// when the output is bound and freed when it is destroyed.
struct Context {
  WaylandOutputs* outputs;
  Output* output;
};

void onGeometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t,
                std::int32_t, std::int32_t, const char*, const char*, std::int32_t) {
  auto* c = static_cast<Context*>(data);
  // This position becomes the logical origin only when no xdg logical position arrives.
  c->output->position = Rect{static_cast<double>(x), static_cast<double>(y), 0, 0};
}
void onMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
            std::int32_t) {
  auto* c = static_cast<Context*>(data);
  // Modes other than the current one are ignored.
  if (flags & WL_OUTPUT_MODE_CURRENT) {
    c->output->modeWidth = width;
    c->output->modeHeight = height;
  }
}
void onDone(void* data, wl_output*) {
  auto* c = static_cast<Context*>(data);
  c->outputs->described(*c->output);
}
void onScale(void* data, wl_output*, std::int32_t factor) {
  // A scale below 1 counts as 1.
  static_cast<Context*>(data)->output->geometry.scale = std::max(1, factor);
}
void onName(void* data, wl_output*, const char* name) {
  auto* c = static_cast<Context*>(data);
  // The wl_output name is kept only when none is set yet, while an xdg name (onXdgName) always
  // overwrites it.
  if (c->output->geometry.name.empty() && name) c->output->geometry.name = name;
}
void onDescription(void*, wl_output*, const char*) {}

const wl_output_listener kOutputListener = {onGeometry, onMode,        onDone,
                                            onScale,    onName,        onDescription};

void onLogicalPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
  auto* c = static_cast<Context*>(data);
  c->output->geometry.logical.x = x;
  c->output->geometry.logical.y = y;
  c->output->haveLogical = true;
}
void onLogicalSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
  auto* c = static_cast<Context*>(data);
  c->output->geometry.logical.width = width;
  c->output->geometry.logical.height = height;
  c->output->haveLogical = true;
}
void onXdgDone(void* data, zxdg_output_v1* xdg) {
  // From version 3 on, wl_output.done closes the description instead.
  if (zxdg_output_v1_get_version(xdg) >= 3) return;
  // Below version 3, the xdg done event is what ends the description.
  auto* c = static_cast<Context*>(data);
  c->outputs->described(*c->output);
}
void onXdgName(void* data, zxdg_output_v1*, const char* name) {
  if (name) static_cast<Context*>(data)->output->geometry.name = name;
}
void onXdgDescription(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener kXdgOutputListener = {onLogicalPosition, onLogicalSize, onXdgDone,
                                                    onXdgName, onXdgDescription};

}  // namespace

WaylandOutputs::WaylandOutputs(WaylandConnection& conn, MainLoop& loop)
    : conn_(conn), loop_(loop) {
  // onOutputAdded replays known outputs at once, so add() already runs during construction.
  conn_.onGlobalRemoved(life_.guard([this](std::uint32_t name) { remove(name); }));
  conn_.onOutputAdded(
      life_.guard([this](std::uint32_t name, std::uint32_t version) { add(name, version); }));
}

WaylandOutputs::~WaylandOutputs() {
  // The callbacks are cleared first, so the connection no longer calls into this object while it
  // is torn down.
  conn_.onOutputAdded(nullptr);
  conn_.onGlobalRemoved(nullptr);
  for (auto& o : outputs_) {
    // Each Context is freed by hand, then its proxies are destroyed; the final flush sends those
    // destroy requests.
    delete static_cast<Context*>(wl_output_get_user_data(o->output));
    if (o->xdgOutput) zxdg_output_v1_destroy(o->xdgOutput);
    wl_output_destroy(o->output);
  }
  conn_.flush();
}

void WaylandOutputs::add(std::uint32_t name, std::uint32_t version) {
  auto output = std::make_unique<Output>();
  output->globalName = name;
  output->output = static_cast<wl_output*>(
      wl_registry_bind(conn_.registry(), name, &wl_output_interface, std::min(version, 4u)));
  // The Context is owned by hand and freed in remove() and the destructor.
  auto* context = new Context{this, output.get()};
  wl_output_add_listener(output->output, &kOutputListener, context);
  outputs_.push_back(std::move(output));
  // outputs_ holds unique_ptrs, so the Output keeps its address as the vector grows, and the
  // Context's pointer stays valid.
  watchLogical(*outputs_.back());
  conn_.flush();
}

void WaylandOutputs::watchLogical(Output& output) {
  zxdg_output_manager_v1* manager = conn_.globals().outputManager;
  if (!manager) return;
  output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(manager, output.output);
  // The xdg output shares the wl_output's Context, so both listeners fill the same Output.
  zxdg_output_v1_add_listener(output.xdgOutput, &kXdgOutputListener,
                              wl_output_get_user_data(output.output));
}

void WaylandOutputs::remove(std::uint32_t name) {
  const auto it = std::find_if(outputs_.begin(), outputs_.end(),
                               [name](const auto& o) { return o->globalName == name; });
  if (it == outputs_.end()) return;
  Output& o = **it;
  delete static_cast<Context*>(wl_output_get_user_data(o.output));
  if (o.xdgOutput) zxdg_output_v1_destroy(o.xdgOutput);
  wl_output_destroy(o.output);
  const bool wasReady = o.ready;
  outputs_.erase(it);
  conn_.flush();
  // A change is announced only for an output that was ready; one never ready disappears silently.
  if (wasReady) changed();
}

void WaylandOutputs::described(Output& o) {
  OutputGeometry before = o.geometry;
  // Fallback from the mode and integer scale: 3840x2160 at scale 2 gives 1920x1080 at the
  // wl_output position. Integer division truncates, so 2561/2 gives 1280.
  if (!o.haveLogical) {
    const int s = std::max(1, o.geometry.scale);
    o.geometry.logical = Rect{o.position.x, o.position.y, static_cast<double>(o.modeWidth / s),
                              static_cast<double>(o.modeHeight / s)};
  }
  const bool firstTime = !o.ready;
  // An output is ready only with a positive size, and it can become not ready again.
  o.ready = o.geometry.logical.width > 0 && o.geometry.logical.height > 0;
  // The first description always announces, even when it is not ready. Later ones announce only
  // when the geometry differs from the one before this call.
  if (firstTime || !(before == o.geometry)) changed();
}

void WaylandOutputs::changed() {
  // Many descriptions in one turn produce a single emit.
  if (changePosted_) return;
  changePosted_ = true;
  loop_.post(life_.guard([this] {
    // The flag is cleared before emitting, so a change raised by a subscriber posts a new
    // notification.
    changePosted_ = false;
    changedSignal_.emit();
  }));
}

std::vector<OutputGeometry> WaylandOutputs::geometries() const {
  std::vector<OutputGeometry> all;
  for (const auto& o : outputs_) {
    if (o->ready) all.push_back(o->geometry);
  }
  return all;
}

std::vector<Screen> WaylandOutputs::screens() const { return screensFor(geometries()); }

const WaylandOutputs::Output* WaylandOutputs::find(std::uint32_t globalName) const {
  for (const auto& o : outputs_) {
    if (o->globalName == globalName) return o.get();
  }
  return nullptr;
}

// Returns the output whose screen frame equals screenFrame, else the one with the largest positive
// overlap, else null. Frame (1000, 0, 1920, 1080) against (0, 0, 1920, 1080) overlaps 920 by 1080.
const WaylandOutputs::Output* WaylandOutputs::outputFor(const Rect& screenFrame) const {
  std::vector<const Output*> ready;
  for (const auto& o : outputs_) {
    if (o->ready) ready.push_back(o.get());
  }
  std::vector<OutputGeometry> geometry;
  for (const Output* o : ready) geometry.push_back(o->geometry);
  // The primary is chosen among ready outputs only, as in screens(), so the frames match the ones
  // the core was given.
  const auto primary = primaryOutput(geometry);
  if (!primary) return nullptr;
  const Rect& p = geometry[*primary].logical;
  const Output* best = nullptr;
  double bestArea = 0;
  for (const Output* o : ready) {
    const Rect frame = toScreenSpace(o->geometry.logical, p);
    if (frame == screenFrame) return o;
    const double w = std::min(frame.maxX(), screenFrame.maxX()) - std::max(frame.x, screenFrame.x);
    const double h = std::min(frame.maxY(), screenFrame.maxY()) - std::max(frame.y, screenFrame.y);
    if (w > 0 && h > 0 && w * h > bestArea) {
      bestArea = w * h;
      best = o;
    }
  }
  return best;
}

}  // namespace nimbra::wayland
