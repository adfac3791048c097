// nimbra-sign-update: the release side of the updater's signatures.
//
//   nimbra-sign-update --generate-key SECRET-FILE   new key pair; the secret key goes into
//                                                   SECRET-FILE (created, mode 0600, never
//                                                   replaced), the public key is printed
//   nimbra-sign-update sign SECRET-FILE PACKAGE     prints the enclosure's signature and length
//   nimbra-sign-update verify PUBLIC-KEY PACKAGE SIGNATURE
//                                                   exit 0 when SIGNATURE is PUBLIC-KEY's over
//                                                   PACKAGE
//
// The secret key never appears on a command line or on standard output.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <span>
#include <string>

#include "backends/linux/FileSystem.h"
#include "backends/linux/update/Appcast.h"
#include "backends/linux/update/Signature.h"

namespace {

using nimbra::linux_backend::FileRead;
using nimbra::linux_backend::readRegularFile;
namespace lu = nimbra::linux_update;

// The Base64 of a 64-byte secret key is 88 characters, so this limit leaves room for the trailing
// newline that generateKey writes.
constexpr std::size_t kSecretFileLimit = 4096;

// Exit status 2 marks a malformed command line, while fail() reports a failed operation with 1.
int usage() {
  std::cerr << "usage: nimbra-sign-update --generate-key SECRET-FILE\n"
               "       nimbra-sign-update sign SECRET-FILE PACKAGE\n"
               "       nimbra-sign-update verify PUBLIC-KEY PACKAGE SIGNATURE\n";
  return 2;
}

int fail(const std::string& message) {
  std::cerr << "nimbra-sign-update: " << message << std::endl;
  return 1;
}

// The bytes are viewed without copying, so the span is usable only while `s` lives and stays
// unchanged.
std::span<const std::uint8_t> bytesOf(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

int generateKey(const char* secretFile) {
  const auto keys = lu::generateSigningKeys();
  if (!keys) return fail("libsodium could not start");
  // O_EXCL makes open fail when the file already exists, so an existing key is never overwritten.
  // O_NOFOLLOW refuses a symbolic link as the final component. Mode 0600 applies only to the newly
  // created file, and the umask can narrow it further.
  const int fd = ::open(secretFile, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fail(std::string(std::strerror(errno)) + ": " + secretFile);
  const std::string line = keys->secretKey + "\n";
  // A short write counts as a failure. The trailing newline is removed again by sign().
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  const bool closed = ::fsync(fd) == 0 && ::close(fd) == 0;
  if (!written || !closed) return fail(std::string("cannot write ") + secretFile);
  // The public key is printed only after the secret file has been written, synced and closed.
  std::cout << keys->publicKey << std::endl;
  return 0;
}

FileRead readPackage(const char* path) { return readRegularFile(path, lu::kMaxPackageBytes); }

int sign(const char* secretFile, const char* packagePath) {
  struct stat st {};
  // A key file with any group or other permission bit set is refused. When stat itself fails, this
  // check does not apply and readRegularFile reports the problem below.
  if (::stat(secretFile, &st) == 0 && (st.st_mode & 077) != 0) {
    return fail(std::string("the secret key file must be readable by its owner alone: ") +
                secretFile);
  }
  const FileRead secret = readRegularFile(secretFile, kSecretFileLimit);
  if (secret.outcome != FileRead::Outcome::read)
    return fail(std::string("cannot read ") + secretFile);
  // Trailing newlines and carriage returns are stripped, so a file holding "abc=\r\n" yields the
  // key "abc=".
  std::string key = secret.contents;
  while (!key.empty() && (key.back() == '\n' || key.back() == '\r')) key.pop_back();
  const FileRead package = readPackage(packagePath);
  if (package.outcome != FileRead::Outcome::read)
    return fail(std::string("cannot read ") + packagePath);
  const auto signature = lu::signDetached(bytesOf(package.contents), key);
  // signDetached gives none both for a key that does not decode to 64 bytes and when libsodium
  // cannot start; both cases are reported as a bad key.
  if (!signature) return fail(std::string("not a secret key: ") + secretFile);
  // The line carries the Base64 signature and the package size in bytes, for example
  // length="1048576" for a 1 MiB package.
  std::cout << "nimbra:edSignature=\"" << *signature << "\" length=\"" << package.contents.size()
            << "\"" << std::endl;
  return 0;
}

int verify(const char* publicKey, const char* packagePath, const char* signature) {
  const FileRead package = readPackage(packagePath);
  if (package.outcome != FileRead::Outcome::read)
    return fail(std::string("cannot read ") + packagePath);
  // A malformed key or signature also prints "invalid". An unreadable package exits with 1 too but
  // prints nothing on standard output, so the printed word is what distinguishes the two cases.
  if (!lu::verifyDetached(bytesOf(package.contents), signature, publicKey)) {
    std::cout << "invalid" << std::endl;
    return 1;
  }
  std::cout << "valid" << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // With no arguments the command is empty, matches nothing and falls through to usage().
  const std::string command = argc > 1 ? argv[1] : "";
  // Each command requires its exact argument count; any other count gets the usage text.
  if (command == "--generate-key" && argc == 3) return generateKey(argv[2]);
  if (command == "sign" && argc == 4) return sign(argv[2], argv[3]);
  if (command == "verify" && argc == 5) return verify(argv[2], argv[3], argv[4]);
  return usage();
}
