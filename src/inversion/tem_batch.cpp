// Many TEM soundings inverted on every core: each thread takes the next sounding not yet taken,
// and writes its outcome into that sounding's place.
#include <exception>

#include "core/worker_threads.h"
#include "inversion/tem_inversion.h"

namespace ss {

std::vector<TemInversionOutcome> InvertTemMany(const std::vector<TemSounding>& soundings,
                                               const TemInversionOptions& options, unsigned threads,
                                               const ThreadStart& start) {
  std::vector<TemInversionOutcome> out(soundings.size());
  RunJobs(
      soundings.size(), threads,
      [&](std::size_t i) {
        try {
          out[i].error = InvertTem(soundings[i], options, out[i].result);
        } catch (const std::exception& e) {
          out[i].error = std::string("the inversion failed: ") + e.what();
        } catch (...) {
          out[i].error = std::string("the inversion failed");
        }
      },
      start);
  return out;
}

}  // namespace ss
