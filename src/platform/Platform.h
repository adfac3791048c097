#pragma once

#include "platform/Accessibility.h"
#include "platform/HotkeyService.h"
#include "platform/LoginItems.h"
#include "platform/MainLoop.h"
#include "platform/PanelHost.h"
#include "platform/SettingsStore.h"
#include "platform/Updater.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

namespace nimbra {

// Everything the core may ask of the desktop, handed to it as one bundle. The
// services outlive every core object built on them.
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
};

}  // namespace nimbra
