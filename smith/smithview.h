#pragma once
// The main window's side of the Smith chart: handing it a sweep, the cursor
// readout fields, the engineering-notation formatter and the show/hide switch.
#include <QString>

#include <string_view>

#include "data/sweep.h"
#include "session/colorsets.h"
#include "smith/smithchart.h"

#include <vector>

class QLineEdit;
class TReferences;
struct TDisplaySettings;
class QSplitter;
class QWidget;

// Engineering notation: sign * mantissa (1 to 1000) in fmt ("%5.2f"-like), a
// blank, the SI prefix (a blank for none, "10^e" beyond atto..zetta) and unit.
// Zero keeps the blank prefix; an infinite value reads "infinite" and an
// undefined one "undefined" instead of a number.
QString FormatEng(char unit, std::string_view fmt, double value, char decimalSep);

// Copies the sweep into SmithBuffer index by index and hands the buffer to the chart.
void SetSmithData(TSmithChart& chart, TDataFld& SmithBuffer, const TVNADataFld& sweep);
// S11 of a record. A record on the classic grid goes as above; any other
// becomes the whole buffer, with its points' frequencies for the cursor.
void SetSmithData(TSmithChart& chart, TDataFld& SmithBuffer, const TSweepRecord& sweep);

// The chart's five colours of a set, in the order the colour-set command sets them.
void ApplySmithColors(TSmithChart& chart, const TColorSet& set);
// The shown references as the chart draws them under the sweep (dashed, each in
// its colour), with the display choices' line delay taken out as of the sweep.
std::vector<TSmithTrace> ReferenceSmithTraces(const TReferences& refs, const TDisplaySettings& d);

// The seven readout texts for one cursor sample at frequency f (hertz).
struct TSmithCursorTexts {
    QString frq, real, imag, xs, rs, xp, rp;
};
TSmithCursorTexts SmithCursorTexts(float re, float im, float f, char decimalSep);

// Text of a series or parallel field when its reactance is zero: the load is
// purely resistive there, so neither an inductance nor a capacitance is true.
inline constexpr const char* kNoReactanceText = "no reactance";

class TSmithReadout {
public:
    QLineEdit* edFrq = nullptr;
    QLineEdit* edReal = nullptr;
    QLineEdit* edImag = nullptr;
    QLineEdit* edXs = nullptr;
    QLineEdit* edRs = nullptr;
    QLineEdit* edXp = nullptr;
    QLineEdit* edRp = nullptr;
    char decimalSep = LocaleDecimalSeparator();

    void Show(float re, float im, float f);
    void Clear();
    // The chart's cursor callback; context is the TSmithReadout.
    static void ShowSmithCursor(void* ctx, float re, float im, float f);
};

// The "show smith chart" switch: stores it under "show"/"smith", lets pending
// events run, then puts paSmith 300 wide at the right of Splitter2 with the
// handle showing and paRight taking the rest, or hides paSmith so paRight fills.
void ShowSmithPanel(bool ticked, QSplitter* Splitter2, QWidget* paRight, QWidget* paSmith);

inline constexpr int kSmithPanelWidth = 300;
