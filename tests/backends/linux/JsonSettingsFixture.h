#pragma once

// A settings session over a real temporary config folder, with the reports
// collected instead of printed.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "backends/linux/JsonSettingsDomains.h"
#include "backends/linux/TestSupport.h"

namespace nimbra::linux_backend {

inline const std::string kDomain = "com.example.focus";

class JsonSettingsTest : public testing::Test {
 protected:
  std::filesystem::path config() const { return folder_ / "config"; }
  std::filesystem::path file() const { return config() / (kDomain + ".json"); }

  std::unique_ptr<JsonSettingsDomains> domains() {
    JsonSettingsOptions options;
    options.flushDelay = seconds(0.5);
    options.report = [this](const std::string& line) { reports_.push_back(line); };
    return std::make_unique<JsonSettingsDomains>(loop_, config(), options);
  }
  // Starts a session on an existing file, as a fresh program start would.
  std::shared_ptr<JsonSettingsStore> openWith(const std::string& contents) {
    std::filesystem::create_directories(config());
    testing_support::writeFile(file(), contents);
    session_ = domains();
    return session_->openStore(kDomain);
  }
  // The file as any JSON reader sees it.
  nlohmann::json fileJson() const {
    return nlohmann::json::parse(testing_support::readFile(file()));
  }
  std::vector<std::string> corruptCopies() const {
    std::vector<std::string> names;
    for (const auto& name : folder_.entries("config")) {
      if (name.starts_with(kDomain + ".json.corrupt-")) names.push_back(name);
    }
    return names;
  }

  testing_support::TempFolder folder_;
  testing_support::FakeMainLoop loop_;
  std::vector<std::string> reports_;
  std::unique_ptr<JsonSettingsDomains> session_;
};

}  // namespace nimbra::linux_backend
