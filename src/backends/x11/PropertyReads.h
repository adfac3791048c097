#pragma once

// Turning property and X-Resource replies into the fields of an X11Window.
// A reply that is missing, an error, or of an unexpected type or format
// reads as an absent value.

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Identifiers.h"
#include "backends/x11/X11Connection.h"

namespace nimbra::x11 {

struct X11Window;

namespace PropertyReads {

using PropertyReply = std::expected<XcbPtr<xcb_get_property_reply_t>, ReplyError>;

// How much of a title is asked for, in 32-bit units: 4 KiB. A longer title
// costs no more than that to read, whatever its window set.
inline constexpr std::uint32_t kTitleLongs = 1024;

struct Replies {
  PropertyReply netName, wmName, pid, state, type, opacity, transientFor;
};

// Title, process (_NET_WM_PID), kind, layer, hidden, alpha, role and the
// window it is transient for of `window`; the role also needs whether the
// window is override-redirect, which `window.overrideRedirect` holds already.
void fill(X11Window& window, const Replies& replies, X11Connection& conn);

// The process of each client in an X-Resource answer, by client base (an
// id of the client with the bits of `idMask` cleared).
std::map<std::uint32_t, ProcessID> clientPids(const xcb_res_query_client_ids_reply_t& reply,
                                              std::uint32_t idMask);

std::optional<std::uint32_t> cardinal(const xcb_get_property_reply_t& reply);
std::vector<std::uint32_t> cardinals(const xcb_get_property_reply_t& reply);
// An 8-bit text property (any type), as sent.
std::optional<std::string> bytes(const xcb_get_property_reply_t& reply);

// _NET_WORKAREA's rectangle for `desktop`.
std::optional<Rect> workArea(const xcb_get_property_reply_t& reply, std::uint32_t desktop);

}  // namespace PropertyReads
}  // namespace nimbra::x11
