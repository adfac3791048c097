/*
 * Drives a set of windows on one connection through random changes. The constructor connects and
 * interns the atoms once. Each step walks every slot, opening its window if it is closed or
 * applying one randomly chosen change, then flushes the batch and drops whatever came back. A
 * slot's window id is zero while it is closed. Its minimised flag is kept locally because nothing
 * is read back from the server, and open() relies on that flag. The seed fixes the sequence of
 * choices.
 */
#include "Churn.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace nimbra::soak {

Churn::Churn(const std::string& display, std::size_t windows, std::uint32_t seed)
    : c_(xcb_connect(display.c_str(), nullptr)), slots_(windows), random_(seed) {
  // On a broken connection the root and atoms stay unset; step() returns early in that case, so
  // they are only read after being set here.
  if (!connected()) return;
  // The first screen's root is the parent of every window and the target of the WM_CHANGE_STATE
  // messages.
  root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
  netName_ = atom("_NET_WM_NAME");
  utf8_ = atom("UTF8_STRING");
  netPid_ = atom("_NET_WM_PID");
  changeState_ = atom("WM_CHANGE_STATE");
}

Churn::~Churn() { xcb_disconnect(c_); }

xcb_atom_t Churn::atom(const char* name) {
  // One round trip per atom, paid only in the constructor.
  auto* r = xcb_intern_atom_reply(
      c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  // A failed request gives a null reply, so the atom is NONE; freeing null is harmless.
  const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(r);
  return a;
}

// Both ends are inclusive, so pick(0, 99) yields 100 values.
int Churn::pick(int low, int high) { return std::uniform_int_distribution(low, high)(random_); }

void Churn::openWindow(Slot& slot) {
  slot.window = xcb_generate_id(c_);
  slot.minimised = false;
  // Position 0..900 by 0..500 and size 120..500 by 90..400. No event mask is set, so this client
  // gets no events for these windows.
  xcb_create_window(
      c_, XCB_COPY_FROM_PARENT, slot.window, root_, static_cast<std::int16_t>(pick(0, 900)),
      static_cast<std::int16_t>(pick(0, 500)), static_cast<std::uint16_t>(pick(120, 500)),
      static_cast<std::uint16_t>(pick(90, 400)), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
      XCB_COPY_FROM_PARENT, 0, nullptr);
  // WM_CLASS is instance then class, each NUL-terminated; sizeof counts the literal's own trailing
  // NUL, giving 12 bytes.
  static constexpr char kClass[] = "churn\0Churn";
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, slot.window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      sizeof kClass, kClass);
  const auto pid = static_cast<std::uint32_t>(getpid());
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, slot.window, netPid_, XCB_ATOM_CARDINAL, 32, 1,
                      &pid);
  // Title and properties are set before mapping, so the window manager sees them when it takes the
  // window.
  retitle(slot.window);
  xcb_map_window(c_, slot.window);
}

void Churn::retitle(xcb_window_t window) {
  const std::string title = "churn " + std::to_string(pick(0, 1'000'000));
  const auto size = static_cast<std::uint32_t>(title.size());
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, netName_, utf8_, 8, size, title.data());
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, size,
                      title.data());
}

// Iconic through the window manager, as a desktop's minimise button asks;
// a minimised window comes back by mapping it again.
void Churn::minimise(Slot& slot) {
  if (slot.minimised) {
    xcb_map_window(c_, slot.window);
    slot.minimised = false;
    return;
  }
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = slot.window;
  message.type = changeState_;
  message.data.data32[0] = 3;  // IconicState
  xcb_send_event(c_, 0, root_,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  slot.minimised = true;
}

void Churn::change(Slot& slot) {
  if (!slot.window) return openWindow(slot);
  // The bands are move 0-29, resize 30-44, retitle 45-64, restack 65-79, minimise or restore
  // 80-89, and close 90-99; a roll of 50 retitles.
  const int roll = pick(0, 99);
  if (roll < 30) {
    const std::uint32_t where[] = {static_cast<std::uint32_t>(pick(0, 900)),
                                   static_cast<std::uint32_t>(pick(0, 500))};
    // Values follow the mask's bit order, x before y.
    xcb_configure_window(c_, slot.window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, where);
  } else if (roll < 45) {
    const std::uint32_t size[] = {static_cast<std::uint32_t>(pick(120, 600)),
                                  static_cast<std::uint32_t>(pick(90, 450))};
    xcb_configure_window(c_, slot.window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
  } else if (roll < 65) {
    retitle(slot.window);
  } else if (roll < 80) {
    const std::uint32_t mode[] = {pick(0, 1) ? XCB_STACK_MODE_ABOVE : XCB_STACK_MODE_BELOW};
    xcb_configure_window(c_, slot.window, XCB_CONFIG_WINDOW_STACK_MODE, mode);
  } else if (roll < 90) {
    minimise(slot);
  } else {
    xcb_destroy_window(c_, slot.window);
    // A zero id marks the slot closed, so its next step opens a fresh window; openWindow also
    // clears a stale minimised flag.
    slot.window = 0;
  }
}

void Churn::step() {
  if (!connected()) return;
  for (auto& slot : slots_) {
    change(slot);
    // An opening counts as a change too.
    ++changes_;
  }
  // A single flush sends the whole step's requests together.
  xcb_flush(c_);
  // Nothing is selected, so only errors can arrive; they are dropped.
  while (auto* e = xcb_poll_for_event(c_)) std::free(e);
}

std::vector<xcb_window_t> Churn::open() const {
  std::vector<xcb_window_t> windows;
  for (const auto& slot : slots_) {
    // Closed windows and windows believed minimised are left out.
    if (slot.window && !slot.minimised) windows.push_back(slot.window);
  }
  return windows;
}

}  // namespace nimbra::soak
