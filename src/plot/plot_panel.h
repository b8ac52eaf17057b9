// The plot panel: the resistivity chart Chart1 and the phase chart Chart2 with their nineteen
// series, drawn with Qt Charts from the headless series of the window state. The window shows it
// on the Plots tab; the plot export draws the same charts into an image file.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <array>
#include <cstdint>

#include "core/series.h"
#include "series/extents.h"
#include "series/plot_style.h"

QT_BEGIN_NAMESPACE
class QWidget;
class QGraphicsSimpleTextItem;
class QGraphicsRectItem;
class QGraphicsLineItem;
class QChartView;
class QXYSeries;
class QValueAxis;
QT_END_NAMESPACE

namespace ss {

QColor ToQColor(Rgb c);

// Arial when the system has it, else the metric-compatible Liberation Sans; size in pixels.
QFont SansFont(int pixel_size);

// "Times new roman" when the system has it, else the metric-compatible Liberation Serif.
QFont ChartTitleFont(int point_size);

// The marker image of a series: a (2H+1)-pixel square holding a filled rectangle or circle with
// an outline of the given width, or a cross of two strokes. A null image for kNone.
QImage MarkerImage(const SeriesStyle& style);

class PlotPanel {
 public:
  // Creates Chart1 and Chart2 as children of parent at their places on the Plots tab, Chart2
  // above Chart1, with their series empty.
  explicit PlotPanel(QWidget* parent);
  PlotPanel(const PlotPanel&) = delete;
  PlotPanel& operator=(const PlotPanel&) = delete;

  QChartView* chart1() const { return views_[0]; }
  QChartView* chart2() const { return views_[1]; }
  // Series i (0-based) in order of creation, as kSeriesStyles lists them.
  QXYSeries* series(int index) const { return series_[index]; }
  // The text of the title band (chart 1 or 2) and of Chart1's foot band, exactly as drawn.
  QString titleText(int chart) const;
  QString footText() const;

  // Rebuilds every Qt series whose headless series changed since the last update.
  void Update(const PlotSeries& series);
  // Forgets what was shown: the next update rebuilds every series (for the series of another
  // state, whose revisions say nothing of these).
  void Forget() {
    shown_once_.fill(false);
    mark_shown_once_.fill(false);
    notes_shown_once_ = false;
  }
  // The reference's mark series i (MarkId order), and the texts of its notes as drawn ("" when
  // hidden).
  QXYSeries* mark(int index) const { return marks_[static_cast<std::size_t>(index)]; }
  QString referenceNoteText() const;
  QString doiLabelText() const;
  // Sets the axes' extents (the window keeps kWindowExtents, which the charts are made with).
  void SetExtents(const ChartExtents& extents);

 private:
  std::array<QChartView*, 2> views_{};
  std::array<QValueAxis*, 2> x_axes_{}, y_axes_{};
  ChartExtents extents_ = kWindowExtents;
  std::array<QGraphicsSimpleTextItem*, 2> titles_{};
  QGraphicsSimpleTextItem* foot_ = nullptr;
  std::array<QXYSeries*, kSeriesCount> series_{};
  std::array<std::uint64_t, kSeriesCount> shown_revision_{};
  std::array<bool, kSeriesCount> shown_once_{};
  // The reference's marks on Chart1, and its notes: its name at the plot area's foot and the
  // depth of investigation as a dashed line with its label.
  std::array<QXYSeries*, kMarkSeriesCount> marks_{};
  std::array<std::uint64_t, kMarkSeriesCount> shown_mark_revision_{};
  std::array<bool, kMarkSeriesCount> mark_shown_once_{};
  ChartNotes notes_;
  std::uint64_t shown_notes_revision_ = 0;
  bool notes_shown_once_ = false;
  QGraphicsSimpleTextItem* reference_note_ = nullptr;
  QGraphicsRectItem* reference_note_back_ = nullptr;
  QGraphicsLineItem* doi_line_ = nullptr;
  QGraphicsSimpleTextItem* doi_label_ = nullptr;
  // Puts the notes where the plot area and the extents now place them.
  void PlaceNotes();
};

}  // namespace ss
