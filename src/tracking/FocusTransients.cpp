#include "tracking/FocusTransients.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "tracking/RawFields.h"

namespace nimbra::FocusTransients {
namespace {

// Roles that stay clear for their process without naming a parent: a modal
// dialog blocks the whole application, and menus, popups and tooltips only
// ever belong to what is being worked in.
bool clearByRole(const RawValue& role) {
  const auto text = RawFields::text(role);
  if (!text) return false;
  for (std::string_view r : {kWindowRoleModalDialog, kWindowRoleMenu, kWindowRolePopup,
                             kWindowRoleTooltip}) {
    if (*text == r) return true;
  }
  return false;
}

}  // namespace

std::optional<Rect> frameOf(const RawWindowRecord& record) {
  if (!record.bounds) return std::nullopt;
  const auto x = RawFields::number(record.bounds->x);
  const auto y = RawFields::number(record.bounds->y);
  const auto w = RawFields::number(record.bounds->width);
  const auto h = RawFields::number(record.bounds->height);
  if (!x || !y || !w || !h) return std::nullopt;
  const Rect frame{*x, *y, *w, *h};
  // Written so that NaN fails.
  if (!frame.isFinite() || !(frame.width > 0 && frame.height > 0)) return std::nullopt;
  return frame;
}

std::vector<Transient> of(const WindowList& list, WindowNumber locked, ProcessID pid) {
  std::set<WindowNumber> served{locked};
  std::set<WindowNumber> found;
  // A dialog's own dialog may be listed before its parent is known to be
  // clear, so the list is read again until nothing new turns up.
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& r : list) {
      const auto number = RawFields::integer<WindowNumber>(r.number);
      const auto owner = RawFields::integer<ProcessID>(r.ownerPID);
      if (!number || *number == locked || !owner || *owner != pid || found.contains(*number)) continue;
      const auto parent = RawFields::integer<WindowNumber>(r.transientFor);
      if (clearByRole(r.role) || (parent && served.contains(*parent))) {
        found.insert(*number);
        served.insert(*number);
        grew = true;
      }
    }
  }
  std::vector<Transient> out;
  for (const auto& r : list) {
    const auto number = RawFields::integer<WindowNumber>(r.number);
    if (!number || !found.contains(*number)) continue;
    if (std::any_of(out.begin(), out.end(), [&](const Transient& t) { return t.number == *number; })) continue;
    out.push_back(Transient{*number, frameOf(r)});
  }
  return out;
}

WindowNumber backmost(const WindowList& list, WindowNumber locked,
                      const std::vector<Transient>& transients) {
  bool lockedSeen = false;
  WindowNumber back = locked;
  for (const auto& r : list) {
    const auto number = RawFields::integer<WindowNumber>(r.number);
    if (!number) continue;
    if (*number == locked) {
      lockedSeen = true;
      continue;
    }
    const bool isTransient = std::any_of(transients.begin(), transients.end(),
                                         [&](const Transient& t) { return t.number == *number; });
    if (lockedSeen && isTransient) back = *number;
  }
  return back;
}

}  // namespace nimbra::FocusTransients
