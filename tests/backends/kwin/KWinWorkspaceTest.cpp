/*
 * Checks how `KWinWorkspace` turns reports into workspace events, activates windows by asking a
 * callback with KWin ids, and reports the frontmost and own application. It also checks how
 * `KWinAccessibility` shows a process's windows and how `applicationsOf` names applications. The
 * fixture wires a poll loop, a window server and a workspace, and counts every event of five
 * kinds. `feed` updates the server before the workspace and then runs the loop briefly, so events
 * queued on the loop are counted too.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "backends/kwin/KWinAccessibility.h"
#include "backends/kwin/KWinApplications.h"
#include "backends/kwin/KWinWorkspace.h"
#include "backends/linux/PollMainLoop.h"

namespace nimbra::kwin {
namespace {

// Makes every window ordinary, with its id as its caption, keeping the vector's order as the
// report's bottom-to-top order.
KWinSnapshot snapshot(const std::string& why, std::vector<std::pair<std::string, ProcessID>> windows,
                      const std::string& active = "") {
  KWinSnapshot s;
  s.why = why;
  s.active = active;
  for (const auto& [id, pid] : windows) {
    KWinWindow w;
    w.id = id;
    w.pid = pid;
    w.ordinary = true;
    w.caption = id;
    s.windows.push_back(w);
  }
  return s;
}

class KWinWorkspaceTest : public ::testing::Test {
 protected:
  // `activated_` collects every KWin id that the workspace asks to activate, and the string is the
  // bundle id this process is given.
  KWinWorkspaceTest()
      : windows_(KWinWindowServer::Layout{}),
        workspace_(windows_, loop_, [this](const std::string& id) { activated_.push_back(id); }, "com.example.Focus",
                   ApplicationFolders{}) {
    for (auto e : {WorkspaceEvent::applicationActivated, WorkspaceEvent::applicationLaunched,
                   WorkspaceEvent::applicationTerminated, WorkspaceEvent::stackingChanged,
                   WorkspaceEvent::windowsChanged}) {
      // The returned connections are held as long as the fixture lives.
      connections_.push_back(workspace_.subscribe(e, [this, e] { ++seen_[e]; }));
    }
  }

  // Feeds a report as the platform does and returns the events it caused.
  std::map<WorkspaceEvent, int> feed(const KWinSnapshot& s) {
    // Cleared first, so the result holds only this report's events.
    seen_.clear();
    windows_.update(s);
    workspace_.handleReport(s);
    // Five milliseconds let the loop deliver what the report queued; counts are compared exactly,
    // so an event that arrives late would be missed.
    loop_.runFor(std::chrono::milliseconds(5));
    return seen_;
  }

  // Declared before `windows_` and `workspace_` so it is built before them, because the
  // workspace's initializer takes it.
  linux_backend::PollMainLoop loop_;
  KWinWindowServer windows_;
  KWinWorkspace workspace_;
  std::vector<std::string> activated_;
  std::vector<Connection> connections_;
  std::map<WorkspaceEvent, int> seen_;
};

TEST_F(KWinWorkspaceTest, ReportsBecomeTheEventsOfWhatChangedEachOnce) {
  using E = WorkspaceEvent;
  // Two pids of processes that surely run serve as two applications.
  const ProcessID self = ::getpid();
  const ProcessID parent = ::getppid();
  struct Case {
    KWinSnapshot report;
    std::map<E, int> events;
  };
  // A first window of a new pid launches an application. A focus change with a restack gives
  // activation and stacking, and a geometry change only changes windows. The last report keeps
  // only `{c}`, so this process's windows are gone and it terminates once.
  const Case cases[] = {
      {snapshot("added", {{"{a}", self}}), {{E::windowsChanged, 1}, {E::stackingChanged, 1}, {E::applicationLaunched, 1}}},
      // A second window of a known process launches nothing.
      {snapshot("added", {{"{a}", self}, {"{b}", self}}), {{E::windowsChanged, 1}, {E::stackingChanged, 1}}},
      {snapshot("activated", {{"{b}", self}, {"{a}", self}}, "{a}"), {{E::applicationActivated, 1}, {E::stackingChanged, 1}}},
      {snapshot("geometry", {{"{b}", self}, {"{a}", self}}), {{E::windowsChanged, 1}}},
      {snapshot("added", {{"{b}", self}, {"{a}", self}, {"{c}", parent}}),
       {{E::windowsChanged, 1}, {E::stackingChanged, 1}, {E::applicationLaunched, 1}}},
      {snapshot("removed", {{"{c}", parent}}),
       {{E::windowsChanged, 1}, {E::stackingChanged, 1}, {E::applicationTerminated, 1}}},
  };
  // Every report must give exactly its own events, each the expected number of times; an extra
  // event fails as well.
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(feed(cases[i].report), cases[i].events) << "report " << i;
  EXPECT_TRUE(workspace_.announcesWindowChanges());
}

TEST_F(KWinWorkspaceTest, ActivationNamesKWinsWindowAndTheFrontmostIsTheActiveWindowsOwner) {
  const ProcessID parent = ::getppid();
  // `{front}` is reported last and so lies in front, while KWin's active window is `{back}`. The
  // view lists front first, so index 1 is `{back}`.
  feed(snapshot("start", {{"{back}", parent}, {"{front}", parent}}, "{back}"));
  const auto view = windows_.view();
  ASSERT_EQ(view.windows.size(), 2u);
  EXPECT_TRUE(workspace_.activate(parent, view.windows[1].number));
  // With no window number, the process's frontmost window, `{front}`, is activated.
  EXPECT_TRUE(workspace_.activate(parent, std::nullopt)) << "the process's frontmost window";
  // Both failing calls return false without calling the callback, so only two ids are collected.
  EXPECT_FALSE(workspace_.activate(parent, 9999)) << "an unknown window";
  EXPECT_FALSE(workspace_.activate(4242424, std::nullopt)) << "a process without windows";
  EXPECT_EQ(activated_, (std::vector<std::string>{"{back}", "{front}"}));
  // The frontmost application is the owner of the active window `{back}`, not of the window in
  // front.
  const auto front = workspace_.frontmostApplication();
  ASSERT_TRUE(front);
  EXPECT_EQ(front->pid, parent);
  const auto own = workspace_.application(::getpid());
  ASSERT_TRUE(own);
  EXPECT_EQ(own->bundleID, "com.example.Focus");
  // This process is named by the bundle id given to the workspace and gets the accessory policy.
  EXPECT_EQ(own->policy, ActivationPolicy::accessory);
}

// A menu or tooltip of the process lies in front of its windows in the
// list (for the transient rule), yet it is never taken for the process's
// window: not activated for it, not its focused window nor one of its windows.
TEST_F(KWinWorkspaceTest, AProcessesMenuInFrontIsNeverTakenForItsWindow) {
  const ProcessID parent = ::getppid();
  // `{other}` is no listed window, so no window of the process is active.
  auto s = snapshot("start", {{"{window}", parent}, {"{menu}", parent}}, "{other}");
  s.windows[1].ordinary = false;
  s.windows[1].role = kWindowRoleMenu;
  s.windows[1].transientFor = "{window}";
  feed(s);
  ASSERT_EQ(windows_.view().windows.size(), 2u) << "the menu is listed";
  EXPECT_TRUE(workspace_.activate(parent, std::nullopt));
  // The menu lies in front, yet the frontmost window chosen is `{window}`.
  EXPECT_EQ(activated_, (std::vector<std::string>{"{window}"}));

  KWinAccessibility ax(windows_, workspace_);
  const ElementRef app = ax.applicationElement(parent);
  const auto focused = ax.attribute(app, AXAttribute::focusedWindow);
  ASSERT_TRUE(focused.has_value());
  // The view lists the menu first and the window second.
  const auto windowNumber = windows_.view().windows[1].number;  // front to back: the window second
  EXPECT_EQ(std::get<AXElement>(*focused).ref, ax.windowElement(windowNumber));
  const auto list = ax.attribute(app, AXAttribute::windows);
  ASSERT_TRUE(list.has_value());
  // Only the window is counted, not the menu.
  EXPECT_EQ(std::get<AXList>(*list).size(), 1u);
}

TEST(KWinApplications, NamedThroughTheirDesktopEntryElseTheirProcess) {
  // The pid in the folder's name keeps parallel runs apart.
  const auto root = std::filesystem::temp_directory_path() / ("nimbra-kwin-apps-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "apps");
  std::filesystem::create_directories(root / "proc/41");
  std::filesystem::create_directories(root / "proc/42");
  std::ofstream(root / "proc/41/comm") << "editor-bin\n";
  std::ofstream(root / "proc/42/comm") << "viewer-bin\n";
  std::ofstream(root / "apps/org.example.Editor.desktop")
      << "[Desktop Entry]\nType=Application\nName=Editor\nName[de]=Bearbeiter\nIcon=accessories-text-editor\n";
  // The first applications folder does not exist and must be skipped; the second string is the
  // root that stands for `/proc`.
  ApplicationFolders folders{{root / "missing", root / "apps"}, (root / "proc").string()};

  KWinWindowServer server(KWinWindowServer::Layout{});
  // Pid 43 has no folder under `proc`, so `{gone}` gives no application.
  auto s = snapshot("start", {{"{viewer}", 42}, {"{editor}", 41}, {"{gone}", 43}});
  s.windows[0].resourceClass = "viewer";
  s.windows[1].desktopFile = "org.example.Editor";
  s.windows[1].resourceClass = "editor";
  server.update(s);
  const auto apps = applicationsOf(server.view(), folders);
  ASSERT_EQ(apps.size(), 2u) << "a process that no longer runs is no application";
  // The editor comes first, the reverse of the snapshot's order.
  EXPECT_EQ(apps[0].bundleID, "org.example.Editor");
  // `Name` is used, not the localised `Name[de]`.
  EXPECT_EQ(apps[0].localizedName, "Editor");
  EXPECT_EQ(apps[0].iconName, "accessories-text-editor");
  // Without a desktop entry, the resource class gives the bundle id, and the `comm` file, with its
  // trailing newline cut, gives the name.
  EXPECT_EQ(apps[1].bundleID, "viewer");
  EXPECT_EQ(apps[1].localizedName, "viewer-bin");
  EXPECT_EQ(apps[1].policy, ActivationPolicy::regular);
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace nimbra::kwin
