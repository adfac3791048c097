// sway's applications, activation and events, against a stand-in
// compositor that answers with a recorded tree and takes commands.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "backends/linux/PollMainLoop.h"
#include "backends/sway/StandIn.h"
#include "backends/sway/SwayCompositor.h"
#include "backends/wayland/CompositorWorkspace.h"

namespace nimbra::sway {
namespace {

using namespace std::chrono_literals;

// Reads a recorded tree file; a missing file gives an empty string.
std::string recorded(const std::string& name) {
  std::ifstream in(std::string(NIMBRA_SWAY_TREES) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The recorded tree "floating-and-tiled": 6 "second" (floating, pid
// 15972), 5 "foot" (15945), 7 "third" (16155, focused).
class SwayWorkspaceTest : public ::testing::Test {
 protected:
  // mkdtemp fills in the XXXXXX of the buffer in place, and proc_ keeps the resulting path. Each
  // pid of the recorded tree gets a folder with a comm file holding its name plus a newline.
  void SetUp() override {
    char folder[] = "/tmp/nimbra-sway-proc.XXXXXX";
    proc_ = ::mkdtemp(folder);
    for (const auto& [pid, name] : {std::pair{15972, "foot"}, {15945, "foot"}, {16155, "footclient"}}) {
      std::filesystem::create_directories(proc_ + "/" + std::to_string(pid));
      std::ofstream(proc_ + "/" + std::to_string(pid) + "/comm") << name << "\n";
    }
  }
  // Removes the folder and every comm file in it after each test.
  void TearDown() override { std::filesystem::remove_all(proc_); }

  // A stand-in answering GET_TREE with `tree` and RUN_COMMAND with
  // `commandReply`, noting the commands.
  StandIn::Serve sway(std::string tree, std::string commandReply = R"([{"success": true}])") {
    // The lambda captures copies of tree and commandReply, so it stays usable after sway()
    // returns. commands_ is written here and read through commands(), so both sides take mutex_.
    return [this, tree, commandReply](int fd, MessageDecoder& in) {
      while (auto m = StandIn::receive(fd, in)) {
        if (m->type == message::runCommand) {
          std::lock_guard lock(mutex_);
          commands_.push_back(m->payload);
          StandIn::send(fd, m->type, commandReply);
        } else {
          // GET_TREE gets the recorded tree; every other message type gets an empty object.
          StandIn::send(fd, m->type, m->type == message::getTree ? tree : "{}");
        }
      }
    };
  }
  std::vector<std::string> commands() {
    std::lock_guard lock(mutex_);
    return commands_;
  }

  std::string proc_;
  std::mutex mutex_;
  std::vector<std::string> commands_;
  linux_backend::PollMainLoop loop_;
};

// The focused window, container 7, belongs to pid 16155, so that process is frontmost. Its name,
// footclient, comes from its comm file, while bundleID is expected to read foot. The running
// applications follow the windows' front-to-back order: 15972, 15945, then 16155.
TEST_F(SwayWorkspaceTest, ApplicationsAreTheProcessesOfTheWindowsFrontmostOwnsTheFocus) {
  StandIn stand({sway(recorded("floating-and-tiled.json"))});
  auto ipc = SwayIpc::open(stand.path());
  ASSERT_TRUE(ipc);
  SwayCompositor compositor(**ipc);
  // The last argument is the folder of pid/comm files made in SetUp; the third is the bundle ID
  // reported for the program's own process.
  wayland::CompositorWorkspace workspace(compositor, loop_, "com.brisval.nimbra", proc_);

  const auto front = workspace.frontmostApplication();
  ASSERT_TRUE(front);
  EXPECT_EQ(front->pid, 16155);
  EXPECT_EQ(front->localizedName, "footclient");
  EXPECT_EQ(front->bundleID, "foot");
  EXPECT_EQ(front->policy, ActivationPolicy::regular);

  std::vector<ProcessID> pids;
  for (const auto& app : workspace.runningApplications()) pids.push_back(app.pid);
  EXPECT_EQ(pids, (std::vector<ProcessID>{15972, 15945, 16155}));

  // A process without a /proc entry is gone; the program itself is known.
  EXPECT_FALSE(workspace.application(4242));
  const auto own = workspace.application(workspace.ownProcessID());
  ASSERT_TRUE(own);
  EXPECT_EQ(own->bundleID, "com.brisval.nimbra");
  EXPECT_EQ(own->policy, ActivationPolicy::accessory);
  // reset() hangs up, which ends StandIn's receive loop.
  ipc->reset();
}

// Without a window number, pid 15945's only window, container 5, is focused. With number 7, that
// container is focused. Pid 999 owns no window, so activate fails and no command is sent, which
// leaves exactly two commands.
TEST_F(SwayWorkspaceTest, ActivationFocusesTheWindowByContainerId) {
  StandIn stand({sway(recorded("floating-and-tiled.json"))});
  auto ipc = SwayIpc::open(stand.path());
  ASSERT_TRUE(ipc);
  SwayCompositor compositor(**ipc);
  wayland::CompositorWorkspace workspace(compositor, loop_, std::nullopt, proc_);
  EXPECT_TRUE(workspace.activate(15945, std::nullopt));  // its only window
  EXPECT_TRUE(workspace.activate(16155, WindowNumber{7}));
  EXPECT_FALSE(workspace.activate(999, std::nullopt));  // no window: nothing sent
  EXPECT_EQ(commands(), (std::vector<std::string>{"[con_id=5] focus", "[con_id=7] focus"}));
  ipc->reset();
}

// A RUN_COMMAND reply whose entry has success false makes activate return false.
TEST_F(SwayWorkspaceTest, ARefusedFocusCommandIsAFailedActivation) {
  StandIn stand({sway(recorded("floating-and-tiled.json"),
                      R"([{"success": false, "error": "No matching node."}])")});
  auto ipc = SwayIpc::open(stand.path());
  ASSERT_TRUE(ipc);
  SwayCompositor compositor(**ipc);
  wayland::CompositorWorkspace workspace(compositor, loop_, std::nullopt, proc_);
  EXPECT_FALSE(workspace.activate(15945, WindowNumber{77}));
  ipc->reset();
}

// Each message is routed three times in a row. No subscriber may run during routeEvent. After the
// loop has run for 20 ms, each expected event must have been announced exactly once, so repeats
// within a burst collapse into one announcement. Reload, binding and unparsable messages announce
// nothing.
TEST_F(SwayWorkspaceTest, EventsAreAnnouncedOnceOnALaterTurn) {
  StandIn stand({sway(recorded("floating-and-tiled.json"))});
  auto ipc = SwayIpc::open(stand.path());
  ASSERT_TRUE(ipc);
  SwayCompositor compositor(**ipc);
  wayland::CompositorWorkspace workspace(compositor, loop_, std::nullopt, proc_);
  std::map<WorkspaceEvent, int> seen;
  std::vector<Connection> connections;
  for (const auto e : {WorkspaceEvent::applicationActivated, WorkspaceEvent::windowsChanged,
                       WorkspaceEvent::stackingChanged, WorkspaceEvent::applicationLaunched,
                       WorkspaceEvent::applicationTerminated}) {
    connections.push_back(workspace.subscribe(e, [&seen, e] { ++seen[e]; }));
  }
  using E = WorkspaceEvent;
  struct Case {
    std::uint32_t type;
    const char* body;
    std::map<E, int> expected;
  };
  const std::vector<Case> cases = {
      {event::window, R"({"change":"focus","container":{"id":5}})",
       {{E::applicationActivated, 1}, {E::stackingChanged, 1}}},
      {event::window, R"({"change":"title"})", {{E::windowsChanged, 1}}},
      {event::window, R"({"change":"move"})", {{E::windowsChanged, 1}}},
      {event::window, R"({"change":"floating"})", {{E::windowsChanged, 1}, {E::stackingChanged, 1}}},
      // The tree's processes are those seen at the start: no launch.
      {event::window, R"({"change":"new"})", {{E::windowsChanged, 1}, {E::stackingChanged, 1}}},
      {event::workspace, R"({"change":"focus"})",
       {{E::applicationActivated, 1}, {E::windowsChanged, 1}, {E::stackingChanged, 1}}},
      {event::workspace, R"({"change":"reload"})", {}},
      {event::binding, R"({"change":"run"})", {}},
      {event::window, "not json", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    seen.clear();
    // A burst: the same message three times in one read.
    for (int i = 0; i < 3; ++i) routeEvent(Message{c.type, c.body}, workspace);
    EXPECT_TRUE(seen.empty());  // never inline
    // The announcements are queued onto the loop, and runFor gives them the turn they need to
    // fire.
    loop_.runFor(20ms);
    EXPECT_EQ(seen, c.expected);
  }
  ipc->reset();
}

}  // namespace
}  // namespace nimbra::sway
