// Jobs on threads, with as many threads as the system gives.
#include "core/worker_threads.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <vector>

namespace ss {

std::thread StartThread(std::function<void()> work) {
  return std::thread(std::move(work));
}

unsigned RunJobs(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& job,
                 const ThreadStart& start) {
  if (count == 0) return 0;
  if (threads == 0) threads = std::max(1U, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, count));
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < count; i = next++) job(i);
  };
  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (unsigned t = 1; t < threads; ++t) {
    try {
      pool.push_back(start(work));
    } catch (const std::system_error&) {
      break;  // the threads started, and this one, do the rest
    }
  }
  work();
  for (std::thread& t : pool) t.join();
  return static_cast<unsigned>(pool.size()) + 1;
}

}  // namespace ss
