// The main window without its widgets: the workspace, the nineteen chart series, the status
// message and every control an action reads or writes, with one method per event handler. The Qt
// window forwards its events here and only shows this state; the CLI drives the same methods.
#pragma once

#include <optional>
#include <string>

#include "app/controls.h"
#include "core/series.h"
#include "core/workspace.h"

namespace ss {

// The contact text of the first status panel: three blanks and a 28-character address.
extern const char* const kStatusContact;

class FormState {
 public:
  // What window creation does to the workspace (matrices sized, counters and rows zeroed).
  FormState();

  // File accepted in a chooser: the view is emptied and filled with the file's lines. On a file
  // that cannot be read the view stays empty, nothing else changes and the error box text is
  // returned. The EDI chooser also clears fourteen series.
  std::optional<std::string> FileNameEdit1AcceptFileName(const std::string& path);
  std::optional<std::string> FileNameEdit2AcceptFileName(const std::string& path);
  std::optional<std::string> FileNameEdit3AcceptFileName(const std::string& path);

  void Button1Click();    // "Get MT  tensor"
  void Button5Click();    // "Get TDEM model"
  void TrackBar1Click();  // reference curve at the slider's position
  void UpDown1Click();    // Label1 shows the selector's position
  void Button2Click();    // "Adjust !"
  void Button3Click();    // "Get Temix data"
  void Button4Click();    // "MTforward"
  void TidyEdiClick();    // "Tidy EDI": Memo1 rewritten in the layout "Get MT  tensor" reads

  Workspace ws;
  PlotSeries series;
  std::string status;  // third status panel
  TrackBarModel trackbar1;
  UpDownModel updown1;
  std::string label1 = "1";
  bool button2_enabled = false;
  TextView memo1;  // EDI text
  TextView memo2;  // TEMIX text, and the output of "MTforward"
  TextView memo3;  // layered model text
  TextView memo4;  // corrected EDI blocks

 private:
  void ReferenceSetUp();
};

}  // namespace ss
