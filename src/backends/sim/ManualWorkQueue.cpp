/*
 * Work queues that hold tasks in a deque until the test runs them. The factory keeps every queue
 * by label so the test can find and drain it, while owners only get a forwarding Proxy.
 */
#include "backends/sim/ManualWorkQueue.h"

namespace nimbra::sim {

void ManualWorkQueue::async(Task task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  ++submitted_;
}

bool ManualWorkQueue::runOne() {
  // The task is taken out under the lock and run after the lock is released. A task can therefore
  // queue more work on the same queue without blocking on the mutex.
  Task task;
  {
    std::lock_guard lock(mutex_);
    if (tasks_.empty()) return false;
    task = std::move(tasks_.front());
    tasks_.pop_front();
  }
  task();
  return true;
}

std::size_t ManualWorkQueue::drain() {
  std::size_t n = 0;
  while (runOne()) ++n;
  return n;
}

std::size_t ManualWorkQueue::pending() const {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

std::size_t ManualWorkQueue::submitted() const {
  std::lock_guard lock(mutex_);
  return submitted_;
}

// The owner gets a proxy so the factory can keep the queue for the test
// even after the owner drops it.
class ManualWorkQueues::Proxy final : public WorkQueue {
 public:
  explicit Proxy(std::shared_ptr<ManualWorkQueue> q) : q_(std::move(q)) {}
  const std::string& label() const override { return q_->label(); }
  void async(Task task) override { q_->async(std::move(task)); }

 private:
  std::shared_ptr<ManualWorkQueue> q_;
};

std::unique_ptr<WorkQueue> ManualWorkQueues::makeQueue(std::string label) {
  auto q = std::make_shared<ManualWorkQueue>(label);
  // A second queue with the same label replaces the first in the map; the older queue lives on
  // through its owner's proxy.
  queues_[label] = q;
  return std::make_unique<Proxy>(std::move(q));
}

ManualWorkQueue* ManualWorkQueues::queue(const std::string& label) const {
  auto it = queues_.find(label);
  return it == queues_.end() ? nullptr : it->second.get();
}

std::size_t ManualWorkQueues::drainAll() {
  std::size_t total = 0;
  // Whole passes repeat until one runs nothing, because a task in a later queue may queue work on
  // a queue that was already drained.
  for (;;) {
    std::size_t ran = 0;
    for (auto& [label, q] : queues_) ran += q->drain();
    if (ran == 0) return total;
    total += ran;
  }
}

}  // namespace nimbra::sim
