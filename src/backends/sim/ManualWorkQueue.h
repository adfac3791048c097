#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "platform/MainLoop.h"

namespace nimbra::sim {

// A serial queue the test drains by hand, so off-main-thread work happens
// exactly when the test says.
class ManualWorkQueue final : public WorkQueue {
 public:
  explicit ManualWorkQueue(std::string label) : label_(std::move(label)) {}
  const std::string& label() const override { return label_; }
  void async(Task task) override;

  // Runs queued tasks in order, including ones they queue; returns how many ran.
  std::size_t drain();
  // Runs only the oldest task; false when there was none.
  bool runOne();
  std::size_t pending() const;
  // Total tasks ever submitted.
  std::size_t submitted() const;

 private:
  std::string label_;
  mutable std::mutex mutex_;
  std::deque<Task> tasks_;
  std::size_t submitted_ = 0;
};

// Hands out manual queues and remembers them by label for the test.
// The queues live as long as the factory.
class ManualWorkQueues final : public WorkQueueFactory {
 public:
  std::unique_ptr<WorkQueue> makeQueue(std::string label) override;
  // The queue created under `label`, or null. With several of one label, the
  // latest.
  ManualWorkQueue* queue(const std::string& label) const;
  // Drains every queue until all are empty; returns how many tasks ran.
  std::size_t drainAll();

 private:
  class Proxy;
  std::map<std::string, std::shared_ptr<ManualWorkQueue>> queues_;
};

}  // namespace nimbra::sim
