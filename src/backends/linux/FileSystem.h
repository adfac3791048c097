#pragma once

// Small POSIX file helpers shared by the settings files and the autostart
// entry. Errors come back as readable text in the system's words followed by
// the path they concern ("Permission denied: /home/u/.config"); nothing here
// throws or writes to standard error.

#include <sys/types.h>

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace nimbra::linux_backend {

// One line of diagnostics; the default sink writes it to standard error.
using DiagnosticSink = std::function<void(const std::string& line)>;
void reportToStderr(const std::string& line);

// "<strerror(error)>: <path>".
std::string describeError(int error, const std::filesystem::path& path);

// Creates `dir` and any missing parents with `mode`. Existing folders are left
// as they are.
std::expected<void, std::string> ensureDirectory(const std::filesystem::path& dir, unsigned mode);

// Whether `dir` can hold files: it is a folder, or it is missing (the first
// write makes it). A file in its place, or one that cannot be reached, fails.
std::expected<void, std::string> checkFolderUsable(const std::filesystem::path& dir);

// Why a write failed, as readable text.
struct WriteError {
  std::string text;
};

// Replaces `target` with `contents` so that a reader sees either the old file
// or the complete new one: a fresh temporary file ".<name>.XXXXXX" in the same
// folder (exclusive create, `mode`), written, synced, then renamed over the
// target. Missing folders are created with mode 0700. A failure leaves no
// temporary file behind (a killed process can; see removeStaleTemporaries).
// A symbolic link at `target` is replaced, never written through.
std::expected<void, WriteError> writeFileAtomically(const std::filesystem::path& target,
                                                    const std::string& contents, unsigned mode);

// When this process started (taken as the program loads). A file changed
// before it cannot be a write this process has under way.
std::chrono::system_clock::time_point processStart();

// Removes what killed writes of `target` left behind: plain files in its
// folder named exactly like writeFileAtomically's temporary files for it,
// owned by the user and last changed before `before`. Nothing else is ever
// touched; failures are ignored, as a leftover harms nothing.
void removeStaleTemporaries(const std::filesystem::path& target,
                            std::chrono::system_clock::time_point before);

// Reading a whole regular file, refusing more than `limit` bytes. With
// `refuse`, a symbolic link at `path` itself is not followed and reads as
// notRegular (links on the way to its folder are followed).
enum class LinkPolicy { follow, refuse };
struct FileRead {
  enum class Outcome { read, absent, tooLarge, notRegular, failed };
  Outcome outcome = Outcome::failed;
  std::string contents;  // only for `read`
  std::string error;     // readable text for `failed` and `notRegular`
};
FileRead readRegularFile(const std::filesystem::path& path, std::size_t limit,
                         LinkPolicy links = LinkPolicy::follow);

// Renames `path` to `<path><suffix>`, or `<path><suffix>-2`, `-3`, ... when
// that name is taken; an existing file is never replaced. Gives the new path.
std::expected<std::filesystem::path, std::string> moveAside(const std::filesystem::path& path,
                                                            const std::string& suffix);

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute
// path, else $HOME/.config when HOME is absolute, else none. Relative values
// are ignored, as the XDG base directory rules require.
std::optional<std::filesystem::path> configHomeFrom(const char* xdgConfigHome, const char* home);
std::optional<std::filesystem::path> configHome();

}  // namespace nimbra::linux_backend
