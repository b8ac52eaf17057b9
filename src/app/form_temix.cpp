// "Get Temix data" and "MTforward": the two actions that read or write the TEMIX text view.
#include "app/form_state.h"
#include "forward/forward_check.h"
#include "io/temix_reader.h"
#include "series/draw.h"

namespace ss {

ActionResult FormState::GetTemixData() {
  status.clear();
  TemixData read;
  if (auto error = ReadTemixData(memo2.lines(), read)) return Report(ActionResult::Failed(*error));
  ws.ntem = read.rows;
  ws.temperiod = std::move(read.period);
  ws.temrho = std::move(read.resistivity);
  // A time or resistivity of 0 or below has no logarithm: the row is kept but not drawn.
  DrawTemix(ws, series);
  return ActionResult::Done();
}

void FormState::RunForwardCheck() {
  memo2.Clear();
  for (std::string& line : ForwardCheckLines()) memo2.Append(std::move(line));
}

}  // namespace ss
