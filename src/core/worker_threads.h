// Work shared among threads: each thread takes the next job not yet taken, until none is left.
#pragma once

#include <cstddef>
#include <functional>
#include <thread>

namespace ss {

// Starts a thread that runs work, as std::thread's constructor does: it throws std::system_error
// when the system cannot start one (its limit of threads or of address space).
using ThreadStart = std::function<std::thread(std::function<void()>)>;

std::thread StartThread(std::function<void()> work);

// Runs job(i) once for every i below count, on up to threads threads at once (0: as many as the
// machine has cores), the calling thread among them, and returns once every job is done. A thread
// that cannot be started leaves its share to those that did: the jobs are done all the same, on
// fewer threads. job must not throw. Returns the number of threads that ran jobs.
unsigned RunJobs(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& job,
                 const ThreadStart& start = StartThread);

}  // namespace ss
