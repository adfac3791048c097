/*
 * Makes the F key with chosen modifiers a global shortcut by grabbing it on the root window, once
 * per keycode that yields f and per combination of Caps Lock and Num Lock, so the shortcut works
 * whatever the lock state. Option and Command become X modifier bits through the server's modifier
 * map, read at construction and again on every keyboard mapping change, when remap() releases and
 * regrabs each registered combination. Presses arrive through the connection's event dispatch on
 * the main thread; a press matching any grab calls every installed handler, since handlers are not
 * tied to a particular hotkey.
 */
#include "backends/x11/X11Hotkeys.h"

#include <algorithm>

namespace nimbra::x11 {
namespace {

constexpr xcb_keysym_t kF = 0x66;  // XK_f
constexpr xcb_keysym_t kAltL = 0xffe9, kAltR = 0xffea;
constexpr xcb_keysym_t kSuperL = 0xffeb, kSuperR = 0xffec;
constexpr xcb_keysym_t kNumLock = 0xff7f;
constexpr int kKeysymColumns = 4;

// Distinct keycodes producing `sym`, read from XCB's zero-terminated list; a null list gives none.
std::vector<xcb_keycode_t> keycodesOf(xcb_key_symbols_t* symbols, xcb_keysym_t sym) {
  std::vector<xcb_keycode_t> codes;
  XcbPtr<xcb_keycode_t> list(xcb_key_symbols_get_keycode(symbols, sym));
  for (auto* c = list.get(); c && *c != XCB_NO_SYMBOL; ++c) {
    if (std::ranges::find(codes, *c) == codes.end()) codes.push_back(*c);
  }
  return codes;
}

}  // namespace

X11Hotkeys::X11Hotkeys(X11Connection& conn)
    : conn_(conn), symbols_(xcb_key_symbols_alloc(conn.raw())) {
  // A failed read leaves every mask zero, so Option and Command hotkeys are then refused as
  // unsupported.
  masks_ = readModifierMap();
  subscriptions_.push_back(conn_.onEvent(XCB_KEY_PRESS, [this](const auto& e) {
    pressed(reinterpret_cast<const xcb_key_press_event_t&>(e));
  }));
  subscriptions_.push_back(conn_.onEvent(XCB_KEY_RELEASE, [this](const auto& e) {
    const auto& r = reinterpret_cast<const xcb_key_release_event_t&>(e);
    // X reports auto-repeat as a release and a press with the same key and server time;
    // remembering the release lets pressed() drop the repeat.
    lastRelease_ = std::pair{r.detail, r.time};
  }));
  subscriptions_.push_back(conn_.onEvent(XCB_MAPPING_NOTIFY, [this](const auto& e) {
    auto copy = reinterpret_cast<const xcb_mapping_notify_event_t&>(e);
    // The symbol table is refreshed first so that remap() reads the new keysyms; pointer mapping
    // changes leave keys untouched.
    xcb_refresh_keyboard_mapping(symbols_, &copy);
    if (copy.request != XCB_MAPPING_POINTER) remap();
  }));
}

X11Hotkeys::~X11Hotkeys() {
  for (const auto& [ref, g] : grabs_) ungrab(g);
  xcb_flush(conn_.raw());
  xcb_key_symbols_free(symbols_);
}

bool X11Hotkeys::canRegisterHotkey() const { return !conn_.isLost(); }

X11Hotkeys::Masks X11Hotkeys::readModifierMap() {
  Masks m;
  auto map =
      conn_.await<xcb_get_modifier_mapping_reply_t>(xcb_get_modifier_mapping(conn_.raw()).sequence);
  if (!map) return m;
  const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map->get());
  const int perModifier = (*map)->keycodes_per_modifier;
  for (int modifier = 0; modifier < 8; ++modifier) {
    const auto bit = static_cast<std::uint16_t>(1u << modifier);
    for (int i = 0; i < perModifier; ++i) {
      // Row-major table: with two keycodes per modifier, Mod1 (row 3, bit 8) sits at indices 6 and
      // 7.
      const xcb_keycode_t code = codes[modifier * perModifier + i];
      if (code == XCB_NO_SYMBOL) continue;
      for (int column = 0; column < kKeysymColumns; ++column) {
        const xcb_keysym_t sym = xcb_key_symbols_get_keysym(symbols_, code, column);
        // Shift, Lock and Control have fixed meanings; only ModN can be Alt.
        if (modifier < 3) continue;
        // The first modifier found carrying the keysym wins.
        if ((sym == kAltL || sym == kAltR) && !m.alt) m.alt = bit;
        if ((sym == kSuperL || sym == kSuperR) && !m.super) m.super = bit;
        if (sym == kNumLock && !m.numLock) m.numLock = bit;
      }
    }
  }
  return m;
}

std::vector<std::uint16_t> X11Hotkeys::lockVariants() const {
  const auto lock = static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK);
  // Two variants, or four when Num Lock has a bit, so one keycode costs up to four grabs.
  std::vector<std::uint16_t> v{0, lock};
  if (masks_.numLock) {
    v.push_back(masks_.numLock);
    v.push_back(static_cast<std::uint16_t>(masks_.numLock | lock));
  }
  return v;
}

std::expected<void, HotkeyStatus> X11Hotkeys::grab(Grab& g) {
  std::uint16_t mask = 0;
  if (g.modifiers & kControl) mask |= XCB_MOD_MASK_CONTROL;
  if (g.modifiers & kShift) mask |= XCB_MOD_MASK_SHIFT;
  if (g.modifiers & kOption) {
    if (!masks_.alt) return std::unexpected(kHotkeyUnsupported);
    mask |= masks_.alt;
  }
  if (g.modifiers & kCommand) {
    if (!masks_.super) return std::unexpected(kHotkeyUnsupported);
    mask |= masks_.super;
  }
  // Mask and keycodes are stored before any request, so ungrab() can undo a partly sent grab.
  g.mask = mask;
  g.keycodes = keycodesOf(symbols_, kF);
  if (g.keycodes.empty()) return std::unexpected(kHotkeyUnsupported);
  auto* c = conn_.raw();
  std::vector<xcb_void_cookie_t> cookies;
  for (const auto code : g.keycodes) {
    for (const auto variant : lockVariants()) {
      cookies.push_back(xcb_grab_key_checked(c, 1, conn_.root(),
                                             static_cast<std::uint16_t>(mask | variant), code,
                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
  }
  // Once a later request is answered, every error of the grabs has arrived:
  // checking them cannot block.
  if (!conn_.awaitReply(xcb_get_input_focus(c).sequence)) {
    // The grabs may have reached the server; releasing them all leaves no stray ones behind.
    ungrab(g);
    return std::unexpected(kHotkeyNoServer);
  }
  std::optional<HotkeyStatus> refused;
  for (const auto cookie : cookies) {
    XcbPtr<xcb_generic_error_t> error(xcb_request_check(c, cookie));
    // The first X error code (such as BadAccess, a combination held by another client) becomes the
    // status.
    if (error && !refused) refused = error->error_code;
  }
  if (refused) {
    // Grabs that succeeded are released too, and flushed since nothing else would send them now.
    ungrab(g);
    xcb_flush(c);
    return std::unexpected(*refused);
  }
  return {};
}

void X11Hotkeys::ungrab(const Grab& g) {
  for (const auto code : g.keycodes) {
    for (const auto variant : lockVariants()) {
      xcb_ungrab_key(conn_.raw(), code, conn_.root(), static_cast<std::uint16_t>(g.mask | variant));
    }
  }
}

std::expected<HotkeyRef, HotkeyStatus> X11Hotkeys::registerHotkey(Key key, unsigned modifiers) {
  if (key != Key::f) return std::unexpected(kHotkeyUnsupported);
  if (conn_.isLost()) return std::unexpected(kHotkeyNoServer);
  Grab g{modifiers, {}, 0};
  if (auto ok = grab(g); !ok) return std::unexpected(ok.error());
  // Hotkeys and handlers draw from one counter, so their references never collide.
  const HotkeyRef ref = nextRef_++;
  grabs_.emplace(ref, std::move(g));
  return ref;
}

void X11Hotkeys::unregisterHotkey(HotkeyRef ref) {
  auto it = grabs_.find(ref);
  if (it == grabs_.end()) return;
  ungrab(it->second);
  xcb_flush(conn_.raw());
  grabs_.erase(it);
}

std::expected<HandlerRef, HotkeyStatus> X11Hotkeys::installHandler(
    std::function<void()> onPressed) {
  const HandlerRef ref = nextRef_++;
  handlers_.emplace(ref, std::move(onPressed));
  return ref;
}

void X11Hotkeys::removeHandler(HandlerRef ref) { handlers_.erase(ref); }

void X11Hotkeys::pressed(const xcb_key_press_event_t& e) {
  if (lastRelease_ && lastRelease_->first == e.detail && lastRelease_->second == e.time) return;
  const auto locks = static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | masks_.numLock);
  // Lock bits are stripped and only the eight modifier bits kept: Control with Caps Lock (6)
  // leaves 4, matching a Control grab exactly.
  const auto state = static_cast<std::uint16_t>(e.state & ~locks & 0xff);
  const bool matches = std::ranges::any_of(grabs_, [&](const auto& entry) {
    const Grab& g = entry.second;
    return g.mask == state && std::ranges::find(g.keycodes, e.detail) != g.keycodes.end();
  });
  if (!matches) return;
  // A snapshot: a handler may remove itself or others.
  std::vector<std::function<void()>> calls;
  // Copies are called, so a handler may remove itself or others.
  for (const auto& [ref, h] : handlers_) calls.push_back(h);
  for (const auto& h : calls) h();
}

void X11Hotkeys::remap() {
  // Ungrabbing must precede the new map: ungrab() rebuilds lock variants from masks_.numLock,
  // which still holds the old bit here.
  for (const auto& [ref, g] : grabs_) ungrab(g);
  masks_ = readModifierMap();
  for (auto& [ref, g] : grabs_) {
    // A combination taken by another client meanwhile stays without grabs.
    if (!grab(g)) g.keycodes.clear();
  }
}

}  // namespace nimbra::x11
