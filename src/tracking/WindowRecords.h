#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/WindowServer.h"
#include "platform/Workspace.h"
#include "tracking/NimbraWindowCandidate.h"
#include "tracking/NimbraWindowChoice.h"
#include "tracking/NimbraWindowInfo.h"

// The window list's raw records turned into what the rest of the program
// asks for. Pure: the list and the application look-up are handed in, and
// every function keeps the list's front-to-back order, duplicates included.
namespace nimbra::WindowRecords {

// Smallest window offered for pinning; smaller ones are palettes and strips.
inline constexpr double kMinChoiceWidth = 160;
inline constexpr double kMinChoiceHeight = 110;
// Nearly invisible windows are neither offered nor anchors.
inline constexpr double kMinAlpha = 0.05;
inline constexpr const char* kUnnamedApplication = "Application";

using AppLookup = std::function<std::optional<RunningApp>(ProcessID)>;

// The numbers of the entries that carry one.
std::vector<WindowNumber> windowNumbers(const std::vector<RawWindowRecord>& records);

// Entries with a number and an owner, other fields defaulted.
std::vector<NimbraWindowInfo> windowInfo(const std::vector<RawWindowRecord>& records);

// Ordinary windows of other regular applications, large enough to work in.
// `ownPID` is the program's own process, whose windows are never offered.
std::vector<NimbraWindowChoice> focusChoices(const std::vector<RawWindowRecord>& records,
                                             ProcessID ownPID, const AppLookup& application);

// Entries with number, owner, layer and a size; alpha 1 when absent.
std::vector<NimbraWindowCandidate> candidates(const std::vector<RawWindowRecord>& records);

}  // namespace nimbra::WindowRecords
