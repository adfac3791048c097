/*
 * Converts raw window-server records into the program's window types. Each function walks the
 * records once in order and skips entries whose needed fields are missing or cannot be
 * represented, as RawFields decides. core() gathers the fields a real window needs. For focus
 * choices, offeredForPinning and an application look-up cached per process then decide which
 * windows are offered.
 */
#include "tracking/WindowRecords.h"

#include <map>

#include "tracking/RawFields.h"
#include "model/UnicodeText.h"

namespace nimbra::WindowRecords {

namespace {

// The fields an entry needs to be a real window: number, owner, layer and
// both sides of its bounds.
struct WindowCore {
  WindowNumber number;
  ProcessID ownerPID;
  std::int64_t layer;
  double width;
  double height;
};

// Absent when any integer field fails RawFields::integer (wrong kind, not finite, out of range),
// or when the bounds or either side are missing. The sides are not range-checked here, so NaN or
// negative sizes pass to the callers' own tests.
std::optional<WindowCore> core(const RawWindowRecord& r) {
  const auto number = RawFields::integer<WindowNumber>(r.number);
  const auto owner = RawFields::integer<ProcessID>(r.ownerPID);
  const auto layer = RawFields::integer<std::int64_t>(r.layer);
  if (!number || !owner || !layer || !r.bounds) return std::nullopt;
  const auto width = RawFields::number(r.bounds->width);
  const auto height = RawFields::number(r.bounds->height);
  if (!width || !height) return std::nullopt;
  return WindowCore{*number, *owner, *layer, *width, *height};
}

// Rejects non-positive numbers or owners, the program's own windows and any layer other than 0.
// Example: 150x300 fails on width (below 160); 200x110 passes.
bool offeredForPinning(const WindowCore& w, ProcessID ownPID, std::optional<double> alpha) {
  if (w.number <= 0 || w.ownerPID <= 0 || w.ownerPID == ownPID || w.layer != 0) return false;
  // Written so that NaN fails.
  if (!(w.width >= kMinChoiceWidth && w.height >= kMinChoiceHeight)) return false;
  // A missing alpha counts as visible; a NaN alpha fails the comparison and is refused.
  return !alpha || *alpha >= kMinAlpha;
}

}  // namespace

std::vector<WindowNumber> windowNumbers(const std::vector<RawWindowRecord>& records) {
  std::vector<WindowNumber> numbers;
  numbers.reserve(records.size());
  for (const auto& r : records) {
    // Records without a usable number are dropped, so the result may be shorter than the input.
    if (auto n = RawFields::integer<WindowNumber>(r.number)) numbers.push_back(*n);
  }
  return numbers;
}

std::vector<NimbraWindowInfo> windowInfo(const std::vector<RawWindowRecord>& records) {
  std::vector<NimbraWindowInfo> info;
  info.reserve(records.size());
  for (const auto& r : records) {
    const auto number = RawFields::integer<WindowNumber>(r.number);
    const auto owner = RawFields::integer<ProcessID>(r.ownerPID);
    if (!number || !owner) continue;
    NimbraWindowInfo w;
    w.number = *number;
    w.ownerPID = *owner;
    w.name = RawFields::text(r.name).value_or(std::string{});
    // -1 for a missing layer keeps such entries from looking like ordinary layer-0 windows.
    w.layer = RawFields::integer<std::int64_t>(r.layer).value_or(-1);
    if (r.bounds) {
      w.width = RawFields::number(r.bounds->width).value_or(0.0);
      w.height = RawFields::number(r.bounds->height).value_or(0.0);
    }
    info.push_back(std::move(w));
  }
  return info;
}

std::vector<NimbraWindowChoice> focusChoices(const std::vector<RawWindowRecord>& records,
                                             ProcessID ownPID, const AppLookup& application) {
  std::vector<NimbraWindowChoice> choices;
  // One look-up per process and call; the list holds many windows per app.
  std::map<ProcessID, std::optional<RunningApp>> apps;
  for (const auto& r : records) {
    const auto w = core(r);
    if (!w || !offeredForPinning(*w, ownPID, RawFields::number(r.alpha))) continue;

    // try_emplace stores an empty optional the first time a process is seen. The look-up runs only
    // then, so a process it found nothing for is not asked again. Without a look-up function,
    // every entry stays empty and no choice is made.
    auto [it, inserted] = apps.try_emplace(w->ownerPID);
    if (inserted && application) it->second = application(w->ownerPID);
    const auto& app = it->second;
    // Only regular applications that have not terminated are offered.
    if (!app || app->policy != ActivationPolicy::regular || app->terminated) continue;

    NimbraWindowChoice c;
    c.id = w->number;
    c.pid = w->ownerPID;
    // An empty name would show as a bare " — Title"; treat it as no name.
    c.appName = app->localizedName && !app->localizedName->empty() ? *app->localizedName
                                                                   : kUnnamedApplication;
    // A name that is absent or not text gives an empty title; white space is trimmed from both
    // ends.
    c.windowTitle = std::string(trimmedWhiteSpace(RawFields::text(r.name).value_or(std::string{})));
    c.width = w->width;
    c.height = w->height;
    choices.push_back(std::move(c));
  }
  return choices;
}

std::vector<NimbraWindowCandidate> candidates(const std::vector<RawWindowRecord>& records) {
  std::vector<NimbraWindowCandidate> out;
  out.reserve(records.size());
  for (const auto& r : records) {
    const auto w = core(r);
    if (!w) continue;
    // No filtering beyond core(); usability is judged later by
    // NimbraWindowCandidate::isUsableWindow.
    out.push_back(NimbraWindowCandidate{w->number, w->ownerPID, w->layer, w->width, w->height,
                                        RawFields::number(r.alpha).value_or(1.0)});
  }
  return out;
}

}  // namespace nimbra::WindowRecords
