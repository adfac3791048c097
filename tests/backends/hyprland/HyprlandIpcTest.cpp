// Hyprland's sockets: the instance folder, one connection per request, the
// deadline, and the event lines, against a stand-in Hyprland.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>

#include "backends/hyprland/HyprlandIpc.h"
#include "backends/hyprland/StandIn.h"
#include "backends/linux/PollMainLoop.h"

namespace nimbra::hyprland {
namespace {

using namespace std::chrono_literals;

TEST(HyprlandIpcTest, TheInstanceFolderComesFromTheSignatureAndNeverWalksElsewhere) {
  // The folder is the signature under the runtime directory's hypr folder, or under /tmp/hypr when
  // there is no runtime directory.
  EXPECT_EQ(socketFolder("abc_1_2", "/run/user/1000"),
            std::filesystem::path("/run/user/1000/hypr/abc_1_2"));
  EXPECT_EQ(socketFolder("abc_1_2", std::nullopt), std::filesystem::path("/tmp/hypr/abc_1_2"));
  // Empty, dot, dot-dot and any signature with a slash are refused, so the path stays inside the
  // hypr folder.
  for (const char* bad : {"", "..", ".", "../../etc", "a/b"}) {
    EXPECT_FALSE(socketFolder(std::string_view(bad), "/run/user/1000")) << bad;
  }
  EXPECT_FALSE(socketFolder(std::nullopt, "/run/user/1000"));
}

TEST(HyprlandIpcTest, EachRequestHasAConnectionOfItsOwnAndIsCounted) {
  StandIn hyprland([](const std::string& r) { return "answer to " + r; });
  // open probes by connecting without writing, which StandIn does not record.
  auto ipc = HyprlandIpc::open(hyprland.folder());
  ASSERT_TRUE(ipc) << ipc.error();
  EXPECT_EQ((*ipc)->request("j/clients"), "answer to j/clients");
  EXPECT_EQ((*ipc)->request("j/clients"), "answer to j/clients");
  EXPECT_EQ((*ipc)->request("dispatch focuswindow address:0x10"),
            "answer to dispatch focuswindow address:0x10");
  // Counts are kept per request name without the j/ prefix or arguments: two for clients, one for
  // dispatch.
  EXPECT_EQ((*ipc)->requestsSent("clients"), 2);
  EXPECT_EQ((*ipc)->requestsSent("dispatch"), 1);
  // The opening probe sends nothing: three requests, three connections.
  EXPECT_EQ(hyprland.requests().size(), 3u);
}

TEST(HyprlandIpcTest, ASilentOrMissingHyprlandIsAnErrorWithinTheDeadline) {
  char folder[] = "/tmp/nimbra-hypr-silent.XXXXXX";
  const std::filesystem::path silent = ::mkdtemp(folder);
  // A fresh empty folder has no socket, so open fails.
  EXPECT_FALSE(HyprlandIpc::open(silent));  // no socket at all
  // A socket that takes connections and never answers.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, (silent / ".socket.sock").c_str(), sizeof address.sun_path - 1);
  // The socket is bound and listening but never accepts, so a connect completes in the backlog and
  // the request waits for an answer that never comes.
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(fd, 4), 0);
  HyprlandIpc ipc(silent);
  // The 100 ms deadline bounds that wait.
  const auto answer = ipc.request("j/clients", 100ms);
  ASSERT_FALSE(answer);
  EXPECT_NE(answer.error().find("no answer in time"), std::string::npos) << answer.error();
  ::close(fd);
  std::filesystem::remove_all(silent);
}

TEST(HyprlandIpcTest, EventLinesAreSplitWhenCompleteAndAnOverlongLineBreaksTheStream) {
  EventDecoder decoder;
  // The second line's title contains ">>", yet only the first one splits name from data; "config"
  // has no newline yet.
  decoder.feed("activewindowv2>>5f1a2b3c4d30\nopenwindow>>5f1a,1,foot,a title, with >> inside\nconfig");
  auto first = decoder.next();
  ASSERT_TRUE(first && *first);
  EXPECT_EQ(**first, (Event{"activewindowv2", "5f1a2b3c4d30"}));
  auto second = decoder.next();
  ASSERT_TRUE(second && *second);
  EXPECT_EQ(**second, (Event{"openwindow", "5f1a,1,foot,a title, with >> inside"}));
  // A value holding no event means the line is still incomplete, not an error.
  auto partial = decoder.next();
  ASSERT_TRUE(partial);
  EXPECT_FALSE(*partial);
  // The rest arrives and joins the held part into configreloaded with empty data.
  decoder.feed("reloaded>>\n");
  auto third = decoder.next();
  ASSERT_TRUE(third && *third);
  EXPECT_EQ(**third, (Event{"configreloaded", ""}));

  EventDecoder flooded;
  flooded.feed(std::string(kMaxEventLine + 1, 'x'));
  // A line longer than kMaxEventLine with no newline is an error.
  EXPECT_FALSE(flooded.next());
  flooded.feed("\n");
  // The decoder stays broken even after the newline arrives.
  EXPECT_FALSE(flooded.next());
}

TEST(HyprlandIpcTest, EventsReachTheLoopAndALostSocketIsReportedOnce) {
  StandIn hyprland([](const std::string&) { return "ok"; });
  linux_backend::PollMainLoop loop;
  std::vector<Event> seen;
  int lost = 0;
  auto events = HyprlandEvents::open(
      hyprland.folder(), loop, [&](const Event& e) { seen.push_back(e); }, [&] { ++lost; });
  ASSERT_TRUE(events) << events.error();
  // send() reaches only connected event clients, so this waits up to half a second for the
  // connection.
  for (int i = 0; i < 50 && hyprland.eventClients() == 0; ++i) loop.runFor(10ms);
  ASSERT_TRUE(hyprland.send("workspacev2>>2,2\nclosewindow>>5f1a\n"));
  for (int i = 0; i < 50 && seen.size() < 2; ++i) loop.runFor(10ms);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], (Event{"closewindow", "5f1a"}));
  // Closing the event connections is how Hyprland going away looks to the reader.
  hyprland.dropEventClients();
  for (int i = 0; i < 50 && lost == 0; ++i) loop.runFor(10ms);
  // An extra 30 ms shows the loss is reported once, not on every turn.
  loop.runFor(30ms);
  EXPECT_EQ(lost, 1);
}

}  // namespace
}  // namespace nimbra::hyprland
