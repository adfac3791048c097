#pragma once

#include "platform/Accessibility.h"
#include "platform/HotkeyService.h"
#include "platform/LoginItems.h"
#include "platform/MainLoop.h"
#include "platform/PanelHost.h"
#include "platform/SettingsStore.h"
#include "platform/SystemPreferences.h"
#include "platform/Updater.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

namespace nimbra {

// Everything the core may ask of the desktop, handed to it as one bundle.
// Cheap to copy: core objects keep their own copy of the bundle, never a
// reference to the caller's. The services themselves outlive every core
// object built on them.
struct Platform {
  MainLoop& loop;
  WorkQueueFactory& queues;
  WindowServer& windows;
  PanelHost& panels;
  Workspace& workspace;
  Accessibility& accessibility;
  HotkeyService& hotkeys;
  LoginItems& loginItems;
  SettingsDomains& settings;
  Updater& updater;
  SystemPreferences& system;
};

}  // namespace nimbra
