/*
 * Wraps a GLib thread pool whose tasks are heap-allocated std::function objects. submit boxes the
 * work and passes the raw pointer to the pool; the worker takes the box back into a unique_ptr and
 * deletes it after running the work.
 */
#include "platform/task_pool.hpp"

#include <stdexcept>

#include "platform/glib_ptr.hpp"

namespace dovrik {

TaskPool::TaskPool(int max_threads) {
    GError* raw = nullptr;
    GThreadPool* pool = g_thread_pool_new(
        [](gpointer data, gpointer) {
            std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(data));
            (*work)();
        },
        nullptr, max_threads, FALSE, &raw);
    GErrorPtr error(raw);
    if (pool == nullptr)
        throw std::runtime_error("cannot start worker threads: " + error_text(raw));
    pool_.reset(pool);
}

TaskPool::~TaskPool() = default;

void TaskPool::submit(std::function<void()> work) {
    auto boxed = std::make_unique<std::function<void()>>(std::move(work));
    GError* raw = nullptr;
    if (!g_thread_pool_push(pool_.get(), boxed.get(), &raw)) {
        GErrorPtr error(raw);
        throw std::runtime_error("cannot queue work: " + error_text(raw));
    }
    // Ownership passes to the pool only after a successful push, so a failed push still frees the
    // box as boxed goes out of scope.
    boxed.release();
}

}  // namespace dovrik
