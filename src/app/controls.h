// Headless models of the window's controls whose state the actions read and write: the slider,
// the up-down selector and the read-only text views.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "io/text_lines.h"

namespace ss {

// The "TDEM plot points" slider. Whenever its minimum, maximum or position is set, a minimum
// above the maximum is lowered to the maximum, then the position is moved into the range.
class TrackBarModel {
 public:
  int min() const { return min_; }
  int max() const { return max_; }
  int position() const { return position_; }
  void SetMin(int v) {
    min_ = v;
    Normalize();
  }
  void SetMax(int v) {
    max_ = v;
    Normalize();
  }
  void SetPosition(int v) {
    position_ = v;
    Normalize();
  }

 private:
  void Normalize() {
    if (min_ > max_) min_ = max_;
    if (position_ < min_) position_ = min_;
    if (position_ > max_) position_ = max_;
  }
  int min_ = 0;
  int max_ = 10;
  int position_ = 0;
};

// The adjustment-point selector: a 16-bit position that moves by 1 within its range, without
// wrapping, and stays within the range when the range changes.
class UpDownModel {
 public:
  int min() const { return min_; }
  int max() const { return max_; }
  int position() const { return position_; }
  void SetMin(int v) {
    min_ = Clamp16(v);
    Normalize();
  }
  void SetMax(int v) {
    max_ = Clamp16(v);
    Normalize();
  }
  void SetPosition(int v) {
    position_ = static_cast<std::int16_t>(Clamp16(v));
    Normalize();
  }
  // One arrow click: +1 for the right (next) arrow, -1 for the left (previous) one.
  void Step(int direction) {
    if (direction > 0 && position_ < max_) ++position_;
    if (direction < 0 && position_ > min_) --position_;
  }

 private:
  static int Clamp16(int v) { return v < INT16_MIN ? INT16_MIN : (v > INT16_MAX ? INT16_MAX : v); }
  void Normalize() {
    if (position_ > max_) position_ = static_cast<std::int16_t>(max_);
    if (position_ < min_) position_ = static_cast<std::int16_t>(min_);
  }
  int min_ = 1;
  int max_ = 1;
  std::int16_t position_ = 1;
};

// A read-only text view: its lines, and a revision that changes whenever they do. The lines can
// be shared (with the EDI document read from them, say) without a copy; a view that changes lines
// it shares changes a copy of its own.
class TextView {
 public:
  const TextLines& lines() const { return *lines_; }
  std::shared_ptr<const TextLines> shared_lines() const { return lines_; }
  std::uint64_t revision() const { return revision_; }
  void Clear() { SetLines({}); }
  void SetLines(TextLines lines) {
    lines_ = std::make_shared<TextLines>(std::move(lines));
    ++revision_;
  }
  void Append(std::string line) {
    if (lines_.use_count() > 1) lines_ = std::make_shared<TextLines>(*lines_);
    lines_->push_back(std::move(line));
    ++revision_;
  }

 private:
  std::shared_ptr<TextLines> lines_ = std::make_shared<TextLines>();
  std::uint64_t revision_ = 0;
};

}  // namespace ss
