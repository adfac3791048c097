/*
 * Turns raw property replies into X11Window fields, and also reads X-Resource answers and
 * _NET_WORKAREA. get() turns a reply that is missing, failed or of type None into null, so every
 * reader treats all three as absent. cardinals() and bytes() check the reply's format (32 or 8)
 * before they reinterpret its value. fill() ties these together with the pure mappings in
 * WindowProperties for kind, layer and role, looking up each atom by name on the connection.
 */
#include "backends/x11/PropertyReads.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "backends/x11/WindowProperties.h"
#include "backends/x11/X11WindowServer.h"
#include "model/UnicodeText.h"

namespace nimbra::x11::PropertyReads {
namespace {

// A reply of type None means the window has no such property.
const xcb_get_property_reply_t* get(const PropertyReply& r) {
  return r && *r && (*r)->type != XCB_NONE ? r->get() : nullptr;
}

// A UTF-8 title longer than what was asked for ends where the read ended:
// a character cut there is left out rather than shown broken.
std::optional<std::string> utf8Title(const xcb_get_property_reply_t& reply) {
  // `text` is absent when the property is not 8-bit.
  auto text = bytes(reply);
  // bytes_after > 0 means the value was longer than the kTitleLongs that were asked for, so its
  // last character may be cut.
  if (text && reply.bytes_after > 0) text->resize(withoutCutCharacter(*text).size());
  return text;
}

std::optional<std::string> title(const Replies& r, X11Connection& conn) {
  // _NET_WM_NAME is used only when it is typed UTF8_STRING; otherwise WM_NAME is read.
  if (const auto* net = get(r.netName); net && net->type == conn.atom("UTF8_STRING")) {
    return utf8Title(*net);
  }
  const auto* name = get(r.wmName);
  if (!name) return std::nullopt;
  if (name->type == conn.atom("UTF8_STRING")) return utf8Title(*name);
  auto text = bytes(*name);
  if (!text) return text;
  // STRING and every other type are read as Latin-1.
  return latin1ToUtf8(*text);
}

// The first of `types` this program knows, by its full name; empty for none.
std::string firstKnownType(const std::vector<std::uint32_t>& types, X11Connection& conn) {
  static constexpr std::array<std::string_view, 14> names{
      "NORMAL",       "DIALOG", "SPLASH",     "DESKTOP",       "DOCK",    "UTILITY", "TOOLBAR",
      "NOTIFICATION", "MENU",   "POPUP_MENU", "DROPDOWN_MENU", "TOOLTIP", "COMBO",   "DND"};
  // The window's own order of types decides: its first type found in `names` wins, and unknown
  // types are skipped.
  for (const auto type : types) {
    for (const auto name : names) {
      const std::string full = "_NET_WM_WINDOW_TYPE_" + std::string(name);
      if (conn.atom(full) == type) return full;
    }
  }
  return {};
}

}  // namespace

std::optional<std::uint32_t> cardinal(const xcb_get_property_reply_t& reply) {
  auto values = cardinals(reply);
  if (values.empty()) return std::nullopt;
  return values.front();
}

std::vector<std::uint32_t> cardinals(const xcb_get_property_reply_t& reply) {
  if (reply.format != 32) return {};
  const auto* data = static_cast<const std::uint32_t*>(
      xcb_get_property_value(const_cast<xcb_get_property_reply_t*>(&reply)));
  return std::vector<std::uint32_t>(data, data + reply.value_len);
}

std::optional<std::string> bytes(const xcb_get_property_reply_t& reply) {
  if (reply.format != 8) return std::nullopt;
  const auto* data = static_cast<const char*>(
      xcb_get_property_value(const_cast<xcb_get_property_reply_t*>(&reply)));
  return std::string(data, reply.value_len);
}

void fill(X11Window& w, const Replies& r, X11Connection& conn) {
  w.title = title(r, conn);
  if (const auto* pid = get(r.pid)) {
    // Only 1 to 0x7fffffff is kept, so the cast gives a positive pid.
    if (auto v = cardinal(*pid); v && *v > 0 && *v <= 0x7fffffffu) {
      w.pid = static_cast<ProcessID>(*v);
    }
  }
  std::vector<std::uint32_t> states;
  if (const auto* s = get(r.state)) states = cardinals(*s);
  // With no state property, `states` is empty and every flag reads false.
  auto has = [&](const char* name) {
    return std::ranges::find(states, conn.atom(name)) != states.end();
  };
  w.hidden = has("_NET_WM_STATE_HIDDEN");
  std::string type;
  if (const auto* t = get(r.type)) type = firstKnownType(cardinals(*t), conn);
  // firstKnownType returns only names that are also in windowKindNamed's table (both list the same
  // 14 types), so dereferencing its result is safe.
  w.kind = type.empty() ? WindowKind::normal : *windowKindNamed(type);
  w.layer = windowLayer(w.kind, has("_NET_WM_STATE_ABOVE"), has("_NET_WM_STATE_BELOW"));
  // windowRole gets the full type name, or an empty one when the window is untyped.
  if (const char* role = windowRole(type, has("_NET_WM_STATE_MODAL"), w.overrideRedirect)) {
    w.role = role;
  }
  if (const auto* t = get(r.transientFor)) {
    // A parent of None means the window is not transient for any window.
    if (auto parent = cardinal(*t); parent && *parent != XCB_NONE) w.transientFor = *parent;
  }
  if (const auto* o = get(r.opacity)) {
    if (auto v = cardinal(*o)) w.alpha = opacityFraction(*v);
  }
}

std::map<std::uint32_t, ProcessID> clientPids(const xcb_res_query_client_ids_reply_t& reply,
                                              std::uint32_t idMask) {
  std::map<std::uint32_t, ProcessID> pids;
  auto* mutableReply = const_cast<xcb_res_query_client_ids_reply_t*>(&reply);
  for (auto it = xcb_res_query_client_ids_ids_iterator(mutableReply); it.rem > 0;
       xcb_res_client_id_value_next(&it)) {
    // Only local-client-PID entries count; a value shorter than 4 bytes cannot hold a pid.
    if (it.data->spec.mask != XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID || it.data->length < 4) {
      continue;
    }
    const std::uint32_t pid = *xcb_res_client_id_value_value(it.data);
    if (pid > 0 && pid <= 0x7fffffffu) {
      // Clearing the `idMask` bits gives the client base. A later entry for the same base
      // overwrites an earlier one.
      pids[it.data->spec.client & ~idMask] = static_cast<ProcessID>(pid);
    }
  }
  return pids;
}

std::optional<Rect> workArea(const xcb_get_property_reply_t& reply, std::uint32_t desktop) {
  const auto values = cardinals(reply);
  // Each desktop takes four cardinals (x, y, width, height). For example, desktop 2 reads values 8
  // to 11, so the property needs at least 12 of them.
  const std::size_t at = static_cast<std::size_t>(desktop) * 4;
  if (values.size() < at + 4) return std::nullopt;
  return Rect{static_cast<double>(values[at]), static_cast<double>(values[at + 1]),
              static_cast<double>(values[at + 2]), static_cast<double>(values[at + 3])};
}

}  // namespace nimbra::x11::PropertyReads
