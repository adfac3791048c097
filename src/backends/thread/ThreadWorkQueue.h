#pragma once

// Work queues on real threads, for every desktop.
//
// Implements: WorkQueue (a serial queue on a thread of its own, tasks in
// order) and WorkQueueFactory (ThreadWorkQueues: one queue per label).
// Not implemented: priorities (the labels' quality-of-service classes are
// names only), and a queue shared between labels.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/MainLoop.h"

namespace nimbra {

// A serial queue on its own thread. Destruction finishes the task that is
// running, drops the rest and joins the thread.
class ThreadWorkQueue final : public WorkQueue {
 public:
  explicit ThreadWorkQueue(std::string label);
  ~ThreadWorkQueue() override;
  ThreadWorkQueue(const ThreadWorkQueue&) = delete;
  ThreadWorkQueue& operator=(const ThreadWorkQueue&) = delete;

  const std::string& label() const override { return label_; }
  void async(Task task) override;

 private:
  void run();

  std::string label_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  bool stopping_ = false;
  std::thread thread_;
};

class ThreadWorkQueues final : public WorkQueueFactory {
 public:
  std::unique_ptr<WorkQueue> makeQueue(std::string label) override {
    return std::make_unique<ThreadWorkQueue>(std::move(label));
  }
};

}  // namespace nimbra
