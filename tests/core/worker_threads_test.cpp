// Jobs on threads: every job done once whatever the threads asked for and however many of them
// the system lets start.
#include "core/worker_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <system_error>
#include <vector>

namespace ss {
namespace {

// Starts `allowed` threads, then fails as std::thread does when the system has none left.
ThreadStart StartAtMost(unsigned allowed) {
  auto started = std::make_shared<unsigned>(0);
  return [allowed, started](std::function<void()> work) {
    if (*started >= allowed)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    ++*started;
    return std::thread(std::move(work));
  };
}

TEST(WorkerThreads, EveryJobOnceOnTheThreadsThatStart) {
  const struct {
    std::size_t jobs;
    unsigned threads, allowed, ran;
  } cases[] = {
      {0, 4, 8, 0},    // nothing to do
      {10, 1, 8, 1},   // this thread alone
      {10, 4, 8, 4},   // as asked
      {3, 8, 8, 3},    // no more threads than jobs
      {10, 4, 0, 1},   // no thread starts: this one does everything
      {10, 51, 2, 3},  // two start, then the system refuses
      {100, 0, 1, 0},  // every core asked for: at least this one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.jobs << " jobs, " << c.threads << " threads, " << c.allowed << " allowed");
    std::vector<std::atomic<int>> done(c.jobs);
    const unsigned ran = RunJobs(
        c.jobs, c.threads, [&done](std::size_t i) { ++done[i]; }, StartAtMost(c.allowed));
    if (c.threads != 0) {
      EXPECT_EQ(ran, c.ran);
    } else {
      EXPECT_GE(ran, 1U);
    }
    for (std::size_t i = 0; i < c.jobs; ++i) EXPECT_EQ(done[i].load(), 1) << "job " << i;
  }
}

}  // namespace
}  // namespace ss
