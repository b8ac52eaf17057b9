#include "common/state_helpers.h"

namespace ss::testing {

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
  if (auto r = s.OpenEdiFile(edi_path); !r.ok) return Said(r, s);
  if (auto said = Said(s.GetMtTensor(), s); !said.empty()) return said;
  if (auto r = s.OpenModelFile(model_path); !r.ok) return Said(r, s);
  return Said(s.LoadModel(), s);
}

std::string AdjustAt(FormState& s, int points, int tie) {
  if (points != 0) {
    if (auto said = Said(s.SetReferencePoints(points), s); !said.empty()) return said;
  }
  if (tie != 0) s.SelectTiePoint(tie);
  return Said(s.Adjust(), s);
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
