// Many TEM soundings inverted on every core: each thread takes the next sounding not yet taken,
// and writes its outcome into that sounding's place.
#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

#include "inversion/tem_inversion.h"

namespace ss {

std::vector<TemInversionOutcome> InvertTemMany(const std::vector<TemSounding>& soundings,
                                               const TemInversionOptions& options,
                                               unsigned threads) {
  std::vector<TemInversionOutcome> out(soundings.size());
  if (threads == 0) threads = std::max(1U, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, soundings.size()));
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < soundings.size(); i = next++) {
      try {
        out[i].error = InvertTem(soundings[i], options, out[i].result);
      } catch (const std::exception& e) {
        out[i].error = std::string("the inversion failed: ") + e.what();
      }
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  return out;
}

}  // namespace ss
