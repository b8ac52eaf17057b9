// The fixed texts of the Note tab: the note in Memo5 and the how-to in Memo6, line by line.
#pragma once

#include <array>

namespace ss {

// Supplies two read-only lists of lines, a numbered note and a step-by-step guide, as plain C
// strings with static lifetime, so a reader may keep the pointers without copying. Being inline
// constexpr, each list is one object however many sources include it. A comma ends an entry, while
// neighbouring literals without one join into a single line, so long paragraphs span several
// source rows and a lost comma would merge two lines. The model example reads as resistivity, then
// thickness: 40 ohm.m for 100 m, 20 ohm.m for 45 m, then 3 ohm.m from 145 m down, 9999 marking the
// bottom layer.
inline constexpr std::array<const char*, 33> kNoteLines = {
    "1. The software uses practical unit in SI, instead of normal SI unit. For example the "
    "electric field should be in mV/km, instead of V/m.",
    "",
    "2. \"Get MT  tensor\" reads the EDI layout that \"Tidy EDI\" on the Input tab writes. A field "
    "EDI file (keywords in any order, \"NFREQ=30\" without a space, //n counts, missing values, "
    "spectra, or resistivity and phase) is rewritten by \"Tidy EDI\", which says in the status "
    "bar what it changed; when \"Get MT  tensor\" refuses a file that \"Tidy EDI\" takes, the "
    "status bar says so. The corrected file records what the tidy changed in its >INFO section.",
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
    "4. TEM data can be the reference instead of a model: load the file in the TDEM model field. "
    "The selector beside \"TDEM model\" says how \"Get TDEM model\" reads it, and is set to what "
    "the file holds: TEM apparent resistivity (TEMIX text, or two columns: time in ms and "
    "resistivity in ohm.m), or TEM transients (our text, or a Zonge .AVG file with its .mde "
    "file; choose the station) inverted into a smooth model, whose chi^2/N the status bar gives.",
    "",
    "5. The method selector beside \"Get Temix data\": \"Tensor tie\" ties the tensor at the TDEM "
    "point you pick (pick the point that minimizes the change in phases); \"Best tie\" ties it at "
    "the point that fits the reference best; \"Scalar\" divides each mode by one factor, the "
    "median over every period with a reference, with a 95% interval. A sounding without all "
    "four components (resistivity and phase of xy and yx only, CSAMT) and TEM apparent "
    "resistivity are corrected by \"Scalar\" only.",
    "",
    "6. Variances are propagated: var(Z'_rj) = var(Z_r1)|C_1j|^2 + var(Z_r2)|C_2j|^2, and the "
    "errors of the resistivities and phases are recomputed from them.",
    "",
    "7. After \"Adjust !\", the Output tab shows the corrected blocks below the report of the "
    "correction: the factors with their intervals (or C), the tie point and why, the misfit "
    "before and after, and every warning (an ill-conditioned tie point, curves that miss the "
    "reference, rotation angles that vary across the sounding). \"Save corrected EDI...\" "
    "there writes the complete corrected EDI file (the corrected impedances in full precision, "
    "every block with its //n count, everything else as read), and \"Save plot...\" beside "
    "\"Adjust !\" saves the two charts as a PNG, SVG or JPEG picture.",
    "",
    "8. The charts keep their extents (log T from -4 to 4, log rho from -3 to 3); the status bar "
    "says how many points lie outside them.",
    "",
    "Static shift correction software, written by the MT processing group.",
    "Questions, bug reports and corrected soundings are welcome at",
    "staticshift@mt-group.example",
};

// The declared size counts entries, not source rows: the heading and steps 1 to 10 make 11, then
// come a blank, step 11, a blank, step 12 and a last blank, 16 in all. Step 11 is written as two
// literals but is one entry. Adding or removing a step means changing the size too, since more
// initializers than 16 do not compile and fewer would leave null pointers at the end. The steps
// are in working order, with both inputs loaded before they are read and the point and method
// chosen before adjusting. They quote control captions, so a renamed control needs its new caption
// here.
inline constexpr std::array<const char*, 16> kHowToLines = {
    "How to use :",
    "1. Click the Input tab",
    "2. Load the EDI file with the ... button below the EDI view",
    "3. Load the TDEM model (or TEM data) with the ... button below the model view",
    "4. Click the Plots tab",
    "5. Click Get MT  tensor (if the status bar asks, click Tidy EDI on the Input tab first)",
    "6. Click Get TDEM model",
    "7. Slide the TDEM plot points slider to the max (to the right)",
    "8. Choose the TDEM adjustment point with the left and the right arrow",
    "9. Choose the method (Tensor tie unless the sounding or the reference needs Scalar)",
    "10. Click Adjust !",
    "",
    "11. The corrected tensors and the report are on the Output tab; Save corrected EDI... "
    "writes the corrected file",
    "",
    "12. Save plot... beside Adjust ! saves the charts",
    "",
};

}  // namespace ss
