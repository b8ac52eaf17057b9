/*
 * Supplies sample soundings and drives a FormState through the steps up to "Adjust !". The two
 * text makers compute the response of the same four-layer earth, one as period and resistivity
 * columns, the other as a transient. The drivers chain reading the tensor, loading the model and
 * adjusting, and stop at the first step that reports something, returning its text; "" means that
 * the whole chain went through.
 */
#include "common/state_helpers.h"

#include <cmath>

#include "core/number_text.h"
#include "forward/layered_forward.h"
#include "forward/tem_forward.h"
#include "io/tem/transient_text.h"

namespace ss::testing {

std::string SiteTemColumnsText() {
  // The bundled model: 100 ohm.m over 250 m, 3 over 500, 40 over 1500, 250 below.
  DArray model = {0, 100, 3, 40, 250, 250, 500, 1500};
  // 31 periods at ten per decade run from 1e-5 to 1e-2 s. Slot 0 of the arrays is unused, hence n
  // + 1 and the leading 0 in model.
  const int n = 31;
  DArray period(n + 1, 0.0), rho, phase;
  for (int i = 0; i < n; ++i)
    period[static_cast<std::size_t>(i) + 1] = 1e-5 * std::pow(10.0, 0.1 * i);
  CArray z;
  // The 7 counts the model's parameters: four resistivities and three thicknesses.
  LayeredForward(n, 7, rho, period, model, phase, z);
  std::string text = "# time_ms rho\n";
  // Turns the period in seconds into a time in ms, the inverse of period = time / 194: 1e-5 s is
  // written as 0.00194.
  for (int i = 1; i <= n; ++i) {
    text += GeneralText(period[static_cast<std::size_t>(i)] * 194, 10) + " " +
            GeneralText(rho[static_cast<std::size_t>(i)], 10) + "\n";
  }
  return text;
}

std::string SiteTransientText() {
  TemSounding s;
  s.station = "site";
  s.setup.shape = LoopShape::kSquare;
  s.setup.size = 100;
  // 25 times over three decades, eight steps to each: i = 0 is 1e-5 s, i = 8 is 1e-4 and i = 24 is
  // 1e-2.
  for (int i = 0; i < 25; ++i) s.time.push_back(1e-5 * std::pow(10.0, 3.0 * i / 24));
  TemForward forward;
  if (TemForward::Prepare(s.setup, s.time, forward)) return {};
  forward.Response(TemEarth{{100, 3, 40, 250}, {250, 500, 1500}}, &s.dbdt, nullptr);
  for (const double v : s.dbdt) s.error.push_back(0.02 * v);
  std::string text;
  if (WriteTransientText(s, text)) return {};
  return text;
}

std::string HalfSpaceEdiPath() {
  return std::string(STATICSHIFT_SOURCE_DIR) + "/tests/data/halfspace.edi";
}

std::string SiteEdiPath() {
  return std::string(STATICSHIFT_SOURCE_DIR) + "/data/sample/site.edi";
}

std::string SiteModelPath() {
  return std::string(STATICSHIFT_SOURCE_DIR) + "/data/sample/site.mod";
}

namespace {

// "" when the action did its work and left no message, else what it said.
std::string Said(const ActionResult& r, const FormState& s) {
  // The placeholder keeps a failure without a message from looking like success, which is "".
  if (!r.ok) return r.message.empty() ? "(failed without a message)" : r.message;
  return s.status;
}

}  // namespace

std::string ReadSounding(FormState& s, const TextLines& edi, const TextLines& model) {
  s.memo1.SetLines(edi);
  if (auto said = Said(s.GetMtTensor(), s); !said.empty()) return said;
  s.memo3.SetLines(model);
  return Said(s.LoadModel(), s);
}

std::string OpenSounding(FormState& s, const std::string& edi_path, const std::string& model_path) {
  // Only a failed open stops here; status text left by a successful one is not looked at, unlike
  // after GetMtTensor.
  if (auto r = s.OpenEdiFile(edi_path); !r.ok) return Said(r, s);
  if (auto said = Said(s.GetMtTensor(), s); !said.empty()) return said;
  if (auto r = s.OpenModelFile(model_path); !r.ok) return Said(r, s);
  return Said(s.LoadModel(), s);
}

// A 0 for points or tie skips that choice and leaves the form's own setting in place.
std::string AdjustAt(FormState& s, int points, int tie) {
  if (points != 0) {
    if (auto said = Said(s.SetReferencePoints(points), s); !said.empty()) return said;
  }
  if (tie != 0) s.SelectTiePoint(tie);
  // "Adjust !" may say what it did (the tie point it chose, the TEM reference's fit).
  const ActionResult adjusted = s.Adjust();
  return adjusted.ok ? std::string() : Said(adjusted, s);
}

std::string ReadAndAdjust(FormState& s, const TextLines& edi, const TextLines& model, int points,
                          int tie) {
  if (auto said = ReadSounding(s, edi, model); !said.empty()) return said;
  return AdjustAt(s, points, tie);
}

std::string OpenAndAdjust(FormState& s, const std::string& edi_path, const std::string& model_path,
                          int points, int tie) {
  if (auto said = OpenSounding(s, edi_path, model_path); !said.empty()) return said;
  return AdjustAt(s, points, tie);
}

}  // namespace ss::testing
