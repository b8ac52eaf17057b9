// The correction of one site: a sounding's tensors tied to a reference by one of three methods,
// with everything that goes with it (the correction, the factors and their intervals, the tie
// point and why, the misfits, the overlap, the warnings). The window's "Adjust !" and the command
// line's correct both reach it through CorrectSite (app/site_inputs.h) and only present what it
// gives.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/tensor.h"
#include "core/workspace.h"
#include "correction/static_shift.h"
#include "correction/tem_mt_reference.h"

namespace ss {

// What the sounding is tied to.
enum class ReferenceKind {
  kModel,           // a layered model: its MT response at the sounding's periods
  kTemResistivity,  // TEM apparent resistivity against the equivalent MT period t/194
  kTemInversion,    // the MT response of a model inverted from TEM data, with its uncertainty
};

struct SiteReference {
  ReferenceKind kind = ReferenceKind::kModel;
  std::string name;  // what it was read from, for records: "site.mod", "site.tem (TEMIX)"
  // kModel: resistivities (ohm.m) then thicknesses (m) from entry 1, nmodel values as
  // LayeredForward takes them.
  DArray model;
  int nmodel = 0;
  // kTemResistivity: ohm.m against s, periods increasing.
  std::vector<double> period, rho;
  // kTemInversion: the model with the covariance of its parameters and the depth of
  // investigation; only the periods whose Niblett-Bostick depth lies above it are tied to.
  TemModel tem;
};

enum class CorrectionMethod {
  kTensor,      // the complex 2x2 matrix tied at a chosen reference point
  kTensorAuto,  // the same, at the reference point whose correction fits the reference best
  kScalar,      // one factor per mode over the whole overlap with the reference
};

struct SiteOptions {
  CorrectionMethod method = CorrectionMethod::kTensor;
  int points = 0;     // the tensor methods: the reference points, the sounding's rows 1..points
  int tie_point = 1;  // kTensor: the point tied to, 1..points
};

// Why a site cannot be corrected.
enum class SiteFailure {
  kNoReferencePoint,     // points below 1 (or beyond the sounding)
  kNoReferenceAtPoint,   // row (1-based) among the points has no positive period
  kReferenceNotFinite,   // the model gives no finite response at row
  kTiePointOutOfRange,   // tie_point outside 1..points
  kNoInverse,            // the tensor at row has no inverse
  kNeedsAllComponents,   // the tensor methods and a reference point's row that lacks a component
  kNeedsModelReference,  // the tensor methods and a reference without impedances
  kNoWellConditionedPoint,
  kTooLittleOverlap,       // mode: too few periods with a reference (detail: how many)
  kFactorNotPositive,      // mode: a factor, or an end of its interval, that is no positive number
  kTemReferenceUnusable,   // kTemInversion: the model gives no MT response
  kTooFewConstrained,      // kTemInversion: count of the sounding's periods the TEM data constrain
  kTiePointUnconstrained,  // kTemInversion: the tie point (row) lies deeper than the TEM data see
  kTemModelMisfits,        // kTemInversion: chi^2/N of the model above kMaxTemMisfit (misfit)
};

struct SiteError {
  SiteFailure kind = SiteFailure::kNoReferencePoint;
  int row = 0;   // the row or point concerned
  int mode = 0;  // 0 xy, 1 yx
  int count = 0;
  double depth = 0;   // kTooFewConstrained: the depth of investigation, m
  double misfit = 0;  // kTemModelMisfits: chi^2/N of the TEM model
};

// The words of a failure, without a leading blank.
std::string SiteErrorText(const SiteError& e);

// What a user should know about a correction that was made.
enum class SiteWarningKind {
  kIllConditionedTie,  // the tensor at the tie point is close to singular (value: |det| ratio)
  kMissesReference,    // corrected curves miss the reference (value: the rms factor)
  // TEM apparent resistivity at the MT period time / 194: biased under a conductive cover, and
  // the factors' intervals leave the conversion out.
  kApparentResistivityRoute,
  // The rows' rotation angles span more than kRotationSpreadWarning degrees, so one correction is
  // applied to tensors given in different frames (value: the spread in degrees, angles 180
  // degrees apart being the same frame; low and high: the least and largest angle as written).
  kRotationVaries,
  kFactorOutOfRange,  // a factor beyond 1/kFactorWarningRange..kFactorWarningRange (value, mode)
};

// Degrees of spread in the rows' rotation angles above which a correction warns.
inline constexpr double kRotationSpreadWarning = 1.0;

struct SiteWarning {
  SiteWarningKind kind;
  double value = 0;
  int point = 0;
  double low = 0, high = 0;
  int mode = 0;  // kFactorOutOfRange: 0 xy, 1 yx
};

// The words of a warning, without "warning: ".
std::string SiteWarningText(const SiteWarning& w);

enum class SiteNoteKind {
  kTiePointChosen,   // the automatic tie point (point, of points, value: its misfit)
  kModeNotMeasured,  // the sounding holds no data of mode: left as it is
};

struct SiteNote {
  SiteNoteKind kind;
  int point = 0, points = 0;
  int mode = 0;
  double value = 0;
};

std::string SiteNoteText(const SiteNote& n);

// A scalar shift factor of one mode, when it was estimated.
struct ModeFactor {
  bool estimated = false;  // false: the sounding holds no data of this mode; s is 1
  ShiftFactor f{1, 1, 1, 0};
};

struct SiteResult {
  CorrectionMethod method = CorrectionMethod::kTensor;
  ReferenceKind reference_kind = ReferenceKind::kModel;
  std::string reference_name;

  // The tensor methods: the point tied at (1..points) and its period; D and C (Z' = Z·C). The
  // scalar method: tie_point 0, C the identity.
  int points = 0;
  int tie_point = 0;
  double tie_period = 0;
  AdjustmentMatrices matrices;
  Matrix2 c{};
  // The scalar method: the factors with their intervals. The tensor methods: the ratio of
  // measured to corrected apparent resistivity at the tie point, without an interval.
  std::array<ModeFactor, 2> factors;

  // The reference at every row of the sounding (ohm.m, NaN where there is none), and, from a
  // model, its impedance at every row.
  std::vector<double> reference;
  std::vector<complex> reference_z;
  // kTemInversion: which rows the TEM data constrain, and the standard deviation of log10 of
  // the reference at every row.
  std::vector<bool> constrained;
  std::vector<double> reference_log10_sd;
  TemMtReference tem_reference;  // kTemInversion: the model's MT response at every row
  double tem_reference_doi = 0;  // m
  int overlap = 0;  // rows with a reference value (of a TEM model, those the TEM data constrain)
  double misfit_before = 0, misfit_after = 0;  // rms of log10 rho (xy and yx) over the overlap

  std::vector<CorrectedRow> rows;  // Z' with its variances, resistivities and phases, per row
  std::vector<SiteWarning> warnings;
  std::vector<SiteNote> notes;
};

// The reference at the sounding's rows: its apparent resistivity at every row (NaN where there is
// none), and, for a model or a TEM model, its impedance; for a TEM model which rows its data
// constrain, the standard deviation of log10 rho at each and its whole MT reference.
struct ReferenceAtRows {
  std::vector<double> rho;
  std::vector<complex> z;
  std::vector<bool> constrained;  // empty unless a TEM model
  std::vector<double> log10_sd;   // empty unless a TEM model
  TemMtReference tem;             // a TEM model: its MT response at every row
  // Rows where the reference holds: a value, and for a TEM model a constrained row.
  bool Holds(std::size_t row) const;
};
ReferenceAtRows EvaluateReference(const std::vector<TensorRow>& rows, const SiteReference& ref);

// Corrects the rows (file order) against reference by the method of options. Fails with the
// reason; result is complete only on success, and on failure holds what was known before the
// correction: the method, the reference at every row, the overlap and the misfit before.
std::optional<SiteError> CorrectRows(const std::vector<TensorRow>& rows,
                                     const SiteReference& reference, const SiteOptions& options,
                                     SiteResult& result);

// The scalar method's overlap, as every record of it states it: the most periods any factor was
// estimated over (0 when no factor was).
int ScalarOverlap(const SiteResult& result);

// Whether rows 1..points (the tensor methods' reference points) hold all four components.
bool TensorPointsComplete(const std::vector<TensorRow>& rows, int points);

}  // namespace ss
