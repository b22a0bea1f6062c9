// velquor-cli render: a data file's sweep drawn by the program's own windows,
// laid out off screen exactly as the program starts.
#include "tools/cli_common.h"

#include "app/filecommands.h"
#include "app/mainwindow.h"
#include "app/velquorapp.h"
#include "data/datafile.h"
#include "data/numfmt.h"
#include "data/settings.h"
#include "plots/xybase.h"
#include "smith/smithchart.h"
#include "smith/smithview.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstring>
#include <iostream>
#include <optional>

namespace cli {
namespace {

const char* kRenderHelp =
    "usage: velquor-cli render IN OUT.png [--view smith|s11|s21|window] [--size WxH] [--colors 1|2]\n"
    "Draws the sweep of the native data file IN with the program's own drawing code into a\n"
    "PNG: the Smith chart (default), the S11 or S21 plot pane, or the whole main window, at the\n"
    "given size (default: its size when the program starts), in colour set 1 (white, default)\n"
    "or 2 (black). The user's settings are neither read nor changed.\n"
    "Exit status: 0 done, 2 usage error, 3 a file could not be read or written.\n";

struct RenderOptions {
    std::string in, out;
    std::string view = "smith";
    std::optional<QSize> size;
    int colors = 1;
};

bool parseSize(const std::string& text, QSize& out)
{
    const size_t x = text.find_first_of("xX");
    std::int32_t w = 0, h = 0;
    if (x == std::string::npos || !ParseInteger(text.substr(0, x), w) || !ParseInteger(text.substr(x + 1), h))
        return false;
    if (w < 1 || h < 1 || w > 10000 || h > 10000)
        return false;
    out = QSize(w, h);
    return true;
}

bool parseRender(int argc, char** argv, RenderOptions& o)
{
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--view") {
            if (!hasValue) {
                Error("--view needs smith, s11, s21 or window");
                return false;
            }
            o.view = argv[++i];
            if (o.view != "smith" && o.view != "s11" && o.view != "s21" && o.view != "window") {
                Error("--view takes smith, s11, s21 or window, not " + o.view);
                return false;
            }
        } else if (a == "--size") {
            QSize s;
            if (!hasValue || !parseSize(argv[++i], s)) {
                Error("--size takes WIDTHxHEIGHT in pixels, each 1 to 10000");
                return false;
            }
            o.size = s;
        } else if (a == "--colors") {
            std::int32_t n = 0;
            if (!hasValue || !ParseInteger(argv[++i], n) || (n != 1 && n != 2)) {
                Error("--colors takes 1 or 2");
                return false;
            }
            o.colors = n;
        } else if (a.size() > 1 && a[0] == '-') {
            Error("render: unknown option " + a);
            return false;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) {
        Error("render needs IN and OUT.png (see velquor-cli render --help)");
        return false;
    }
    o.in = positional[0];
    o.out = positional[1];
    return true;
}

// Through a temporary name, so a failed run leaves any earlier picture whole.
bool savePng(const QImage& image, const std::string& fileName)
{
    QSaveFile file(QString::fromStdString(fileName));
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        Error("cannot write " + fileName + ": " + file.errorString().toStdString());
        return false;
    }
    return true;
}

} // namespace

int RunRender(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << kRenderHelp;
        return kOk;
    }
    RenderOptions o;
    if (!parseRender(argc, argv, o))
        return kUsage;
    const TDataFileResult file = LoadDataFile(o.in, '.');
    if (!file.ok) {
        Error(file.errorText);
        return kFileFailure;
    }

    // drawing needs no screen
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qargc = 1;
    char name[] = "velquor-cli";
    char* qargv[] = {name, nullptr};
    QApplication app(qargc, qargv);
    QApplication::setApplicationName(QStringLiteral("Velquor"));

    // A scratch settings file: the defaults of a first start, with the colour set asked for.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        Error("cannot make a scratch directory: " + scratch.errorString().toStdString());
        return kFileFailure;
    }
    SetProgramPath(scratch.filePath(QStringLiteral("velquor")).toStdString());
    WriteIniInt("view", "colors", o.colors);

    TVelquorApp windows;
    TfrmMain& w = *windows.frmMain;
    if (o.view == "window" && o.size)
        w.resize(*o.size);
    w.show();
    if (o.view == "window" && o.size && w.size() != *o.size) {
        Error("the window cannot be drawn at " + IntText(o.size->width()) + "x" + IntText(o.size->height())
              + "; its smallest size is " + IntText(w.width()) + "x" + IntText(w.height()));
        return kUsage;
    }
    w.FormActivate();
    QCoreApplication::processEvents();

    TFileCommands& commands = w.FileCommands();
    const QString in = QFile::decodeName(o.in.c_str());
    commands.ExecuteDialog = [&](QFileDialog*) { return in; };
    // no one is there to close a message box: a failure is reported here instead
    bool openFailed = false;
    commands.Hooks.ShowError = [&](const QString&, const QString& text) {
        Error(text.toStdString());
        openFailed = true;
    };
    commands.open1Click();
    if (openFailed)
        return kFileFailure;
    QCoreApplication::processEvents();

    QImage picture;
    if (o.view == "window") {
        picture = w.grab().toImage();
    } else if (o.view == "smith") {
        if (!o.size) {
            picture = w.Chart()->Image();
        } else {
            TSmithChart chart(*o.size, SweepPoints);
            ApplySmithColors(chart, *ColorSetFor(o.colors));
            chart.SetStartFreq(file.start);
            chart.SetStopFreq(file.stop);
            chart.SetPointCount(file.count);
            TDataFld buffer(SweepPoints);
            SetSmithData(chart, buffer, w.S11Data);
            picture = chart.Image();
        }
    } else {
        const int pane = o.view == "s11" ? 1 : 2;
        const QSize size = o.size ? *o.size : windows.frmXYBase->PaintBox(pane)->size();
        picture = windows.frmXYBase->RenderPane(pane, size);
    }
    w.hide();
    return savePng(picture, o.out) ? kOk : kFileFailure;
}

} // namespace cli
