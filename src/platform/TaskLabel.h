#pragma once

namespace nimbra {

// Names the work a main-loop task does, for a loop that times its tasks
// (measuring tools ask which kind of task was the slowest). The first name
// given during a task is the one it is known by: the outer work names the
// task, not a helper it calls. Costs one thread-local store; a loop that
// does not time its tasks never reads it.
class TaskLabel {
 public:
  // `name` must outlive the task: a string literal.
  static void name(const char* name) {
    if (!current_) current_ = name;
  }
  // The name given since the last take(), and forgets it.
  static const char* take() {
    const char* taken = current_;
    current_ = nullptr;
    return taken;
  }

 private:
  static inline thread_local const char* current_ = nullptr;
};

}  // namespace nimbra
