/*
 * Runs tasks one at a time on a thread of its own: async() appends under mutex_ and wakes the
 * thread, run() takes tasks in order, and the destructor sets stopping_, wakes and joins.
 */
#include "backends/thread/ThreadWorkQueue.h"

namespace nimbra {

ThreadWorkQueue::ThreadWorkQueue(std::string label)
    : label_(std::move(label)), thread_([this] { run(); }) {}

ThreadWorkQueue::~ThreadWorkQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void ThreadWorkQueue::async(Task task) {
  {
    std::lock_guard lock(mutex_);
    // Tasks posted after shutdown has begun are dropped.
    if (stopping_) return;
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void ThreadWorkQueue::run() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      // Stop is checked before the queue, so tasks still waiting are dropped, not run.
      if (stopping_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Runs outside the lock, so a task may call async() on this queue.
    task();
  }
}

}  // namespace nimbra
