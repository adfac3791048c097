/*
 * Implements UpdatePresenter by appending one text event per call and keeping each callback the
 * updater passes. A test drives the flow by calling answerAsk, choose, cancel, answerReady or
 * answerInstalled. Each new call of the same kind replaces the stored callback, and offer holds
 * the most recent UpdateOffer shown.
 */
#pragma once

#include <string>
#include <vector>

#include "backends/linux/update/UpdatePresenter.h"

namespace nimbra::linux_update {

// Stands in for the dialogs: records what the updater showed, in order, and
// keeps the answers it is waiting for so a test can give them.
struct UpdateRecorder final : UpdatePresenter {
  std::vector<std::string> events;
  UpdateOffer offer;
  std::function<void(bool)> answerAsk;
  std::function<void(OfferChoice)> choose;
  std::function<void()> cancel;
  std::function<void(bool)> answerReady;
  std::function<void(bool)> answerInstalled;
  // The byte counts from the latest progress report.
  std::uint64_t lastReceived = 0;
  std::uint64_t lastTotal = 0;

  void askAutomaticChecks(std::function<void(bool)> answer) override {
    events.push_back("ask");
    answerAsk = std::move(answer);
  }
  void showUpToDate(const std::string& running) override {
    events.push_back("up to date " + running);
  }
  void showUpdateAvailable(const UpdateOffer& o, std::function<void(OfferChoice)> c) override {
    events.push_back("available " + o.version);
    offer = o;
    choose = std::move(c);
  }
  void showDownloadStarted(const UpdateOffer&, std::function<void()> c) override {
    events.push_back("download");
    cancel = std::move(c);
  }
  void showDownloadProgress(std::uint64_t received, std::uint64_t total) override {
    // Logs "progress" only while lastReceived is 0, so repeated reports add one event. A report of
    // 0 bytes received leaves it at 0, so the next report logs the event again.
    if (lastReceived == 0) events.push_back("progress");
    lastReceived = received;
    lastTotal = total;
  }
  void downloadEnded() override { events.push_back("download ended"); }
  void showReadyToInstall(const UpdateOffer&, std::function<void(bool)> a) override {
    events.push_back("ready");
    answerReady = std::move(a);
  }
  void showInstalled(bool handedOver, std::function<void(bool)> a) override {
    events.push_back(handedOver ? "handed over" : "installed");
    answerInstalled = std::move(a);
  }
  // The "error: " prefix is what waitForError and the expected messages in the tests look for.
  void showError(const std::string& message) override { events.push_back("error: " + message); }

  bool saw(const std::string& event) const {
    for (const auto& e : events) {
      if (e == event) return true;
    }
    return false;
  }
  // The last event, or "" before any.
  std::string last() const { return events.empty() ? "" : events.back(); }
};

}  // namespace nimbra::linux_update
