/*
 * Formats raw window records as a fixed-width text table. focusChoices runs once to collect the
 * window numbers that can be locked. Each record then becomes a row whose numbers are printed from
 * the raw values, so fractional or out-of-range ones still show.
 */
#include "tracking/WindowTable.h"

#include <cstdio>
#include <set>

#include "model/UnicodeText.h"
#include "tracking/RawFields.h"

namespace nimbra {
namespace {

// Anything but a number prints as "-"; snprintf cuts the text to 63 characters.
std::string number(const RawValue& v, const char* format) {
  const auto d = RawFields::number(v);
  if (!d) return "-";
  char text[64];
  std::snprintf(text, sizeof text, format, *d);
  return text;
}

std::string size(const std::optional<RawBounds>& b) {
  if (!b) return "-";
  return number(b->width, "%.0f") + "x" + number(b->height, "%.0f");
}

std::string row(const std::string& n, const std::string& pid, const std::string& layer,
                const std::string& alpha, const std::string& bounds, const std::string& lock,
                const std::string& title) {
  // Columns are padded to minimum widths and the fixed part is cut at 159 characters. The title is
  // appended afterwards at full length, so long titles are never cut.
  char text[160];
  std::snprintf(text, sizeof text, "%-10s %-8s %5s %5s %-11s %-4s ", n.c_str(), pid.c_str(),
                layer.c_str(), alpha.c_str(), bounds.c_str(), lock.c_str());
  return text + title + "\n";
}

}  // namespace

std::string windowTable(const std::vector<RawWindowRecord>& records, ProcessID ownPid,
                        const WindowRecords::AppLookup& application) {
  std::set<WindowNumber> lockable;
  for (const auto& c : WindowRecords::focusChoices(records, ownPid, application)) {
    lockable.insert(c.id);
  }
  std::string out = row("WINDOW", "PID", "LAYER", "ALPHA", "SIZE", "LOCK", "TITLE");
  for (const auto& r : records) {
    const auto n = RawFields::integer<WindowNumber>(r.number);
    // The lock column needs a number that RawFields::integer accepts. Such a record could never be
    // a focus choice, so a record without one shows "no".
    out += row(number(r.number, "%.0f"), number(r.ownerPID, "%.0f"), number(r.layer, "%.0f"),
               number(r.alpha, "%.2f"), size(r.bounds), n && lockable.contains(*n) ? "yes" : "no",
               printableText(RawFields::text(r.name).value_or("-")));
  }
  return out;
}

}  // namespace nimbra
