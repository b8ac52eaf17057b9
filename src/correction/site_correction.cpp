// The correction of one site by the tensor tie, the tensor tie at the best point, or scalar
// factors, against a layered model, TEM apparent-resistivity data or a model inverted from TEM
// data with its uncertainty.
#include "correction/site_correction.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/number_text.h"
#include "correction/adjust.h"
#include "correction/correction.h"
#include "forward/curves.h"
#include "forward/layered_forward.h"

namespace ss {

namespace {

// Corrects a sounding against a reference and reports how well the result fits. CorrectRows first
// evaluates the reference at the sounding's rows, then hands over to the tensor or the scalar
// method, and finally measures the misfit and gathers warnings. The methods share one SiteResult,
// which must hold the reference, its impedances and its constraint flags before they run. Failures
// come back as a SiteError, which the text functions turn into messages, and NaN marks a value
// that is not available at a row.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr const char* kModes[2] = {"xy", "yx"};
// These index a tensor stored as xx, xy, yx, yy. Subtracting 1 gives the mode number used for
// kModes and for the factors: 0 for xy, 1 for yx.
constexpr std::size_t kXY = 1, kYX = 2;  // components of the two modes

// Up to 6 significant digits ("0.0035", "4060").
std::string Short(double v) {
  return GeneralText(v, 6);
}

const Matrix2 kIdentity = {{{complex{1, 0}, complex{0, 0}}, {complex{0, 0}, complex{1, 0}}}};

bool UsablePeriod(extended p) {
  return p > 0 && std::isfinite(static_cast<double>(p));
}

}  // namespace

// An empty constrained list means the reference has no such limit, so a finite resistivity is then
// enough.
bool ReferenceAtRows::Holds(std::size_t row) const {
  return row < rho.size() && std::isfinite(rho[row]) &&
         (row >= constrained.size() || constrained[row]);
}

// Whatever the kind of reference, the results are 0-based and in step with rows, and rho starts as
// NaN so that a row nobody fills counts as having no reference. Impedances are filled for a model
// or a TEM inversion but not for TEM resistivity data, which is why the tensor methods refuse the
// latter.
ReferenceAtRows EvaluateReference(const std::vector<TensorRow>& rows, const SiteReference& ref) {
  ReferenceAtRows out;
  const int n = static_cast<int>(rows.size());
  out.rho.assign(rows.size(), kNaN);
  if (ref.kind == ReferenceKind::kTemInversion) {
    // Rows without a usable period are computed at 1 s, and never used.
    std::vector<double> periods;
    std::vector<bool> usable;
    for (const TensorRow& row : rows) {
      // A frequency of 0 gives an infinite period and a negative one a negative period;
      // UsablePeriod turns down both.
      const extended period = 1 / static_cast<extended>(row.freq);
      usable.push_back(UsablePeriod(period));
      periods.push_back(usable.back() ? static_cast<double>(period) : 1.0);
    }
    // True means failure. The reset leaves out.tem.rho empty, which CorrectRows later reads as an
    // unusable TEM reference, while out.rho stays NaN throughout.
    if (MtReferenceFromTem(ref.tem, periods, out.tem)) {
      out.tem = TemMtReference{};
      return out;
    }
    out.z = out.tem.z;
    out.constrained.assign(rows.size(), false);
    out.log10_sd.assign(rows.size(), kNaN);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (!usable[i]) {
        // The flag is cleared in the TEM result as well, so that its placeholder response at 1 s
        // is not taken for a constrained one.
        out.tem.constrained[i] = false;
        continue;
      }
      out.rho[i] = out.tem.rho[i];
      out.constrained[i] = out.tem.constrained[i];
      out.log10_sd[i] = out.tem.log10_sd[i];
    }
    return out;
  }
  if (ref.kind == ReferenceKind::kTemResistivity) {
    std::vector<double> periods;
    periods.reserve(rows.size());
    for (const TensorRow& row : rows)
      periods.push_back(static_cast<double>(1 / static_cast<extended>(row.freq)));
    out.rho = InterpolateReference(ref.period, ref.rho, periods);
    return out;
  }
  // Rows without a usable period are computed at 1 s, and never used.
  DArray at(static_cast<std::size_t>(n) + 1, 1.0), rho, phase;
  CArray z;
  std::vector<bool> usable(rows.size());
  for (int i = 1; i <= n; ++i) {
    const extended period = 1 / static_cast<extended>(rows[static_cast<std::size_t>(i - 1)].freq);
    usable[static_cast<std::size_t>(i - 1)] = UsablePeriod(period);
    if (UsablePeriod(period)) at[static_cast<std::size_t>(i)] = static_cast<double>(period);
  }
  LayeredForward(n, ref.nmodel, rho, at, ref.model, phase, z);
  // The forward routine works from index 1, so slot 0 is dropped here: entry i of out.z belongs to
  // rows[i], as does rho[i + 1] below.
  out.z.assign(z.begin() + 1, z.end());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (usable[i]) out.rho[i] = rho[i + 1];
  }
  return out;
}

namespace {

// The apparent resistivities of mode m's component in every row, NaN where it is not known.
std::vector<double> ModeRho(const std::vector<TensorRow>& rows, std::size_t component) {
  // Unknown components still take a slot, which keeps the list aligned with the reference when the
  // two are compared row by row.
  std::vector<double> rho;
  rho.reserve(rows.size());
  for (const TensorRow& row : rows) {
    rho.push_back(row.known[component]
                      ? static_cast<double>(ApparentResistivity(row.z[component], row.freq))
                      : kNaN);
  }
  return rho;
}

std::vector<double> CorrectedRho(const std::vector<CorrectedRow>& rows, std::size_t component) {
  std::vector<double> rho;
  rho.reserve(rows.size());
  for (const CorrectedRow& row : rows) {
    rho.push_back(row.known[component] ? static_cast<double>(row.rho[component]) : kNaN);
  }
  return rho;
}

// Every row corrected through the tie in m (TieAt done), with C for the variances.
std::vector<CorrectedRow> ApplyToRows(const std::vector<TensorRow>& rows, const Matrix2& c,
                                      AdjustmentMatrices& m) {
  std::vector<CorrectedRow> out;
  out.reserve(rows.size());
  // ApplyTie overwrites the measured and corrected matrices for each row but leaves the correction
  // alone, so one tie serves the whole sounding. The matrices end up holding the last row's
  // tensors.
  for (const TensorRow& row : rows) out.push_back(DescribeCorrectedRow(row, ApplyTie(row.z, m), c));
  return out;
}

// The tensor methods' checks: impedances in the reference, all four components and a usable,
// finite reference at every point. Rows beyond the points may lack components: what of them the
// matrix can correct is corrected, the rest stays unknown.
std::optional<SiteError> CheckTensorInputs(const std::vector<TensorRow>& rows, const SiteResult& r,
                                           int points) {
  // This may run before the range check on points because TensorPointsComplete clamps the count
  // itself. The two checks that follow must precede the loop, which indexes both rows and
  // reference_z.
  if (!TensorPointsComplete(rows, points)) return SiteError{SiteFailure::kNeedsAllComponents};
  if (r.reference_kind != ReferenceKind::kModel &&
      r.reference_kind != ReferenceKind::kTemInversion) {
    return SiteError{SiteFailure::kNeedsModelReference};
  }
  if (points < 1 || points > static_cast<int>(rows.size())) {
    return SiteError{SiteFailure::kNoReferencePoint};
  }
  for (int k = 1; k <= points; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    if (!UsablePeriod(1 / static_cast<extended>(rows[i].freq))) {
      return SiteError{SiteFailure::kNoReferenceAtPoint, k};
    }
    const complex z = r.reference_z[i];
    const double rho = r.reference[i];
    // Negating the whole condition rejects NaN along with infinities and resistivities of 0 or
    // below.
    if (!(std::isfinite(rho) && rho > 0 && std::isfinite(static_cast<double>(z.re)) &&
          std::isfinite(static_cast<double>(z.im)))) {
      return SiteError{SiteFailure::kReferenceNotFinite, k};
    }
  }
  return std::nullopt;
}

// The point among 1..points whose tie fits the reference best (rms of log10 rho over the rows
// where it holds: held), skipping ill-conditioned tensors, those without an inverse and, against a
// TEM model, points its data do not constrain; 0 when none is left.
int BestTiePoint(const std::vector<TensorRow>& rows, const SiteResult& r,
                 const std::vector<double>& held, int points, double& best_misfit) {
  int best = 0;
  AdjustmentMatrices m;
  for (int k = 1; k <= points; ++k) {
    const TensorRow& at = rows[static_cast<std::size_t>(k - 1)];
    const bool unconstrained =
        !r.constrained.empty() && !r.constrained[static_cast<std::size_t>(k - 1)];
    // TieAt comes last because it is the costly step and writes to m; a point refused by the
    // earlier tests never reaches it. When it fails, m is left half filled, and the next
    // successful tie overwrites it.
    if (unconstrained || IllConditioned(at.z) ||
        !TieAt(at.z, r.reference_z[static_cast<std::size_t>(k - 1)], m)) {
      continue;
    }
    std::vector<double> xy, yx;
    // Each candidate is judged on the whole sounding, not at its own row, where the tie reproduces
    // the reference impedance by construction. The work therefore grows with points times rows.
    for (const TensorRow& row : rows) {
      const Tensor z = ApplyTie(row.z, m);
      xy.push_back(static_cast<double>(ApparentResistivity(z[kXY], row.freq)));
      yx.push_back(static_cast<double>(ApparentResistivity(z[kYX], row.freq)));
    }
    const double fit = Misfit(xy, yx, held);
    // The first finite fit is accepted whatever best_misfit held on entry, and the strict
    // comparison keeps the earlier point when two fit equally well. With fits 0.20, 0.12 and 0.12
    // the second point wins.
    if (std::isfinite(fit) && (best == 0 || fit < best_misfit)) {
      best = k;
      best_misfit = fit;
    }
  }
  return best;
}

std::optional<SiteError> CorrectByTensor(const std::vector<TensorRow>& rows,
                                         const SiteOptions& options,
                                         const std::vector<double>& held, SiteResult& r) {
  if (auto error = CheckTensorInputs(rows, r, options.points)) return error;
  int k = options.tie_point;
  if (options.method == CorrectionMethod::kTensorAuto) {
    double misfit = 0;
    k = BestTiePoint(rows, r, held, options.points, misfit);
    if (k == 0) return SiteError{SiteFailure::kNoWellConditionedPoint};
    r.notes.push_back({SiteNoteKind::kTiePointChosen, k, options.points, 0, misfit});
  }
  // This can only reject a point given by the caller, since the automatic search returns one
  // within 1..points.
  if (k < 1 || k > options.points) return SiteError{SiteFailure::kTiePointOutOfRange, k};
  const auto at = static_cast<std::size_t>(k - 1);
  // The automatic search has already passed over such points; the test is for a tie point the
  // caller named.
  if (!r.constrained.empty() && !r.constrained[at]) {
    return SiteError{SiteFailure::kTiePointUnconstrained, k, 0, 0, r.tem_reference_doi};
  }
  // The tie is made again even after an automatic choice, because BestTiePoint works in matrices
  // of its own and r.matrices has not been filled yet.
  if (!TieAt(rows[at].z, r.reference_z[at], r.matrices)) {
    return SiteError{SiteFailure::kNoInverse, k};
  }
  r.points = options.points;
  r.tie_point = k;
  r.tie_period = static_cast<double>(1 / static_cast<extended>(rows[at].freq));
  r.c = CorrectionMatrix(r.matrices.correction);
  r.rows = ApplyToRows(rows, r.c, r.matrices);
  for (const std::size_t component : {kXY, kYX}) {
    const extended measured = ApparentResistivity(rows[at].z[component], rows[at].freq);
    // At the tie row the corrected off-diagonals equal the reference impedance up to rounding, so
    // this ratio is the shift found there. A measured 200 ohm.m brought to 50 gives s = 4.
    r.factors[component - 1].f.s = static_cast<double>(measured / r.rows[at].rho[component]);
  }
  double ratio = 0;
  // A poorly conditioned tensor that still has an inverse is allowed here with a warning, whereas
  // the automatic search skips it.
  if (IllConditioned(rows[at].z, &ratio)) {
    r.warnings.push_back({SiteWarningKind::kIllConditionedTie, ratio, k});
  }
  return std::nullopt;
}

std::optional<SiteError> CorrectByScalar(const std::vector<TensorRow>& rows, SiteResult& r) {
  // A factor belongs to a row of the tensor: left[0], from s_xy, scales Zxx and Zxy, and left[1],
  // from s_yx, scales Zyx and Zyy. The value 1 stands for a mode that is not corrected.
  std::array<extended, 2> left{1, 1};
  for (std::size_t m = 0; m < 2; ++m) {
    const std::vector<double> rho = ModeRho(rows, m + 1);
    ModeFactor& factor = r.factors[m];
    // NaN fails the comparison, so a mode with no known positive value counts as not measured.
    const bool any = std::any_of(rho.begin(), rho.end(), [](double v) { return v > 0; });
    if (!any) {
      // A mode the sounding does not hold (a CSAMT file with only Zxy) is left as it is.
      r.notes.push_back({SiteNoteKind::kModeNotMeasured, 0, 0, static_cast<int>(m)});
      continue;
    }
    if (r.reference_kind == ReferenceKind::kTemInversion) {
      // Only where the TEM data constrain the model, with the reference's uncertainty.
      const std::size_t n = rows.size();
      // A copy is edited, so that r.tem_reference keeps the full covariance for the caller.
      std::vector<double> cov = r.tem_reference.covariance;
      for (std::size_t i = 0; i < n; ++i) {
        if (r.constrained[i]) continue;
        // Both the row and the column of an unconstrained period are cleared, which keeps the
        // matrix symmetric. With n = 3 and i = 1 these are entries 3, 4, 5 and 1, 4, 7.
        for (std::size_t j = 0; j < n; ++j) cov[i * n + j] = cov[j * n + i] = 0;
      }
      // Both estimators return true on failure, and the overlap they leave in the factor tells the
      // reason: too few periods, or enough of them but no usable number.
      if (EstimateShiftWithReference(rho, r.reference, cov, r.constrained, kBootstrapSeed,
                                     factor.f)) {
        if (factor.f.overlap >= kMinOverlap) {
          return SiteError{SiteFailure::kFactorNotPositive, 0, static_cast<int>(m)};
        }
        return SiteError{SiteFailure::kTooFewConstrained, 0, static_cast<int>(m), factor.f.overlap,
                         r.tem_reference_doi};
      }
    } else if (EstimateShift(rho, r.reference, kBootstrapSeed, factor.f)) {
      // Enough periods, and still no factor: one beyond the range of numbers.
      const SiteFailure why = factor.f.overlap >= kMinOverlap ? SiteFailure::kFactorNotPositive
                                                              : SiteFailure::kTooLittleOverlap;
      return SiteError{why, 0, static_cast<int>(m), factor.f.overlap};
    }
    factor.estimated = true;
    // A successful estimate is checked as well, since the next step takes a square root and
    // divides by it.
    if (!(factor.f.s > 0) || !std::isfinite(factor.f.s)) {
      return SiteError{SiteFailure::kFactorNotPositive, 0, static_cast<int>(m)};
    }
    // Resistivity follows the square of the impedance, so removing s from rho means dividing Z by
    // its root. For s = 4, l is 0.5 and the corrected resistivity is a quarter of the measured
    // one.
    left[m] = 1 / std::sqrt(static_cast<extended>(factor.f.s));
  }
  r.c = kIdentity;
  r.rows.reserve(rows.size());
  for (const TensorRow& row : rows) r.rows.push_back(CorrectRow(row, r.c, left));
  return std::nullopt;
}

// The spread of the rows' rotation angles (degrees, NaN ones left out) as the smallest arc that
// holds them all on a circle of 180 degrees, since a tensor rotated by 180 degrees is the same;
// low and high are the least and largest angle as written. 0 without angles.
double RotationSpread(const std::vector<TensorRow>& rows, double& low, double& high) {
  std::vector<double> folded;
  for (const TensorRow& row : rows) {
    if (!std::isfinite(row.zrot)) continue;
    low = folded.empty() ? row.zrot : std::min(low, row.zrot);
    high = folded.empty() ? row.zrot : std::max(high, row.zrot);
    // std::fmod keeps the sign of its first argument, so a negative angle needs 180 added: -10
    // becomes 170.
    double a = std::fmod(row.zrot, 180.0);
    if (a < 0) a += 180;
    folded.push_back(a);
  }
  if (folded.size() < 2) return 0;
  std::sort(folded.begin(), folded.end());
  // The smallest arc is the circle less its widest empty gap, and this first gap is the one across
  // 180 degrees. Angles 5, 10 and 175 have gaps of 10, 5 and 165, so the spread is 15 degrees
  // although the written values run from 5 to 175.
  double widest_gap = folded.front() + 180 - folded.back();
  for (std::size_t i = 1; i < folded.size(); ++i) {
    widest_gap = std::max(widest_gap, folded[i] - folded[i - 1]);
  }
  return 180 - widest_gap;
}

}  // namespace

// The work is done in a local result that replaces the caller's at the end, so a failed correction
// hands back no half-made rows or factors. The reference is stored in it before either method
// runs, because both read it from there.
std::optional<SiteError> CorrectRows(const std::vector<TensorRow>& rows,
                                     const SiteReference& reference, const SiteOptions& options,
                                     SiteResult& result) {
  SiteResult r;
  r.method = options.method;
  r.reference_kind = reference.kind;
  r.reference_name = reference.name;
  ReferenceAtRows at = EvaluateReference(rows, reference);
  r.tem_reference_doi = reference.tem.doi;
  // The overlap: the rows where the reference holds. A TEM model's response holds only where
  // the TEM data constrain it; the misfits are taken there too.
  std::vector<double> held = at.rho;
  // Holds reads at.rho and at.constrained, so this loop has to finish before they are moved out
  // below. Unconstrained values become NaN in held but stay in r.reference.
  for (std::size_t i = 0; i < held.size(); ++i) {
    if (!at.Holds(i)) held[i] = kNaN;
  }
  r.reference = std::move(at.rho);
  r.reference_z = std::move(at.z);
  r.constrained = std::move(at.constrained);
  r.reference_log10_sd = std::move(at.log10_sd);
  r.tem_reference = std::move(at.tem);
  for (const double v : held) r.overlap += std::isfinite(v) ? 1 : 0;
  const std::vector<double> xy = ModeRho(rows, kXY), yx = ModeRho(rows, kYX);
  r.misfit_before = Misfit(xy, yx, held);

  std::optional<SiteError> error;
  if (reference.kind == ReferenceKind::kTemInversion && r.tem_reference.rho.empty()) {
    error = SiteError{SiteFailure::kTemReferenceUnusable};
  } else if (reference.kind == ReferenceKind::kTemInversion && reference.tem.chi2 > kMaxTemMisfit) {
    // The model is refused for its poor fit to its own data, even though a response was computed
    // from it.
    error = SiteError{SiteFailure::kTemModelMisfits};
    error->misfit = reference.tem.chi2;
  } else {
    error = options.method == CorrectionMethod::kScalar ? CorrectByScalar(rows, r)
                                                        : CorrectByTensor(rows, options, held, r);
  }
  if (error) {
    // What survives a failure is what was known before the correction: method, reference, overlap
    // and the misfit of the uncorrected curves.
    result = SiteResult{};
    result.method = r.method;
    result.reference_kind = r.reference_kind;
    result.reference_name = r.reference_name;
    result.reference = std::move(r.reference);
    result.overlap = r.overlap;
    result.misfit_before = r.misfit_before;
    return error;
  }

  // The same held rows serve as for misfit_before, so the two values can be compared directly.
  r.misfit_after = Misfit(CorrectedRho(r.rows, kXY), CorrectedRho(r.rows, kYX), held);
  if (reference.kind == ReferenceKind::kTemResistivity) {
    r.warnings.push_back({SiteWarningKind::kApparentResistivityRoute});
  }
  // The misfit is in log10 units, so the limit is converted to match and the warning reports it as
  // a factor: 0.3 becomes about 2.
  if (r.misfit_after > std::log10(kMisfitWarningFactor)) {
    r.warnings.push_back({SiteWarningKind::kMissesReference, std::pow(10.0, r.misfit_after)});
  }
  double low = 0, high = 0;
  if (const double spread = RotationSpread(rows, low, high); spread > kRotationSpreadWarning) {
    r.warnings.push_back({SiteWarningKind::kRotationVaries, spread, 0, low, high});
  }
  for (std::size_t m = 0; m < 2; ++m) {
    const ModeFactor& f = r.factors[m];
    // The tensor methods set s without marking it as estimated, so the method is tested too. A
    // scalar mode that was not measured has no factor to judge.
    const bool made = f.estimated || options.method != CorrectionMethod::kScalar;
    // The negated range test also warns about a NaN factor, which plain comparisons with the two
    // limits would let pass.
    if (made && !(f.f.s >= 1 / kFactorWarningRange && f.f.s <= kFactorWarningRange)) {
      SiteWarning w{SiteWarningKind::kFactorOutOfRange, f.f.s};
      w.mode = static_cast<int>(m);
      r.warnings.push_back(w);
    }
  }
  result = std::move(r);
  return std::nullopt;
}

// Takes the larger overlap of the modes that were estimated, so 12 and 9 periods give 12; without
// an estimated mode it is 0.
int ScalarOverlap(const SiteResult& result) {
  int overlap = 0;
  for (const ModeFactor& m : result.factors) {
    if (m.estimated) overlap = std::max(overlap, m.f.overlap);
  }
  return overlap;
}

// Which fields of e carry a meaning depends on its kind, so a caller building an error must fill
// those its message prints. The row is a 1-based sounding row or tie point, and mode picks the
// name from kModes.
std::string SiteErrorText(const SiteError& e) {
  const std::string row = std::to_string(e.row);
  switch (e.kind) {
    case SiteFailure::kNoReferencePoint:
      return "No TDEM model is loaded";
    case SiteFailure::kNoReferenceAtPoint:
      return "TDEM curve needs positive periods: frequency " + row +
             " of the MT data is 0 or below";
    case SiteFailure::kReferenceNotFinite:
      return "TDEM curve could not be computed at frequency " + row + ": check the TDEM model";
    case SiteFailure::kTiePointOutOfRange:
      return "there is no TDEM point " + row;
    case SiteFailure::kNoInverse:
      return "Unable to adjust: the MT tensor at TDEM point " + row + " has no inverse";
    case SiteFailure::kNeedsAllComponents:
      return "the tensor method needs all four components";
    case SiteFailure::kNeedsModelReference:
      return "the tensor method ties the sounding to a model's impedances";
    case SiteFailure::kNoWellConditionedPoint:
      return "no reference point has a well-conditioned tensor to tie to";
    case SiteFailure::kTooLittleOverlap:
      return std::string("cannot estimate s_") + kModes[e.mode] + ": only " +
             std::to_string(e.count) + " of the sounding's periods lie within the reference's " +
             "range (" + std::to_string(kMinOverlap) + " are needed)";
    case SiteFailure::kFactorNotPositive:
      return "The shift factors are not positive numbers";
    case SiteFailure::kTemReferenceUnusable:
      return "the TEM model gives no MT response (no layer, or no covariance of its parameters)";
    case SiteFailure::kTooFewConstrained:
      return std::string("cannot estimate s_") + kModes[e.mode] + ": the TEM data constrain only " +
             std::to_string(e.count) + " of the sounding's periods (" +
             std::to_string(kMinOverlap) + " are needed; depth of investigation " + Short(e.depth) +
             " m)";
    case SiteFailure::kTiePointUnconstrained:
      return "TDEM point " + row + " lies deeper than the TEM data constrain (depth of " +
             "investigation " + Short(e.depth) + " m): tie to a shorter period";
    case SiteFailure::kTemModelMisfits:
      return "the TEM inversion misses its data (chi^2/N " + Short(e.misfit) + ", above " +
             Short(kMaxTemMisfit) + "): its model's MT response is no reference";
  }
  return {};
}

// The value also changes its meaning with the kind: a determinant ratio, a misfit factor, a shift
// factor or a spread in degrees.
std::string SiteWarningText(const SiteWarning& w) {
  switch (w.kind) {
    case SiteWarningKind::kIllConditionedTie:
      return "the tensor at tie point " + std::to_string(w.point) +
             " is ill-conditioned (|det Z| / |Zxy Zyx| = " + Short(w.value) + ", below " +
             Short(kIllConditioned) + ")";
    case SiteWarningKind::kMissesReference:
      return "the corrected curves miss the reference by a factor of " + Short(w.value) +
             " (rms) over the overlap";
    case SiteWarningKind::kFactorOutOfRange:
      return std::string("s_") + kModes[w.mode] + " is " + Short(w.value) + ", outside " +
             Short(1 / kFactorWarningRange) + " to " + Short(kFactorWarningRange) +
             ": check the units of the reference and of the sounding";
    case SiteWarningKind::kApparentResistivityRoute:
      return "TEM apparent resistivity taken at the MT period time/194 is biased under a "
             "conductive cover, and the intervals leave that conversion out; the TEM transients, "
             "inverted, are the sounder reference";
    case SiteWarningKind::kRotationVaries:
      return "the rotation angles vary by " + Short(w.value) +
             " degrees across the sounding (ZROT from " + Short(w.low) + " to " + Short(w.high) +
             "): one correction is applied to tensors given in different frames";
  }
  return {};
}

std::string SiteNoteText(const SiteNote& n) {
  switch (n.kind) {
    case SiteNoteKind::kTiePointChosen:
      return "tie point " + std::to_string(n.point) + " of " + std::to_string(n.points) +
             " chosen automatically (misfit " + Short(n.value) + ")";
    case SiteNoteKind::kModeNotMeasured:
      return std::string("no ") + kModes[n.mode] + " data: that mode is left as it is";
  }
  // A kind without a case of its own yields an empty text.
  return {};
}

bool TensorPointsComplete(const std::vector<TensorRow>& rows, int points) {
  // The negative case is removed before the cast, which would otherwise turn -1 into a huge count.
  // With 10 points and 6 rows, 6 rows are checked; with no points the answer is true.
  const std::size_t n = std::min(rows.size(), static_cast<std::size_t>(std::max(points, 0)));
  for (std::size_t i = 0; i < n; ++i) {
    for (const bool known : rows[i].known) {
      if (!known) return false;
    }
  }
  return true;
}

}  // namespace ss
