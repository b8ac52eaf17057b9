// "Get Temix data" and "MTforward": the two actions that write or read the TEMIX text view.
#include "app/form_state.h"
#include "io/temix_reader.h"
#include "model/forward_check.h"

namespace ss {

void FormState::Button3Click() {
  status.clear();
  TemixData read;
  if (auto error = ReadTemixData(memo2.lines(), read)) {
    status = *error;
    return;
  }
  Series& temix = series[SeriesId::kTemix];
  temix.Clear();
  ws.ntem = read.rows;
  ws.temperiod = std::move(read.period);
  ws.temrho = std::move(read.resistivity);
  for (int i = 1; i <= ws.ntem; ++i) {
    // A time or resistivity of 0 or below has no logarithm: the row is kept but not drawn.
    if (!(ws.temperiod[i] > 0) || !(ws.temrho[i] > 0)) continue;
    temix.Add(ChartLog10(ws.temperiod[i]), ChartLog10(ws.temrho[i]), "", colors::kGray);
  }
}

void FormState::Button4Click() {
  memo2.Clear();
  for (std::string& line : ForwardCheckLines()) memo2.Append(std::move(line));
}

}  // namespace ss
