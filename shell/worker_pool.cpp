/*
 * Starts a fixed number of threads that each loop in run, taking tasks from queue_ under mutex_
 * and waiting on wake_. post wakes one thread, and the destructor sets stopping_ and wakes all. A
 * thread returns only when stopping and the queue is empty.
 */
#include "shell/worker_pool.h"

namespace velinto {

WorkerPool::WorkerPool(std::size_t threads) {
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  threads_.clear();  // joins
}

void WorkerPool::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WorkerPool::run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and nothing left to run
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    // The task runs outside the lock, so other threads take tasks meanwhile.
    task();
  }
}

}  // namespace velinto
