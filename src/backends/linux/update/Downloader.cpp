/*
 * Fetches one https address with libcurl, either into memory or into a newly created file, and
 * frees the private download folder on destruction. Both fetch methods fill a Transfer with a byte
 * limit, the caller's cancel flag and a write sink, then hand it to run, which configures one easy
 * handle. During the transfer curl calls onBody and onProgress with that Transfer. Afterwards run
 * turns the Transfer's flags and curl's result code into one DownloadError. A cancel flag must be
 * set on every Transfer before run, since onProgress reads it unconditionally.
 */
#include "backends/linux/update/Downloader.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>

namespace nimbra::linux_update {

namespace {

using Kind = DownloadError::Kind;

// call_once makes the process-wide libcurl set-up run once, even when several threads reach it at
// the same moment.
void initialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Where the body goes, and how much of it may come.
struct Transfer {
  // Most body bytes accepted. For fetchToFile this is the announced package length.
  std::uint64_t limit = 0;
  std::uint64_t received = 0;
  // Set when the body outgrew `limit`, so run can report tooLarge instead of curl's generic write
  // error.
  bool overLimit = false;
  std::function<bool(const char*, std::size_t)> write;  // false: a local failure
  std::string writeError;
  const std::atomic<bool>* cancel = nullptr;
  const Downloader::Progress* progress = nullptr;
};

// Refuses a chunk that would pass the limit before writing any of it; e.g. limit 100, received 90,
// chunk 20: 20 > 10, so nothing is written. received never exceeds limit, so the subtraction
// cannot wrap.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (n > t.limit - t.received) {
    t.overLimit = true;
    return 0;  // stops the transfer
  }
  // A failing sink also returns 0, and curl aborts the transfer; the sink has already stored its
  // reason in writeError.
  if (!t.write(data, n)) return 0;
  t.received += n;
  if (t.progress && *t.progress) (*t.progress)(t.received);
  return n;
}

// A nonzero return aborts the transfer, so cancellation takes effect at curl's next progress call,
// even while no data arrives.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto& t = *static_cast<Transfer*>(user);
  return t.cancel->load() ? 1 : 0;
}

// Sorts curl's result codes into the error kinds. A low-speed stall also ends as
// CURLE_OPERATION_TIMEDOUT and therefore counts as unreachable.
Kind kindOf(CURLcode code) {
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
      return Kind::insecure;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
      return Kind::unreachable;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
      return Kind::untrusted;
    case CURLE_HTTP_RETURNED_ERROR:
    case CURLE_TOO_MANY_REDIRECTS:
      return Kind::refused;
    case CURLE_FILESIZE_EXCEEDED:
      return Kind::tooLarge;
    case CURLE_PARTIAL_FILE:
      return Kind::incomplete;
    default:
      return Kind::failed;
  }
}

// Performs one GET with the options below, then reports the first applicable cause in a fixed
// order.
std::expected<void, DownloadError> run(const DownloadOptions& options, const std::string& address,
                                       Transfer& t) {
  initialiseCurlOnce();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return std::unexpected(DownloadError{Kind::failed, "libcurl could not start"});
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, address.c_str());
  // https for the address and for every hop: a redirect to http fails.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  // Level 2 makes the certificate's name match the host being contacted.
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (options.authorityFile) {
    curl_easy_setopt(c, CURLOPT_CAINFO, options.authorityFile->c_str());
    // Clearing CAPATH leaves the given file as the only source of authorities.
    curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
  }
  // HTTP statuses of 400 and above become CURLE_HTTP_RETURNED_ERROR, which maps to refused.
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  // Keeps curl from using signals for its timeouts, which suits a worker thread.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, options.stallTimeoutSeconds);
  // Lets curl refuse up front when the server announces a larger size (CURLE_FILESIZE_EXCEEDED,
  // tooLarge). onBody still enforces the limit when no size is announced.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.limit));
  curl_easy_setopt(c, CURLOPT_USERAGENT, "brisval-nimbra-updater");
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &onBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &onProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  // Without this, curl never calls onProgress, and cancel would be noticed only when a body chunk
  // arrives.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

  const CURLcode code = curl_easy_perform(c);
  // The flags are checked before `code` because an abort from a callback makes curl report a write
  // or callback error, which kindOf would call failed.
  if (t.cancel->load()) return std::unexpected(DownloadError{Kind::cancelled, "cancelled"});
  if (t.overLimit) return std::unexpected(DownloadError{Kind::tooLarge, "more data than allowed"});
  if (!t.writeError.empty()) return std::unexpected(DownloadError{Kind::failed, t.writeError});
  if (code != CURLE_OK)
    return std::unexpected(DownloadError{kindOf(code), curl_easy_strerror(code)});
  return {};
}

}  // namespace

Downloader::Downloader(DownloadOptions options) : options_(std::move(options)) {}

std::expected<std::string, DownloadError> Downloader::fetch(const std::string& address,
                                                            std::size_t limit,
                                                            const std::atomic<bool>& cancel) const {
  std::string body;
  Transfer t;
  t.limit = limit;
  t.cancel = &cancel;
  t.write = [&body](const char* data, std::size_t n) {
    body.append(data, n);
    return true;
  };
  if (auto done = run(options_, address, t); !done) return std::unexpected(done.error());
  return body;
}

std::expected<void, DownloadError> Downloader::fetchToFile(const std::string& address,
                                                           std::uint64_t length,
                                                           const std::filesystem::path& target,
                                                           const std::atomic<bool>& cancel,
                                                           const Progress& progress) const {
  // O_EXCL fails if the target already exists, and O_NOFOLLOW refuses a symbolic link at the final
  // path component, so only a file created here is written.
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(DownloadError{Kind::failed, std::strerror(errno)});
  Transfer t;
  t.limit = length;
  t.cancel = &cancel;
  t.progress = &progress;
  t.write = [fd, &t](const char* data, std::size_t n) {
    while (n > 0) {
      const ssize_t w = ::write(fd, data, n);
      // A write interrupted before writing anything is retried. A partial write continues the loop
      // with the rest of the chunk.
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        t.writeError = std::strerror(errno);
        return false;
      }
      data += w;
      n -= static_cast<std::size_t>(w);
    }
    return true;
  };
  auto done = run(options_, address, t);
  // The file is synced and closed on every path, but a sync failure is reported only after the
  // transfer succeeded with the full length.
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  if (!done) return done;
  // A clean end short of the length lands here; e.g. length 1000 and 600 bytes received gives
  // incomplete. A body longer than the length is stopped earlier by onBody.
  if (t.received != length)
    return std::unexpected(DownloadError{Kind::incomplete, "shorter than announced"});
  if (!synced) return std::unexpected(DownloadError{Kind::failed, std::strerror(errno)});
  return {};
}

std::expected<PrivateFolder, std::string> PrivateFolder::create(
    const std::filesystem::path& parent) {
  // mkdtemp replaces the trailing XXXXXX of this writable buffer in place, so `pattern` holds the
  // created path afterwards.
  std::string pattern = (parent / "brisval-nimbra-update-XXXXXX").string();
  // mkdtemp makes the folder with mode 0700 and a name nobody could guess.
  if (::mkdtemp(pattern.data()) == nullptr) return std::unexpected(std::strerror(errno));
  return PrivateFolder(std::filesystem::path(pattern));
}

// The moved-from object is left with an empty path, so its destructor removes nothing.
PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept
    : path_(std::exchange(other.path_, {})) {}

PrivateFolder::~PrivateFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  // Removal errors are ignored, because a destructor has no way to report them.
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace nimbra::linux_update
