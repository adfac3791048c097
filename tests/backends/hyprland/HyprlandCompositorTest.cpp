// Hyprland's dispatch syntax, focus, the shortcut's bindings and the events'
// announcements, against a stand-in Hyprland.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "backends/hyprland/HyprlandCompositor.h"
#include "backends/hyprland/HyprlandHotkeys.h"
#include "backends/hyprland/StandIn.h"
#include "backends/linux/PollMainLoop.h"

namespace nimbra::hyprland {
namespace {

using namespace std::chrono_literals;

// A Hyprland that carries out requests in one syntax only and refuses the
// other, as a Lua-configured one refuses old dispatches and an older one
// knows no Lua.
StandIn::Answer speaking(DispatchSyntax syntax, std::string status) {
  // Answers status with the given text, a fixed version and empty monitor and client lists; any
  // other request counts as Lua when it contains "hl.", and gets "ok" only when that matches the
  // chosen syntax, else the refusal text.
  return [syntax, status](const std::string& r) -> std::string {
    if (r == "j/status") return status;
    if (r == "j/version") return R"({"tag": "v0.56.2"})";
    if (r == "j/monitors" || r == "j/clients") return "[]";
    const bool lua = r.find("hl.") != std::string::npos;
    return lua == (syntax == DispatchSyntax::lua) ? "ok" : "Invalid dispatcher";
  };
}

TEST(HyprlandCompositorTest, TheStatusSaysWhichSyntaxToSpeak) {
  struct Case {
    const char* answer;
    DispatchSyntax expected;
  };
  // Lua is found under configProvider, config.provider or configLanguage in any letter case; a
  // plugin named lua, a stray title, or an unreadable or empty answer leaves the word syntax.
  for (const auto& c : std::vector<Case>{
           {R"({"configProvider": "lua", "version": "0.56.2"})", DispatchSyntax::lua},
           {R"({"config": {"provider": "Lua"}})", DispatchSyntax::lua},
           {R"({"configLanguage": "LUA"})", DispatchSyntax::lua},
           {R"({"config": {"provider": "hyprlang"}, "plugins": ["lua"]})", DispatchSyntax::words},
           {R"({"configProvider": "hyprlang"})", DispatchSyntax::words},
           {R"({"title": "lua"})", DispatchSyntax::words},
           {"unknown request", DispatchSyntax::words},
           {"", DispatchSyntax::words},
       }) {
    EXPECT_EQ(syntaxOfStatus(c.answer), c.expected) << c.answer;
  }
  // Both forms carry the same address string; only the wrapping differs.
  EXPECT_EQ(focusRequest(DispatchSyntax::words, 0x5f1a), "dispatch focuswindow address:0x5f1a");
  EXPECT_EQ(focusRequest(DispatchSyntax::lua, 0x5f1a),
            "dispatch hl.dsp.focus({ window = \"address:0x5f1a\" })");
}

TEST(HyprlandCompositorTest, ARefusedFocusIsTriedInTheOtherSyntaxWhichIsThenKept) {
  // The status names no configuration, yet Hyprland reads Lua.
  StandIn hyprland(speaking(DispatchSyntax::lua, "unknown request"));
  HyprlandIpc ipc(hyprland.folder());
  // The compositor asks for the status when it is built, which is the first recorded request.
  HyprlandCompositor compositor(ipc);
  EXPECT_EQ(compositor.syntax(), DispatchSyntax::words);
  EXPECT_TRUE(compositor.focusWindow(0x5f1a));
  // The word form was refused and the Lua form succeeded, so the compositor now keeps Lua.
  EXPECT_EQ(compositor.syntax(), DispatchSyntax::lua);
  EXPECT_TRUE(compositor.focusWindow(0x5f1b));
  const auto requests = hyprland.requests();
  // status, the refused old form, the Lua form, then Lua straight away.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[1], "dispatch focuswindow address:0x5f1a");
  EXPECT_EQ(requests[3], "dispatch hl.dsp.focus({ window = \"address:0x5f1b\" })");
}

TEST(HyprlandCompositorTest, AFocusRefusedInBothSyntaxesFails) {
  // Every request, the status included, gets a refusal, so neither focus form can succeed.
  StandIn hyprland([](const std::string&) { return std::string("no such window"); });
  HyprlandIpc ipc(hyprland.folder());
  HyprlandCompositor compositor(ipc);
  EXPECT_FALSE(compositor.focusWindow(0x5f1a));
  // A focus that fails in both syntaxes leaves the syntax where it was.
  EXPECT_EQ(compositor.syntax(), DispatchSyntax::words);
}

TEST(HyprlandCompositorTest, EventsAreAnnouncedOnceOnALaterTurn) {
  StandIn hyprland(speaking(DispatchSyntax::words, "{}"));
  HyprlandIpc ipc(hyprland.folder());
  HyprlandCompositor compositor(ipc);
  linux_backend::PollMainLoop loop;
  wayland::CompositorWorkspace workspace(compositor, loop, std::nullopt);
  using E = WorkspaceEvent;
  std::map<E, int> seen;
  // Subscriptions are held for the whole test.
  std::vector<Connection> connections;
  for (const auto e : {E::applicationActivated, E::windowsChanged, E::stackingChanged}) {
    connections.push_back(workspace.subscribe(e, [&seen, e] { ++seen[e]; }));
  }
  struct Case {
    Event event;
    std::map<E, int> expected;
  };
  const std::map<E, int> all = {{E::applicationActivated, 1}, {E::windowsChanged, 1}, {E::stackingChanged, 1}};
  const std::map<E, int> changedAndStacking = {{E::windowsChanged, 1}, {E::stackingChanged, 1}};
  // A focus change raises activation and stacking; opening, closing, moving, floating and full
  // screen raise windows and stacking; a title raises windows only; workspace, monitor and special
  // workspace changes raise all three; layout and config reloads raise none.
  for (const auto& c : std::vector<Case>{
           {{"activewindowv2", "5f1a"}, {{E::applicationActivated, 1}, {E::stackingChanged, 1}}},
           {{"openwindow", "5f1a,1,foot,title"}, changedAndStacking},
           {{"closewindow", "5f1a"}, changedAndStacking},
           {{"movewindowv2", "5f1a,2,2"}, changedAndStacking},
           {{"changefloatingmode", "5f1a,1"}, changedAndStacking},
           {{"fullscreen", "1"}, changedAndStacking},
           {{"windowtitlev2", "5f1a,new title"}, {{E::windowsChanged, 1}}},
           {{"workspacev2", "2,2"}, all},
           {{"focusedmonv2", "DP-1,1"}, all},
           {{"activespecialv2", "-98,special:scratch,DP-1"}, all},
           {{"activelayout", "keyboard,English"}, {}},
           {{"configreloaded", ""}, {}},
       }) {
    SCOPED_TRACE(c.event.name);
    // Counts are reset so that each case is judged on its own.
    seen.clear();
    // Each event is routed three times before the loop runs, and a count of 1 below shows those
    // repeats are folded into one announcement.
    for (int i = 0; i < 3; ++i) routeEvent(c.event, workspace);
    EXPECT_TRUE(seen.empty());  // never inline
    // 20 ms gives the loop a turn to run the announcements routing queued.
    loop.runFor(20ms);
    EXPECT_EQ(seen, c.expected);
  }
}

TEST(HyprlandHotkeysTest, TheShortcutIsBoundInHyprlandsSyntaxAndUnboundAtTheEnd) {
  // Control, option and command map to CTRL, ALT and SUPER; a key with no modifier is refused.
  const auto combo = hyprlandCombo(Key::f, kControl | kOption | kCommand);
  ASSERT_TRUE(combo);
  EXPECT_EQ(bindRequest(DispatchSyntax::words, *combo, "/usr/bin/brisval-nimbra --toggle"),
            "keyword bind CTRL ALT SUPER,F,exec,/usr/bin/brisval-nimbra --toggle");
  EXPECT_EQ(bindRequest(DispatchSyntax::lua, *combo, "/usr/bin/brisval-nimbra --toggle"),
            "eval hl.bind(\"CTRL + ALT + SUPER + F\", hl.dsp.exec_cmd(\"/usr/bin/brisval-nimbra "
            "--toggle\"))");
  EXPECT_EQ(unbindRequest(DispatchSyntax::lua, *combo), "eval hl.unbind(\"CTRL + ALT + SUPER + F\")");
  EXPECT_FALSE(hyprlandCombo(Key::f, 0));

  // The status names Lua, so the hotkeys bind in Lua from the start.
  StandIn hyprland(speaking(DispatchSyntax::lua, R"({"configProvider": "lua"})"));
  HyprlandIpc ipc(hyprland.folder());
  HyprlandCompositor compositor(ipc);
  {
    HyprlandHotkeys hotkeys(compositor, "/usr/bin/brisval-nimbra");
    ASSERT_TRUE(hotkeys.registerHotkey(Key::f, kControl | kOption | kCommand));
    // A config reload means Hyprland dropped the binding, so it is bound a second time.
    hotkeys.handleEvent(Event{"configreloaded", ""});  // Hyprland dropped it: bound again
    // The hint gives the program's file name without its folder, in Lua syntax.
    EXPECT_EQ(hotkeys.configurationHint(Key::f, kControl | kOption | kCommand),
              "hl.bind(\"CTRL + ALT + SUPER + F\", hl.dsp.exec_cmd(\"brisval-nimbra --toggle\"))");
  }
  // Two binds, one at registration and one after the reload, and one unbind when the hotkeys
  // object left its scope.
  int binds = 0;
  int unbinds = 0;
  for (const auto& r : hyprland.requests()) {
    binds += r.starts_with("eval hl.bind(") ? 1 : 0;
    unbinds += r.starts_with("eval hl.unbind(") ? 1 : 0;
  }
  EXPECT_EQ(binds, 2);
  EXPECT_EQ(unbinds, 1);
}

TEST(HyprlandHotkeysTest, AProgramPathTheShellOrLuaWouldReadIsNeverSent) {
  StandIn hyprland(speaking(DispatchSyntax::words, "{}"));
  HyprlandIpc ipc(hyprland.folder());
  HyprlandCompositor compositor(ipc);
  // A space, a quote, a shell substitution or a comma in the path makes registration refused
  // before anything is sent.
  for (const char* path : {"/home/a b/brisval-nimbra", "/tmp/x\";os.exit()--", "/tmp/$(id)", "/tmp/x,exec"}) {
    HyprlandHotkeys hotkeys(compositor, path);
    const auto ref = hotkeys.registerHotkey(Key::f, kControl | kOption | kCommand);
    ASSERT_FALSE(ref) << path;
    EXPECT_EQ(ref.error(), kHotkeyRefused);
  }
  // No bind request reached Hyprland for any of these paths.
  for (const auto& r : hyprland.requests()) EXPECT_FALSE(r.starts_with("keyword bind")) << r;
  // A path of letters, digits and / _ . + - is accepted.
  EXPECT_TRUE(plainPath("/usr/lib/brisval-nimbra/brisval-nimbra_1.2+b3"));
}

TEST(HyprlandHotkeysTest, AGoneHyprlandIsNoServerAndARefusalIsRefused) {
  std::filesystem::path folder;
  {
    // Answers the version request and refuses everything else, the bind included.
    StandIn refusing([](const std::string& r) {
      return r == "j/version" ? std::string("{}") : std::string("error: bad bind");
    });
    HyprlandIpc ipc(refusing.folder());
    HyprlandCompositor compositor(ipc);
    HyprlandHotkeys hotkeys(compositor, "/usr/bin/brisval-nimbra");
    const auto refused = hotkeys.registerHotkey(Key::f, kControl | kOption | kCommand);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), kHotkeyRefused);
    // The folder is kept for after the StandIn is destroyed, which closes its sockets and removes
    // the folder.
    folder = refusing.folder();
  }
  // With nothing listening, registration fails as no server rather than as a refusal.
  HyprlandIpc gone(folder);
  HyprlandCompositor compositor(gone);
  HyprlandHotkeys hotkeys(compositor, "/usr/bin/brisval-nimbra");
  const auto none = hotkeys.registerHotkey(Key::f, kControl | kOption | kCommand);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), kHotkeyNoServer);
}

}  // namespace
}  // namespace nimbra::hyprland
