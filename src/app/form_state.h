// The main window without its widgets: the workspace, the nineteen chart series, the status
// message and every control an action reads or writes, with one method per event handler. The Qt
// window forwards its events here and only shows this state; the CLI drives the same methods.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/controls.h"
#include "app/corrected_file.h"
#include "core/series.h"
#include "core/workspace.h"

namespace ss {

// The contact text of the first status panel: three blanks and a 28-character address.
extern const char* const kStatusContact;

class FormState;

// Draws the two charts of a state into an image file (PNG or SVG, by the path's extension);
// returns an error message or an empty string. Provided by the plotting part, which needs Qt.
using PlotWriter = std::function<std::string(const FormState& state, const std::string& path)>;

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

  // Why the EDI text should be tidied before "Get MT  tensor": the message of the positional
  // reader when it refuses the text, or a note naming the placeholder it would read as a value
  // (the file's EMPTY value or 1.0E32). Nothing when the reader takes the text as it is.
  std::optional<std::string> ReasonToTidy() const;

  // The complete corrected file of the last "Adjust !", dated date. Returns the message that
  // stops it (the file cannot be tied to the text that was read, or nothing was adjusted yet).
  std::optional<std::string> ComposeCorrectedFile(const std::string& date,
                                                  CorrectedEdi& out) const;
  // "Save corrected EDI...": writes that file to path through a temporary file. An existing
  // file is replaced only with overwrite; the input files never. Sets the status message and
  // returns the error, if any.
  std::optional<std::string> SaveCorrectedEdi(const std::string& path, bool overwrite);
  // Whether "Adjust !" has made something the Save button can write.
  bool CanSaveCorrected() const { return correction_.edi_text != nullptr; }
  // The file the Save dialog proposes: "<stem>_ss.edi" beside the corrected sounding's file.
  std::string ProposedCorrectedPath() const;
  // "Save plot...": draws the charts with writer into a temporary file beside path and moves it
  // into place (replacing an existing file only with overwrite, the input files never). Sets the
  // status message and returns the error, if any.
  std::optional<std::string> SavePlot(const std::string& path, const PlotWriter& writer,
                                      bool overwrite);
  // Whether the charts show anything to save.
  bool CanSavePlot() const;
  // The file the plot's Save dialog proposes: "<stem>.png" beside the sounding's file.
  std::string ProposedPlotPath() const;
  // The last adjustment, as the file writer takes it.
  const CorrectionSnapshot& correction() const { return correction_; }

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

  std::string memo1_path_;  // the file loaded into each view
  std::string memo3_path_;
  std::shared_ptr<const TextLines> sounding_text_;  // what the last "Get MT  tensor" read
  std::string sounding_path_;
  std::string model_path_;  // the model of the last "Get TDEM model"
  CorrectionSnapshot correction_;
};

}  // namespace ss
