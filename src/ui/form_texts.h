// The fixed texts of the Note tab: the note in Memo5 and the how-to in Memo6, line by line.
#pragma once

#include <array>

namespace ss {

inline constexpr std::array<const char*, 48> kNoteLines = {
    "1. The software uses practical unit in SI, instead of normal SI unit. For example the "
    "electric field should be in mV/km, instead of V/m.",
    "",
    "2. Make sure that there is a space between the NFREQ= identifier and the number of the "
    "frequency in the EDI file :",
    "",
    ">=MTSECT",
    "   SECTID=\"ABC001\"",
    "   NFREQ=  30 ",
    "",
    "instead of",
    "",
    ">=MTSECT",
    "   SECTID=\"ABC001\"",
    "   NFREQ=30 ",
    "",
    "2. Make sure there is no  // marker in the EDI file :",
    "",
    ">!****FREQUENCIES****!",
    ">FREQ     30",
    "",
    "instead of",
    "",
    ">!****FREQUENCIES****!",
    ">FREQ     //30",
    "",
    "3. The TDEM model (*.mod) consists of rho in ohm.m and thickness in meter :",
    "For example, the following input  :",
    "",
    "40 100",
    "20 45",
    "3 9999",
    "",
    "is one example of a three-layered earth, where 9999 stands for the infinity.",
    "",
    "4. Pick the TDEM point of adjustment that minimizes the change in phases.",
    "",
    "5. The variance is not analyzed by the software. ",
    "",
    "6. A field EDI file (impedances in any order, spectra, or resistivity and phase) is made "
    "readable with the \"Tidy EDI\" button on the Input tab: it rewrites the text on screen in "
    "the layout \"Get MT  tensor\" reads and says in the status bar what it changed.",
    "",
    "7. After \"Adjust !\", \"Save corrected EDI...\" on the Output tab writes the complete "
    "corrected EDI file (the corrected impedances in full precision, everything else as read), "
    "and \"Save plot...\" beside \"Adjust !\" saves the two charts as a PNG or SVG picture.",
    "",
    "Static shift correction software, written by the MT processing group.",
    "Questions, bug reports and corrected soundings are welcome at",
    "staticshift@mt-group.example",
};

inline constexpr std::array<const char*, 17> kHowToLines = {
    "How to use :",
    "1. Click Input tab",
    "2, Clik load EDI file button",
    "3. Pick the EDI file, click Open",
    "4. Click load TDEM model button",
    "5. Pick the mod file, click Open",
    "6. Click Plots tab",
    "7. Click Get EDI tensor button",
    "8. Click Get TDEM model button",
    "9. Slide the TDEM plot points slider  to the max ",
    "     (to the right)",
    "10. Choose the TDEM adjustment point index ",
    "    using the left and the right button",
    "11. Click Adjust ",
    "",
    "12. The corrected tensor is tabulated on Output ",
    "tab",
};

}  // namespace ss
