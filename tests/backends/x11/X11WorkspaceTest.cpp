/*
 * Tests the workspace backend: how .desktop files identify an application, which URLs may be
 * opened, and, on a private X session, running applications, activation, restack announcements and
 * the URL handler. DesktopFolder makes a throwaway folder of entries. The fixture wires a window
 * server and a workspace over the base's connection and loop, with one entry folder in the C
 * locale. Each subscribed event is counted in a map keyed by the event's enum value, and the
 * subscription handle is kept in a local for the rest of the test.
 */
#include <gmock/gmock.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "X11TestBase.h"
#include "backends/x11/X11Workspace.h"

namespace nimbra::x11 {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A folder of .desktop files that goes away with the test.
class DesktopFolder {
 public:
  DesktopFolder() {
    char pattern[] = "/tmp/nimbra-apps-XXXXXX";
    // mkdtemp fills in the X's in place and creates the directory, so every folder has its own
    // name.
    path_ = mkdtemp(pattern);
  }
  // The folder and every entry in it are removed.
  ~DesktopFolder() { fs::remove_all(path_); }
  void add(const std::string& id, const std::string& body) {
    // The id becomes the file name; each file starts with the entry header and the application
    // type, then the body.
    std::ofstream(path_ / (id + ".desktop")) << "[Desktop Entry]\nType=Application\n" << body;
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

TEST(DesktopApplications, IdentifiesByGtkIdThenStartupClassThenFileName) {
  DesktopFolder first;
  DesktopFolder second;
  first.add(
      "org.example.Editor",
      "Name=Editor\nName[de]=Bearbeiter\nStartupWMClass=ed-main\nIcon=accessories-text-editor\n");
  first.add("viewer", "Name=Viewer\n");
  second.add("viewer", "Name=Hidden by the first folder\n");
  second.add("org.example.Mail", "Name=Mail\n");
  // The first folder is listed first, and the locale de_AT lets a Name[de] key be used when no
  // Name[de_AT] exists.
  const DesktopApplications apps({first.path(), second.path()}, "de_AT.UTF-8");

  struct Case {
    const char* name;
    std::optional<std::string> gtkId;
    std::optional<WmClass> wmClass;
    AppIdentity expected;
  };
  const Case cases[] = {
      {"gtk id with a file",
       "org.example.Mail",
       WmClass{"mail", "Mail"},
       {"org.example.Mail", "Mail"}},
      {"gtk id without a file",
       "org.example.Other",
       WmClass{"o", "Other"},
       {"org.example.Other", "Other"}},
      {"startup class, language fallback",
       std::nullopt,
       WmClass{"x", "ED-MAIN"},
       {"org.example.Editor", "Bearbeiter", "accessories-text-editor"}},
      {"file name, first folder wins",
       std::nullopt,
       WmClass{"viewer", "Viewer"},
       {"viewer", "Viewer"}},
      {"no file: the class", std::nullopt, WmClass{"term", "Term"}, {"Term", "Term"}},
      {"nothing to go by", std::nullopt, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Order of lookup: a GTK id names the application even without a file; otherwise
    // StartupWMClass is matched regardless of case (ED-MAIN finds ed-main); otherwise a file named
    // after the class; otherwise the class itself. A viewer.desktop in the first folder hides the
    // one in the second.
    EXPECT_EQ(apps.identify(c.gtkId, c.wmClass), c.expected);
  }
  // WM_CLASS holds instance then class, each ended by a NUL; the explicit length 11 (5 + 6) keeps
  // the NULs in the string.
  const auto parsed = parseWmClass(std::string("inst\0Class\0", 11));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->instance, "inst");
  EXPECT_EQ(parsed->className, "Class");
  // A value without a NUL separator does not parse.
  EXPECT_FALSE(parseWmClass("no separator"));
}

TEST(OpenURL, OnlyWebFileAndMailLinksAreHandedOn) {
  for (const char* ok :
       {"https://example.org/a?b=c", "HTTP://x", "file:///tmp/a", "mailto:a@b.c"}) {
    EXPECT_TRUE(isOpenableURL(ok)) << ok;
  }
  for (const char* refused : {"", "-e", "--help", "javascript:alert(1)", "https://", "ftp://x",
                              "https://a b", "https://a\nb", "/etc/passwd"}) {
    EXPECT_FALSE(isOpenableURL(refused)) << refused;
  }
}

// No child of this process is left as a zombie (the session's own
// processes still run).
bool noZombieChildren() {
  // Every thread's children file lists child PIDs; the state follows the last ')' and a space in
  // /proc/<pid>/stat, since the command name in parentheses may itself hold spaces or ')'. For
  // "123 (a) b) Z ...", rfind finds the second ')' and the state is 'Z'.
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream children(task.path() / "children");
    for (std::string pid; children >> pid;) {
      std::string stat;
      std::getline(std::ifstream("/proc/" + pid + "/stat"), stat);
      const auto close = stat.rfind(')');
      if (close != std::string::npos && stat.size() > close + 2 && stat[close + 2] == 'Z') {
        return false;
      }
    }
  }
  return true;
}

class X11WorkspaceTest : public X11TestBase {
 protected:
  void SetUp() override {
    startSession();
    // Without a connection the start has already failed; nothing else is built.
    if (!conn) return;
    folder.add("org.example.Editor", "Name=Editor\nStartupWMClass=nimbra-editor\n");
    // The workspace holds the window server by reference; declared after it, it is destroyed
    // first.
    windows = std::make_unique<X11WindowServer>(*conn);
    workspace = std::make_unique<X11Workspace>(*conn, *windows, loop,
                                               DesktopApplications({folder.path()}, "C"));
  }

  // A missing key reads as 0, as operator[] inserts it.
  int count(WorkspaceEvent e) { return counts[static_cast<int>(e)]; }
  Connection counting(WorkspaceEvent e) {
    return workspace->subscribe(e, [this, e] { ++counts[static_cast<int>(e)]; });
  }

  DesktopFolder folder;
  std::unique_ptr<X11WindowServer> windows;
  std::unique_ptr<X11Workspace> workspace;
  std::map<int, int> counts;
};

TEST_F(X11WorkspaceTest, ApplicationsComeAndGoWithTheirWindows) {
  auto launched = counting(WorkspaceEvent::applicationLaunched);
  auto terminated = counting(WorkspaceEvent::applicationTerminated);
  auto editor = window({"--class", "nimbra-editor", "--title", "notes"});
  auto dock = window({"--class", "panel", "--type", "dock"});
  // The editor's class matches the StartupWMClass in the fixture's folder.
  EXPECT_TRUE(runUntil([&] { return count(WorkspaceEvent::applicationLaunched) >= 1; }));

  const auto apps = workspace->runningApplications();
  auto find = [&](pid_t pid) { return std::ranges::find(apps, pid, &RunningApp::pid); };
  ASSERT_NE(find(editor.pid()), apps.end());
  EXPECT_EQ(*find(editor.pid()), (RunningApp{editor.pid(), "org.example.Editor", "Editor",
                                             ActivationPolicy::regular, false}));
  ASSERT_NE(find(dock.pid()), apps.end());
  // A dock-only client counts as an accessory, and with no entry file its bundle ID is its class.
  EXPECT_EQ(find(dock.pid())->policy, ActivationPolicy::accessory);
  EXPECT_EQ(find(dock.pid())->bundleID, "panel");

  const pid_t gone = editor.pid();
  editor.process->stop();
  EXPECT_TRUE(runUntil([&] { return count(WorkspaceEvent::applicationTerminated) == 1; }));
  // A terminated application is still answered for, marked as terminated.
  const auto app = workspace->application(gone);
  ASSERT_TRUE(app);
  EXPECT_TRUE(app->terminated);
  EXPECT_EQ(workspace->ownBundleIdentifier(), "com.brisval.nimbra");
  // The test process itself is listed as an application.
  EXPECT_EQ(workspace->application(getpid())->pid, getpid());
}

TEST_F(X11WorkspaceTest, ActivationBringsTheOtherClientToTheFrontAndIsAnnounced) {
  auto first = window({"--class", "first"});
  auto second = window({"--class", "second"});
  // The window created second starts out in front.
  EXPECT_TRUE(runUntil([&] {
    auto front = workspace->frontmostApplication();
    return front && front->pid == second.pid();
  }));
  auto activated = counting(WorkspaceEvent::applicationActivated);
  ASSERT_TRUE(workspace->activate(first.pid(), std::nullopt));
  EXPECT_TRUE(runUntil([&] {
    auto front = workspace->frontmostApplication();
    return front && front->pid == first.pid() && count(WorkspaceEvent::applicationActivated) > 0;
  }));
  // Running a little longer makes sure the activation is announced only once.
  loop.runFor(50ms);
  EXPECT_EQ(count(WorkspaceEvent::applicationActivated), 1);
  // Numbers in a record are held as doubles.
  EXPECT_EQ(windows->onScreenWindows().front().number, RawValue(double(first.window)));

  // A named window of the process is the one raised.
  ASSERT_TRUE(workspace->activate(second.pid(), WindowNumber{second.window}));
  EXPECT_TRUE(runUntil([&] {
    auto front = workspace->frontmostApplication();
    return front && front->pid == second.pid();
  }));
  // A PID with no windows cannot be activated.
  EXPECT_FALSE(workspace->activate(999999, std::nullopt));
}

TEST_F(X11WorkspaceTest, ARestackIsAnnouncedOnceAfterTheBurst) {
  auto a = window({"--class", "a"});
  auto b = window({"--class", "b"});
  // Events from creating the windows settle before counting begins.
  loop.runFor(100ms);
  auto stacking = counting(WorkspaceEvent::stackingChanged);
  // Dragging a window moves it without changing the order: no event.
  for (int x : {40, 80, 120}) {
    ASSERT_EQ(tool({"xdotool", "windowmove", std::to_string(b.window), std::to_string(x), "60"}),
              0);
  }
  loop.runFor(150ms);
  EXPECT_EQ(count(WorkspaceEvent::stackingChanged), 0) << "a move is not a restack";

  ASSERT_EQ(tool({"xdotool", "windowraise", std::to_string(a.window)}), 0);
  EXPECT_TRUE(runUntil([&] { return count(WorkspaceEvent::stackingChanged) >= 1; }));
  // The burst (configure notifications of the frame, the stacking list) has
  // passed; nothing more may follow.
  loop.runFor(150ms);
  EXPECT_EQ(count(WorkspaceEvent::stackingChanged), 1);
}

TEST_F(X11WorkspaceTest, OpenURLRunsTheHandlerWithOneArgumentAndReapsIt) {
  char pattern[] = "/tmp/nimbra-bin-XXXXXX";
  // The handler lives in its own folder, put first on PATH so it is the xdg-open that gets found.
  const fs::path bin = mkdtemp(pattern);
  const fs::path log = bin / "log";
  // The handler notes its arguments and the signals it starts with blocked
  // (in perl, which is always there and, unlike a shell, leaves the mask be).
  std::ofstream(bin / "xdg-open")
      << "#!/usr/bin/perl\nopen(my $log, '>', '" << log.string() << "');\n"
      << "print $log scalar(@ARGV) . '|' . join('|', @ARGV) . '|';\n"
      << "open(my $st, '<', '/proc/self/status'); while (<$st>) { print $log $_ if /^SigBlk/ }\n";
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const std::string path = std::getenv("PATH");
  setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
  // The program blocks SIGINT and SIGTERM to read them from a descriptor.
  sigset_t stops, before;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  // The previous mask is saved so it can be restored after the three calls.
  pthread_sigmask(SIG_BLOCK, &stops, &before);
  // Refused: a space in the URL, and an option-like argument; the third is a plain web link.
  const bool opened = workspace->openURL("https://example.org/a b'c");
  const bool refused = workspace->openURL("-x");
  const bool web = workspace->openURL("https://example.org/?q=1;echo");
  // PATH and the mask are restored before any check, so a failed expectation leaves neither
  // changed.
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  setenv("PATH", path.c_str(), 1);
  EXPECT_FALSE(opened);
  EXPECT_FALSE(refused);
  ASSERT_TRUE(web);
  auto logged = [&] {
    std::ifstream in(log);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_TRUE(testing::waitUntil([&] { return logged().find("SigBlk") != std::string::npos; }));
  std::istringstream lines(logged());
  std::string line;
  std::getline(lines, line);
  // One argument, ";echo" included, shows the URL was passed whole and not through a shell; an
  // all-zero SigBlk shows the child starts with nothing blocked although the caller blocked SIGINT
  // and SIGTERM.
  EXPECT_EQ(line, "1|https://example.org/?q=1;echo|SigBlk:\t0000000000000000");
  // The finished handler must have been reaped.
  EXPECT_TRUE(testing::waitUntil(noZombieChildren));
  fs::remove_all(bin);
}

}  // namespace
}  // namespace nimbra::x11
