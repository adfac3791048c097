/*
 * Gives each gtest test its own empty folder under the system temp directory, removes it when the
 * object dies, and writes files into it. It must be built while a test is running, because it
 * takes the folder name from the current test.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace nimbra::test {

// A fresh folder per test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps separate runs of the same test in separate folders.
    std::string name = std::string("nimbra-") + info->test_suite_name() + "-" + info->name() + "-" +
                       std::to_string(::getpid());
    // Parameterised gtest names contain '/', which would otherwise split the name into nested
    // folders.
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    path_ = std::filesystem::temp_directory_path() / name;
    // Clears anything left behind under the same name before creating the folder afresh.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    // The error_code overload keeps the destructor from throwing.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // Copying is deleted so that two objects never remove the same folder.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes `bytes` to `relative`, creating its folders.
  std::filesystem::path write(const std::filesystem::path& relative,
                              const std::string& bytes) const {
    const auto file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    // Binary mode writes the bytes unchanged, including NULs and CR/LF.
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace nimbra::test
