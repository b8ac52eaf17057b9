// The nineteen chart series of the plot panel as plain point lists, and what the resistivity chart
// shows of the reference beside them: the actions clear them and add points; the window and the
// CLI plot only draw what they hold.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ss {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct ChartPoint {
  double x = 0;
  double y = 0;
  std::string label;
  Rgb color;
};

// A series keeps its points in ascending order of x: a new point goes after every point whose x
// is less than or equal to its own. Non-finite points are refused.
class Series {
 public:
  void Clear();
  // Returns false (and adds nothing) when x or y is not finite.
  bool Add(double x, double y, const std::string& label, Rgb color);

  const std::vector<ChartPoint>& points() const { return points_; }
  std::size_t size() const { return points_.size(); }
  // Increases on every change, so a view can tell when to redraw.
  std::uint64_t revision() const { return revision_; }

 private:
  std::vector<ChartPoint> points_;
  std::uint64_t revision_ = 0;
};

// The series in their order of creation; the first ten belong to the resistivity chart Chart1,
// the rest to the phase chart Chart2.
enum class SeriesId : int {
  kTemix = 0,
  kReference,
  kRhoXX,
  kRhoXY,
  kRhoYX,
  kRhoYY,
  kAdjRhoXX,
  kAdjRhoXY,
  kAdjRhoYX,
  kAdjRhoYY,
  kRotation,
  kPhsXX,
  kPhsXY,
  kPhsYX,
  kPhsYY,
  kAdjPhsXX,
  kAdjPhsXY,
  kAdjPhsYX,
  kAdjPhsYY,
};
constexpr int kSeriesCount = 19;

// The resistivity chart's marks of the reference, drawn below the nineteen series: the model's
// curve where the TEM data do not constrain it, and the reference's 95% band (the curve times
// 10^(-/+ 2 sd of log10 rho)) where its uncertainty is known.
enum class MarkId : int { kReferenceBeyondReach = 0, kReferenceLow, kReferenceHigh };
constexpr int kMarkSeriesCount = 3;

// What the resistivity chart writes of the reference: its name, and the period (log10 T) whose
// Niblett-Bostick depth on the reference is the TEM data's depth of investigation, with its label.
struct ChartNotes {
  std::string reference;  // "reference: site.mod"; empty: none shown
  bool has_doi = false;
  double doi_log_period = 0;
  std::string doi_label;  // "TEM depth of investigation 340 m"
  friend bool operator==(const ChartNotes&, const ChartNotes&) = default;
};

class PlotSeries {
 public:
  Series& operator[](SeriesId id) { return all_[static_cast<int>(id)]; }
  const Series& operator[](SeriesId id) const { return all_[static_cast<int>(id)]; }
  Series& at(int index) { return all_.at(index); }
  const Series& at(int index) const { return all_.at(index); }

  Series& operator[](MarkId id) { return marks_[static_cast<int>(id)]; }
  const Series& operator[](MarkId id) const { return marks_[static_cast<int>(id)]; }
  const Series& mark(int index) const { return marks_.at(index); }

  const ChartNotes& notes() const { return notes_; }
  void SetNotes(ChartNotes notes) {
    if (notes == notes_) return;
    notes_ = std::move(notes);
    ++notes_revision_;
  }
  // Increases on every change of the notes.
  std::uint64_t notes_revision() const { return notes_revision_; }

 private:
  std::array<Series, kSeriesCount> all_;
  std::array<Series, kMarkSeriesCount> marks_;
  ChartNotes notes_;
  std::uint64_t notes_revision_ = 0;
};

// Base-10 logarithm worked out as ln(x) / ln(10) in extended precision, rounded to double.
double ChartLog10(long double x);

}  // namespace ss
