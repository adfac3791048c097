#pragma once

// Downloads over https alone, with libcurl.
//
// Implements: GET of one address, https for the address and for every
// redirect (at most five), certificate and host-name checks (the system's
// authorities, or one authority file for tests), a hard size limit while the
// body arrives, an exact length for packages, cancellation from any thread,
// connection and stall time-outs.
// Does not: resume, send credentials or cookies, or read .netrc.
//
// Blocking: call from a worker thread.

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace nimbra::linux_update {

struct DownloadError {
  enum class Kind {
    unreachable,  // no answer, name not found, connection lost, timed out
    insecure,     // not https, or redirected to something else
    untrusted,    // the certificate or host name did not check out
    refused,      // the server answered with an HTTP error
    tooLarge,     // more than the limit arrived
    incomplete,   // less than the announced length arrived
    cancelled,    // the cancel flag was raised
    failed,       // anything else (a local file error, ...)
  };
  Kind kind = Kind::failed;
  std::string detail;  // libcurl's or the system's words, for diagnostics
};

struct DownloadOptions {
  // Trust this authority alone instead of the system's. The program never
  // sets it; tests point it at their own authority.
  std::optional<std::filesystem::path> authorityFile;
  long connectTimeoutSeconds = 15;
  long stallTimeoutSeconds = 30;  // less than a byte a second for this long fails
};

class Downloader {
 public:
  explicit Downloader(DownloadOptions options = {});

  // The whole body of `address`, refused once more than `limit` bytes arrive.
  std::expected<std::string, DownloadError> fetch(const std::string& address, std::size_t limit,
                                                  const std::atomic<bool>& cancel) const;

  // The body of `address` into a new file `target` (created exclusively,
  // mode 0600, synced): exactly `length` bytes, or an error (a longer body
  // fails as tooLarge, a shorter one as incomplete). `progress` hears the
  // bytes received so far, on this thread.
  using Progress = std::function<void(std::uint64_t received)>;
  std::expected<void, DownloadError> fetchToFile(const std::string& address, std::uint64_t length,
                                                 const std::filesystem::path& target,
                                                 const std::atomic<bool>& cancel,
                                                 const Progress& progress) const;

 private:
  DownloadOptions options_;
};

// A folder only the user can enter (mode 0700) under `parent`, removed with
// everything in it when the object goes.
class PrivateFolder {
 public:
  static std::expected<PrivateFolder, std::string> create(const std::filesystem::path& parent);
  PrivateFolder(PrivateFolder&& other) noexcept;
  PrivateFolder& operator=(PrivateFolder&&) = delete;
  PrivateFolder(const PrivateFolder&) = delete;
  ~PrivateFolder();
  const std::filesystem::path& path() const { return path_; }

 private:
  explicit PrivateFolder(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace nimbra::linux_update
