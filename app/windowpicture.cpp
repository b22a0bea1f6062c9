#include "app/windowpicture.h"

#include "app/filecommands.h"
#include "app/mainwindow.h"
#include "app/picturecommands.h"
#include "app/portmenu.h"
#include "app/velquorapp.h"
#include "data/datafile.h"
#include "data/numfmt.h"
#include "data/settings.h"
#include "session/references.h"

#include <QCoreApplication>
#include <QFile>
#include <QLayout>
#include <QTemporaryDir>

#include <cstring>

namespace {

using namespace cli;

// The program's windows, made once and fed one file after another through file > open.
class TWindowPictures : public PictureDrawer {
public:
    explicit TWindowPictures(std::unique_ptr<QTemporaryDir> scratch)
        : m_scratch(std::move(scratch)), m_windows(std::make_unique<TVelquorApp>())
    {
    }
    ~TWindowPictures() override { m_windows->frmMain->hide(); }

    TfrmMain& Window() { return *m_windows->frmMain; }

    bool AddReference(const std::string& file) override
    {
        QString error;
        if (Window().findChild<TReferences*>()->Load(QFile::decodeName(file.c_str()), &error))
            return true;
        Error(error.toStdString());
        return false;
    }

    bool Draw(const std::string& in, const InputSweep& sweep, const std::string& out) override
    {
        TfrmMain& w = Window();
        if (!m_hooked) {
            m_hooked = true;
            TFileCommands& commands = w.FileCommands();
            commands.ExecuteDialog = [this](QFileDialog*) { return m_opening; };
            // no one is there to close a message box: a failure is reported here instead
            commands.Hooks.ShowError = [this](const QString&, const QString& text) {
                Error(text.toStdString());
                m_openFailed = true;
            };
        }
        // the window opens data files; anything else reaches it as one
        std::string opened = in;
        if (sweep.touchstone || !sweep.complete) {
            opened = m_scratch->filePath(QStringLiteral("opened.csv")).toStdString();
            std::string error;
            if (!WriteDataFile(opened, sweep.record, sweep.comment, &error)) {
                Error("cannot draw " + in + ": " + error);
                return false;
            }
        }
        m_opening = QFile::decodeName(opened.c_str());
        m_openFailed = false;
        w.FileCommands().open1Click();
        if (m_openFailed)
            return false;
        QCoreApplication::processEvents();
        const char* format = ImageFormat(ExtensionOf(out));
        if (std::strcmp(format, "SVG") == 0)
            return SaveSvg(WidgetSvg(&w, m_windows->frmXYBase), out);
        return SaveImage(w.grab().toImage(), out, format);
    }

private:
    std::unique_ptr<QTemporaryDir> m_scratch;
    std::unique_ptr<TVelquorApp> m_windows;
    QString m_opening;
    bool m_openFailed = false;
    bool m_hooked = false;
};

}   // namespace

std::unique_ptr<PictureDrawer> MakeWindowPictures(const RenderOptions& o, int& status)
{
    // A scratch settings file: the defaults of a first start, with the colour set asked for.
    auto scratch = std::make_unique<QTemporaryDir>();
    if (!scratch->isValid()) {
        Error("cannot make a scratch directory: " + scratch->errorString().toStdString());
        status = kFileFailure;
        return nullptr;
    }
    SetProgramPath(scratch->filePath(QStringLiteral("velquor")).toStdString());
    WriteIniInt("view", "colors", o.colors);
    if (o.displayChosen)
        o.display.Write();

    auto pictures = std::make_unique<TWindowPictures>(std::move(scratch));
    TfrmMain& w = pictures->Window();
    if (o.size)
        w.resize(*o.size);
    // the layout sets the window's smallest size before the window exists, so
    // no size hint has to reach a platform window afterwards
    if (w.layout())
        w.layout()->activate();
    w.show();
    if (o.size && w.size() != *o.size) {
        Error("the window cannot be drawn at " + IntText(o.size->width()) + "x" + IntText(o.size->height())
              + "; its smallest size is " + IntText(w.width()) + "x" + IntText(w.height()));
        status = kUsage;
        return nullptr;
    }
    // a picture is drawn from files: an analyser plugged in is not looked for
    w.PortMenu->FindAnalyser = {};
    w.FormActivate();
    QCoreApplication::processEvents();
    return pictures;
}
