// The two charts of the Plots tab, built with Qt Charts.
#include "plot/plot_panel.h"

#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>
#include <QWidget>

namespace ss {

namespace {

constexpr int kBandPadding = 3;  // blank pixels above and below a title or foot text

QValueAxis* MakeAxis(double min, double max, int ticks, const char* title) {
  auto* axis = new QValueAxis;
  axis->setRange(min, max);
  // The count includes both ends, so 7 ticks split the range into 6 steps.
  axis->setTickCount(ticks);
  axis->setMinorTickCount(0);
  // Labels are rounded to whole numbers: a tick at 1.7 would read 2, so the range and tick count
  // should put ticks on whole values.
  axis->setLabelFormat(QStringLiteral("%.0f"));
  axis->setLabelsFont(SansFont(11));
  axis->setLabelsColor(Qt::black);
  axis->setTitleText(QString::fromUtf8(title));
  axis->setTitleFont(SansFont(12));
  axis->setTitleBrush(QBrush(Qt::black));
  axis->setGridLineVisible(true);
  axis->setGridLinePen(QPen(ToQColor(kSilver), 1, Qt::SolidLine));
  // The frame around the plot area stands in for the axis lines.
  axis->setLineVisible(false);
  return axis;
}

// A band of text (title or foot) centred across the chart at a fixed height from its top or
// bottom edge. Qt Charts has no foot band, and its own title takes rich text, which would fold
// the blanks of our titles; both bands are plain text items of our own.
QGraphicsSimpleTextItem* MakeBand(QChart* chart, const char* text, const QFont& font,
                                  const QColor& color) {
  // The chart is the item's parent and deletes it.
  auto* item = new QGraphicsSimpleTextItem(QString::fromUtf8(text), chart);
  item->setFont(font);
  item->setBrush(color);
  item->setPen(Qt::NoPen);
  // Above the series and the reference's notes, whose values go up to 7.
  item->setZValue(10);
  return item;
}

// Used both for the chart's margins and for placing the foot, so that the room kept and the room
// taken agree. A font 12 pixels high needs 18.
int BandHeight(const QFont& font) {
  return QFontMetrics(font).height() + 2 * kBandPadding;
}

// Runs at each change of the chart's geometry and once at the end of the constructor. The left
// edges are rounded so that the text starts on a whole pixel. For a foot font 12 pixels high in a
// chart of height 604, the foot's top is 604 - 18 + 3 = 589, which leaves 3 blank pixels below it.
// foot is null for a chart without one.
void PlaceBands(QChart* chart, QGraphicsSimpleTextItem* title, QGraphicsSimpleTextItem* foot) {
  const QRectF r = chart->rect();
  const QRectF t = title->boundingRect();
  title->setPos(std::round((r.width() - t.width()) / 2), kBandPadding);
  if (foot) {
    const QRectF f = foot->boundingRect();
    foot->setPos(std::round((r.width() - f.width()) / 2),
                 r.height() - BandHeight(foot->font()) + kBandPadding);
  }
}

// Qt Charts stacks the plot area (0), shades (1), grid (2), axes (3) and series (4).
constexpr qreal kFrameZValue = 3.5;

}  // namespace

QColor ToQColor(Rgb c) {
  return QColor(c.r, c.g, c.b);
}

// The families are tried in order, and the style hint guides the choice when neither is found. A
// pixel size keeps the text the same height whatever the screen's resolution.
QFont SansFont(int pixel_size) {
  QFont f;
  f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(pixel_size);
  return f;
}

// Unlike SansFont this takes points, so the height in pixels depends on the resolution of the
// device.
QFont ChartTitleFont(int point_size) {
  QFont f;
  f.setFamilies({QStringLiteral("Times new roman"), QStringLiteral("Liberation Serif")});
  f.setStyleHint(QFont::Serif);
  f.setPointSize(point_size);
  return f;
}

QImage MarkerImage(const SeriesStyle& style) {
  if (style.marker == MarkerShape::kNone) return {};
  // An odd side gives the marker a middle pixel: half_size 3 makes 7 pixels, with pixel 3 in the
  // middle.
  const int n = 2 * style.half_size + 1;
  const int w = style.outline;
  const QColor color = ToQColor(style.color);
  QImage image(n, n, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  QPen pen(color, w, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  // A pen is centred on its path, so the shape is drawn half a pen width inside the image. With n
  // 7 and w 1 the rectangle runs from 0.5 to 6.5 and its outline covers exactly 0 to 7.
  const double inset = w / 2.0;
  switch (style.marker) {
    case MarkerShape::kRectangle:
      // The fill covers the whole square in the outline's own colour, so the rectangle is solid to
      // its edges.
      p.fillRect(0, 0, n, n, color);
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(inset, inset, n - w, n - w));
      break;
    case MarkerShape::kCircle:
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(pen);
      p.setBrush(color);
      p.drawEllipse(QRectF(inset, inset, n - w, n - w));
      break;
    case MarkerShape::kCross: {
      p.setPen(pen);
      // The centre of the middle pixel: with half_size 3 it is 3.5, so strokes of odd width cover
      // whole pixels.
      const double mid = style.half_size + 0.5;
      p.drawLine(QPointF(0, mid), QPointF(n, mid));
      p.drawLine(QPointF(mid, 0), QPointF(mid, n));
      break;
    }
    // Already answered by the null image above; the case keeps every marker shape listed in the
    // switch.
    case MarkerShape::kNone:
      break;
  }
  return image;
}

// Builds both charts with their axes first, since series can be attached only to axes that exist.
// The marks are added before the series so that they lie beneath them, and the notes come last as
// hidden items. The pointers kept in the members own nothing: the charts own their axes, series
// and items, the views own the charts, and parent owns the views.
PlotPanel::PlotPanel(QWidget* parent) {
  const std::array<const ChartStyle*, 2> styles = {&kChart1Style, &kChart2Style};
  const std::array<const char*, 2> names = {"Chart1", "Chart2"};
  std::array<QRect, 2> places;
  for (std::size_t c = 0; c < 2; ++c) {
    const ChartPlace& p = styles[c]->place;
    places[c] = QRect(p.left, p.top, p.width, p.height);
  }
  const std::array<int, 2> y_ticks = {kWindowExtents.rho.Ticks(), 7};  // 60 degrees apart
  const QColor money_green = ToQColor(colors::kMoneyGreen);
  const QFont title_font = ChartTitleFont(12);
  QFont foot_font = ChartTitleFont(8);

  std::array<QChart*, 2> charts{};
  for (int c = 0; c < 2; ++c) {
    const ChartStyle& style = *styles[c];
    auto* chart = new QChart;
    charts[c] = chart;
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setBackgroundBrush(money_green);
    chart->setBackgroundPen(Qt::NoPen);
    chart->setPlotAreaBackgroundBrush(ToQColor(style.plot_background));
    chart->setPlotAreaBackgroundPen(QPen(Qt::black, 1));
    chart->setPlotAreaBackgroundVisible(true);
    chart->layout()->setContentsMargins(0, 0, 0, 0);

    titles_[c] = MakeBand(chart, style.title, title_font, Qt::black);
    QGraphicsSimpleTextItem* foot = nullptr;
    // There is one foot_ for both charts, and the last call of PlaceBands below takes it to be
    // Chart1's. footText reads it without a check, so a style must supply a foot.
    if (style.foot) foot = foot_ = MakeBand(chart, style.foot, foot_font, ToQColor(colors::kBlue));
    // The top margin, and the bottom one where there is a foot, keep the plot area and its axes
    // clear of the bands, which Qt Charts' layout knows nothing of.
    chart->setMargins(QMargins(4, BandHeight(title_font), 12, foot ? BandHeight(foot_font) : 4));
    QGraphicsSimpleTextItem* title = titles_[c];
    // The chart is also the connection's context, so the lambda is dropped together with the items
    // it points to.
    QObject::connect(chart, &QGraphicsWidget::geometryChanged, chart,
                     [chart, title, foot] { PlaceBands(chart, title, foot); });

    x_axes_[c] =
        MakeAxis(style.xmin, style.xmax, kWindowExtents.period.Ticks(), style.bottom_axis_title);
    y_axes_[c] = MakeAxis(style.ymin, style.ymax, y_ticks[c], style.left_axis_title);
    // The axes must be in the chart before attachAxis is called for a series below; addAxis also
    // hands them over to the chart.
    chart->addAxis(x_axes_[c], Qt::AlignBottom);
    chart->addAxis(y_axes_[c], Qt::AlignLeft);
    // The plot area's frame, drawn above the grid (whose lines at the extents would cover the
    // area's own outline) and below the curves.
    auto* frame = new QGraphicsRectItem(chart);
    frame->setPen(QPen(Qt::black, 1));
    frame->setBrush(Qt::NoBrush);
    frame->setZValue(kFrameZValue);
    // The frame has no rectangle of its own until the chart reports its plot area, and follows it
    // from then on.
    QObject::connect(chart, &QChart::plotAreaChanged, chart,
                     [frame](const QRectF& area) { frame->setRect(area); });

    auto* view = new QChartView(chart, parent);
    view->setObjectName(QString::fromLatin1(names[c]));
    view->setGeometry(places[c]);
    view->setFrameShape(QFrame::NoFrame);
    view->setRubberBand(QChartView::NoRubberBand);
    view->setInteractive(false);
    // One-pixel lines stay sharp without smoothing; round markers are smoothed in their own images
    // instead.
    view->setRenderHint(QPainter::Antialiasing, false);
    view->setBackgroundBrush(money_green);
    view->setFocusPolicy(Qt::NoFocus);
    views_[c] = view;
  }
  views_[1]->raise();

  // The reference's marks, below the nineteen series so that the curves paint over them.
  for (std::size_t i = 0; i < kMarkStyles.size(); ++i) {
    const MarkStyle& style = kMarkStyles[i];
    const QColor color = ToQColor(style.color);
    auto* line = new QLineSeries;
    line->setPen(
        QPen(color, 1, style.dashed ? Qt::DashLine : Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    line->setColor(color);
    if (style.marker != MarkerShape::kNone) {
      // Hollow circles: the points of a curve the TEM data do not hold.
      QImage marker(2 * style.half_size + 1, 2 * style.half_size + 1,
                    QImage::Format_ARGB32_Premultiplied);
      marker.fill(Qt::transparent);
      QPainter p(&marker);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(QPen(color, style.outline));
      p.setBrush(Qt::white);
      // The path lies half a pixel inside the image, so an outline of width 1 just fits: half_size
      // 3 gives a 7-pixel image and an ellipse from 0.5 to 6.5.
      p.drawEllipse(QRectF(0.5, 0.5, 2 * style.half_size, 2 * style.half_size));
      // Painting ends before the image is handed to the series.
      p.end();
      line->setMarkerSize(2 * style.half_size + 1);
      line->setLightMarker(marker);
      line->setPointsVisible(true);
    }
    line->setPointLabelsVisible(false);
    // Every mark belongs to Chart1. A series has to be in the chart before it can be attached to
    // the chart's axes, and without them it would not follow their ranges.
    charts[0]->addSeries(line);
    line->attachAxis(x_axes_[0]);
    line->attachAxis(y_axes_[0]);
    marks_[i] = line;
  }
  for (int i = 0; i < kSeriesCount; ++i) {
    const SeriesStyle& style = kSeriesStyles[i];
    // Styles number the charts from 1, the arrays here from 0.
    const int c = style.chart - 1;
    const QColor color = ToQColor(style.color);
    QXYSeries* s = nullptr;
    if (style.lines) {
      auto* line = new QLineSeries;
      line->setPen(QPen(color, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
      s = line;
    } else {
      auto* scatter = new QScatterSeries;
      // Removes the outline a scatter series would otherwise draw around its points.
      scatter->setPen(Qt::NoPen);
      s = scatter;
    }
    s->setColor(color);
    if (style.marker != MarkerShape::kNone) {
      // The same side as the image from MarkerImage, so that one image pixel matches one pixel of
      // the chart.
      s->setMarkerSize(2 * style.half_size + 1);
      s->setLightMarker(MarkerImage(style));
      s->setPointsVisible(true);
    }
    s->setPointLabelsVisible(false);
    charts[c]->addSeries(s);
    s->attachAxis(x_axes_[c]);
    s->attachAxis(y_axes_[c]);
    series_[i] = s;
  }
  // Gives the bands a first position without waiting for a geometry change.
  for (int c = 0; c < 2; ++c) PlaceBands(charts[c], titles_[c], c == 0 ? foot_ : nullptr);

  // The notes of the reference, above the curves, placed whenever the plot area moves.
  QChart* chart1 = charts[0];
  // The notes stack above the series (4) and below the bands (10): the depth line at 5, the
  // backing at 6 and both texts at 7, so that the backing dims the line but not the words.
  reference_note_back_ = new QGraphicsRectItem(chart1);
  reference_note_back_->setPen(Qt::NoPen);
  // An alpha of 220 out of 255 lets the curves beneath show through faintly.
  reference_note_back_->setBrush(QColor(255, 251, 240, 220));
  reference_note_back_->setZValue(6);
  reference_note_ = new QGraphicsSimpleTextItem(chart1);
  reference_note_->setFont(SansFont(11));
  reference_note_->setBrush(Qt::black);
  reference_note_->setZValue(7);
  doi_line_ = new QGraphicsLineItem(chart1);
  doi_line_->setPen(QPen(QColor(96, 96, 96), 1, Qt::DashLine));
  doi_line_->setZValue(5);
  doi_label_ = new QGraphicsSimpleTextItem(chart1);
  doi_label_->setFont(SansFont(11));
  doi_label_->setBrush(QColor(64, 64, 64));
  doi_label_->setZValue(7);
  for (QGraphicsItem* item : std::initializer_list<QGraphicsItem*>{
           reference_note_back_, reference_note_, doi_line_, doi_label_}) {
    // Hidden until PlaceNotes finds something to show.
    item->hide();
  }
  // The lambda holds this, so a panel must stay at one address; copying is deleted in the class.
  QObject::connect(chart1, &QChart::plotAreaChanged, chart1, [this] { PlaceNotes(); });
}

QString PlotPanel::referenceNoteText() const {
  // A hidden item keeps its last text, so visibility decides what counts as drawn.
  return reference_note_->isVisible() ? reference_note_->text() : QString();
}

QString PlotPanel::doiLabelText() const {
  return doi_label_->isVisible() ? doi_label_->text() : QString();
}

// Works out texts, positions and visibility afresh from notes_, extents_ and Chart1's plot area,
// so it can be called after a change to any of them and repeated without harm.
void PlotPanel::PlaceNotes() {
  const QRectF area = views_[0]->chart()->plotArea();
  const bool named = !notes_.reference.empty();
  reference_note_->setVisible(named);
  reference_note_back_->setVisible(named);
  if (named) {
    reference_note_->setText(QString::fromStdString(notes_.reference));
    const QRectF text = reference_note_->boundingRect();
    // The text ends 3 pixels above the area's lower edge: a bottom at 500 and a height of 14 put
    // its top at 483. The backing then reaches 2 pixels further at the sides and 1 above and
    // below.
    const QPointF at(area.left() + 4, area.bottom() - text.height() - 3);
    reference_note_->setPos(at);
    reference_note_back_->setRect(QRectF(at, text.size()).adjusted(-2, -1, 2, 1));
  }
  const double lo = extents_.period.min, hi = extents_.period.max;
  // doi_log_period is on the same scale as the period extents. Both ends count as inside; beyond
  // them the line and its label are hidden rather than drawn at the edge.
  const bool doi = notes_.has_doi && notes_.doi_log_period >= lo && notes_.doi_log_period <= hi;
  doi_line_->setVisible(doi);
  doi_label_->setVisible(doi);
  if (doi) {
    // Maps the period linearly onto the area's width. With extents 0 to 4, a value of 1, left 60
    // and width 600 this gives 210, and the added 0.5 centres the one-pixel line on a single pixel
    // column. The extents must differ, as their difference is the divisor.
    const double x =
        std::round(area.left() + (notes_.doi_log_period - lo) / (hi - lo) * area.width()) + 0.5;
    doi_line_->setLine(x, area.top(), x, area.bottom());
    doi_label_->setText(QString::fromStdString(notes_.doi_label));
    const QRectF text = doi_label_->boundingRect();
    // To the line's right, unless it would leave the plot area.
    const double left = x + 4 + text.width() <= area.right() ? x + 4 : x - 4 - text.width();
    doi_label_->setPos(left, area.top() + 3);
  }
}

QString PlotPanel::titleText(int chart) const {
  // chart is 1 or 2; at() throws std::out_of_range for any other number.
  return titles_.at(chart - 1)->text();
}

QString PlotPanel::footText() const {
  return foot_->text();
}

void PlotPanel::SetExtents(const ChartExtents& extents) {
  // extents_ starts as kWindowExtents, so a first call with those leaves the axes as the
  // constructor set them.
  if (extents == extents_) return;
  extents_ = extents;
  // Both charts share the period range, but only Chart1's vertical axis follows rho below;
  // Chart2's keeps the range and ticks from its style.
  for (QValueAxis* x : x_axes_) {
    x->setRange(extents.period.min, extents.period.max);
    x->setTickCount(extents.period.Ticks());
  }
  y_axes_[0]->setRange(extents.rho.min, extents.rho.max);
  y_axes_[0]->setTickCount(extents.rho.Ticks());
  // New ranges can leave the plot area as it was, in which case plotAreaChanged would not move the
  // depth line.
  PlaceNotes();
}

// Copies from series only what changed, judged by revision numbers, which are comparable only
// between states of the same PlotSeries. For another one, Forget has to be called first.
void PlotPanel::Update(const PlotSeries& series) {
  for (int i = 0; i < kSeriesCount; ++i) {
    const Series& from = series.at(i);
    // The flag is needed beside the number because shown_revision_ starts at 0, which alone cannot
    // tell "never shown" from "shown at revision 0". After revision 4 was shown, 4 is skipped and
    // 5 is copied.
    if (shown_once_[i] && shown_revision_[i] == from.revision()) continue;
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(from.size()));
    for (const ChartPoint& p : from.points()) points.append(QPointF(p.x, p.y));
    // Swaps all points in one step, which is much cheaper than adding them one by one to a live
    // chart. An empty list clears the curve.
    series_[i]->replace(points);
    shown_revision_[i] = from.revision();
    shown_once_[i] = true;
  }
  for (int i = 0; i < kMarkSeriesCount; ++i) {
    const Series& from = series.mark(i);
    const auto k = static_cast<std::size_t>(i);
    if (mark_shown_once_[k] && shown_mark_revision_[k] == from.revision()) continue;
    QList<QPointF> points;
    for (const ChartPoint& p : from.points()) points.append(QPointF(p.x, p.y));
    marks_[k]->replace(points);
    shown_mark_revision_[k] = from.revision();
    mark_shown_once_[k] = true;
  }
  if (!notes_shown_once_ || shown_notes_revision_ != series.notes_revision()) {
    // notes_ is replaced before PlaceNotes, which reads it. The copy also serves later calls, when
    // the plot area or the extents change without a new series.
    notes_ = series.notes();
    shown_notes_revision_ = series.notes_revision();
    notes_shown_once_ = true;
    PlaceNotes();
  }
}

}  // namespace ss
