/*
 * Decides from the arguments which of three runs takes place: drawing pictures, a text answer on
 * standard output, or the window with its event loop. They are tried in that order and the first
 * match ends main, so the first two return before the QApplication below is made. The usage text
 * is put together at run time from two constant halves with the pane quantities between them.
 */
#include "analysis/quantity.h"
#include "app/mainwindow.h"
#include "app/velquorapp.h"
#include "app/windowpicture.h"
#include "data/buildinfo.h"
#include "data/settings.h"

#include <QApplication>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

// What the window offers beyond its buttons, where to find it; the panes'
// choices come from their table.
constexpr const char* kHelpHead =
    "Usage: velquor [Qt options]\n"
    "       velquor --version | --help\n"
    "       velquor --picture IN OUT [velquor-cli render's options]\n"
    "\n"
    "Front end for the NanoVNA: fetches S11 and S21 sweeps and shows them as dB and phase\n"
    "plots and on a Smith chart. F2 fetches once, F3 starts and F4 stops automatic mode,\n"
    "Esc cancels a sweep.\n"
    "\n"
    "view menu:\n"
    "  points, pause between sweeps, average sweeps; points > other... takes any count from\n"
    "                     11 to 10001 (100k+1 where the firmware has no point count)\n"
    "  centre and span... a small window: either pair sets the other, to the hertz\n"
    "  bands              amateur bands 160m-23cm of the IARU region chosen there ([bands]\n"
    "                     region), ism433 ism868 ism915 ism2400, and your own ranges:\n"
    "                     keep the range as..., remove ([bands] user1..user32)\n"
    "  markers            markers window; a click on a pane or the chart places a marker\n"
    "  time domain        S11 against distance or time: low-pass impulse, step as impedance,\n"
    "                     band-pass; window, velocity factor, marker, largest reflection;\n"
    "                     time gate on S11 for pane and chart: start/stop or centre/span\n"
    "  polar chart        S11 and S21 on |S| rings and angle spokes, with the markers\n"
    "  smith chart (admittance)  the admittance grid over (or instead of) the impedance\n"
    "                     grid; the mouse wheel zooms about the pointer, reset zoom\n"
    "  filter analysis... S21 as a filter, type recognised or chosen (lp hp bp bs): loss,\n"
    "                     -3..-60 dB edges, bandwidths, shape factors, ripple, stop band,\n"
    "                     centre, Q, as velquor-cli --filter; copy as text\n"
    "  resonances...      every dip of S11 below a VSWR (3): frequency, VSWR, R+jX,\n"
    "                     bandwidth at VSWR 2 and 3; a double click places a marker\n"

    "  matching network... every L-network (shunt or series part at the load, L or C) that\n"
    "                     matches the load at a marker to 50 ohms or a typed resistance;\n"
    "                     the one chosen drawn on the Smith chart as the matched trace\n";
// Its first entries still belong to the view menu begun in kHelpHead, so the pane lines that
// help() puts between the halves land inside that section. kHelpHead ends with a line break, as
// does each pane line; a half without one would run into the next entry.
constexpr const char* kHelpTail =
    "  unwrapped phase    phase continued across +-180 degrees\n"
    "  electrical delay   a line (ps, or cable length and velocity factor) taken out of\n"
    "                     panes, chart and readouts; files keep the measurement\n"
    "  vertical scale     each pane fitted to the data or between fixed limits\n"
    "  Shift+drag across a pane zooms the frequency axis; a double click shows it whole\n"
    "  store as reference, load reference, references\n"
    "  limit lines...     limits on the panes (VSWR, return loss, S11/S21 dB, group delay;\n"
    "                     flat or sloped over a band): PASS or FAIL with the worst point in\n"
    "                     the status bar each sweep, beep or stop automatic on fail; sets\n"
    "                     saved by name ([limits]) or as files velquor-cli --limits reads\n"
    "file menu: data file (open Ctrl+O, save Ctrl+S), recent files (the last 8 opened,\n"
    "           [recent]; one gone since is marked missing), Touchstone in and out,\n"
    "           CSV, pictures (PNG, SVG)\n"
    "COM port menu: ports, device window, identify analyser (ask its firmware again),\n"
    "               calibration, bandwidth (the choices of the connected firmware family),\n"
    "               correction (none, analyser or PC: a sweep fetched raw and corrected\n"
    "               here), PC calibration (short, open, load, isolation, thru at every\n"
    "               point, saved in the calibrations folder beside the settings file),\n"
    "               load PC calibration (warns on another sweep, refuses outside its range)\n"
    "\n"
    "--picture draws the main window with the sweep of IN into the picture OUT and ends, as\n"
    "velquor-cli render --view window does through it (see velquor-cli render --help); the\n"
    "user's settings are neither read nor changed.\n"
    "\n"
    "The settings file is named by velquor-cli --help and in the device window.\n"
    "See also velquor-cli --help and man velquor.\n";

// Builds the text anew from the quantity table, one line for each of the two panes, so a quantity
// added there shows up without an edit here.
std::string help()
{
    std::string text = kHelpHead;
    for (int pane : {1, 2}) {
        const std::vector<const TQuantity*> rows = quantitiesOnPane(pane);
        // Both labels are padded to 21 characters, the column where the texts of entries such as
        // "bands" begin.
        text += pane == 1 ? "  S11 pane shows     " : "  S21 pane shows     ";
        for (size_t i = 0; i < rows.size(); ++i) {
            // Joins the names as a sentence would: two give "a or b", three give "a, b, or c".
            // With three rows, i = 1 still has a follower and gets a comma, while i = 2 is the
            // last and gets ", or ".
            if (i > 0)
                text += i + 1 < rows.size() ? ", " : rows.size() > 2 ? ", or " : " or ";
            text += rows[i]->menuText;
        }
        text += '\n';
    }
    return text + kHelpTail;
}

}   // namespace

// The picture run is tested first and in the first position alone. Its remaining arguments belong
// to RunRender, so a --help among them must not be caught by the loop below.
int main(int argc, char* argv[])
{
    // velquor-cli render --view window hands its arguments on as they stand
    if (argc > 1 && std::strcmp(argv[1], "--picture") == 0) {
        cli::SetMessageName("velquor");
        // Dropping the program's name leaves "--picture" in the place of argv[0], where a
        // command's own name is expected. For "velquor --picture IN OUT" the count goes from 4 to
        // 3 and IN becomes argument 1.
        return cli::RunRender(argc - 1, argv + 1, MakeWindowPictures);
    }
    // Answered before the application object exists, so they work without a display.
    for (int i = 1; i < argc; ++i) {
        // All arguments are searched, whatever stands before them, and the leftmost match decides:
        // "-h --version" prints the help.
        if (std::strcmp(argv[i], "--version") == 0) {
            std::cout << VersionText("velquor") << '\n';
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::cout << help();
            return 0;
        }
    }
    // Must exist before any widget, and before applicationFilePath is asked below. It takes the Qt
    // options it knows out of argc and argv, which is why the usage line can offer them without
    // code for them here.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velquor"));
    QApplication::setApplicationVersion(QString::fromStdString(VelquorVersion()));
    // Wayland shells find the menu entry, and with it the icon, by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("velquor"));
    // Before any window reads a setting: beside the program, or in the user's
    // config folder for an installed copy.
    SetProgramPath(QCoreApplication::applicationFilePath().toStdString());
    // Declared after app, so it is destroyed before it when main returns; widgets must not outlive
    // the application object.
    TVelquorApp windows;
    // Showing comes before activating, as a hidden window cannot become active. The main window
    // also relies on the two stages: its showEvent prepares panes and chart before the first
    // paint, and the stored port is connected at the first activation.
    windows.frmMain->show();
    windows.frmMain->activateWindow();
    // Runs until the application quits; its result is the exit code of the program.
    return app.exec();
}
