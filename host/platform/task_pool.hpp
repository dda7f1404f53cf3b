// The worker threads for long commands (exports, import, Google flows). Work submitted here
// never runs on the UI thread, so the window stays responsive while it waits.
#pragma once

#include <glib.h>

#include <functional>
#include <memory>

namespace dovrik {

class TaskPool {
  public:
    explicit TaskPool(int max_threads);
    // Waits for the work already queued and running, then stops the workers.
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    void submit(std::function<void()> work);

  private:
    struct PoolFree {
        void operator()(GThreadPool* pool) const noexcept { g_thread_pool_free(pool, FALSE, TRUE); }
    };
    std::unique_ptr<GThreadPool, PoolFree> pool_;
};

}  // namespace dovrik
