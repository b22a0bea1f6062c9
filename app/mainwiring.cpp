// TfrmMain's connections to the other areas: the plot column and panes, the
// Smith chart and its readout, the analyser's controls and port menu, and the
// file commands.
#include "app/mainwindow.h"

#include "analysis/numtext.h"
#include "app/displaymenu.h"
#include "app/exchangecommands.h"
#include "app/averaging.h"
#include "app/calmenu.h"
#include "app/pccal.h"
#include "app/filecommands.h"
#include "app/limitlines.h"
#include "app/picturecommands.h"
#include "app/recentfiles.h"
#include "session/references.h"
#include "app/referenceview.h"
#include "session/markers.h"
#include "app/markertools.h"
#include "app/matchingwindow.h"
#include "app/menuimages.h"
#include "app/portmenu.h"
#include "app/screencapture.h"
#include "app/simmenu.h"
#include "app/sweepoptions.h"
#include "app/sweepsetup.h"
#include "app/tdrwindow.h"
#include "app/polarwindow.h"
#include "app/filterwindow.h"
#include "app/resonancewindow.h"
#include "app/smithwindow.h"
#include "app/portwatch.h"
#include "session/sweepdocument.h"
#include "device/measurementcontrol.h"
#include "device/vnadevice.h"
#include "plots/plotcolumn.h"
#include "plots/plotfeed.h"
#include "plots/xybase.h"
#include "smith/smithchart.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

void TfrmMain::SetPlotHolder(TfrmXYBase* w)
{
    frmXYBase = w;
    paRight->SetPlotHolder(w);
}

void TfrmMain::SetAxesBoth(float startHz, float stopHz)
{
    if (!frmXYBase)
        return;
    // the zoom works, and a kept one shows, from the start: a file opened first never passes PlotSweep
    if (Display)
        Display->AttachPanes(frmXYBase);
    for (int pane : {1, 2}) {
        if (Display)
            SetAxesAs(*frmXYBase, pane, startHz, stopHz, Display->Settings());
        else
            SetSweepAxes(*frmXYBase, pane, startHz, stopHz);
    }
}

void TfrmMain::RunPlotSwitch(QCheckBox* box)
{
    const bool on = box->isChecked();
    if (box == cbShowPhiS11)
        paRight->ShowPhiS11Changed(on);
    else if (box == cbShowPhiS21)
        paRight->ShowPhiS21Changed(on);
    else if (box == cbShowS11)
        paRight->ShowS11Changed(on, cbShowS21->isChecked());
    else if (box == cbShowS21)
        paRight->ShowS21Changed(cbShowS11->isChecked(), on);
}

void TfrmMain::cbSmithClick()
{
    ShowSmithPanel(cbSmith->isChecked(), Splitter2, paRight, paSmith);
}

void TfrmMain::RepaintPanes()
{
    if (frmXYBase)
        frmXYBase->RepaintPanes();
}

void TfrmMain::ClearLog()
{
    Memo1->clear();
}

void TfrmMain::ShowDocument(unsigned what)
{
    if (what & TSweepDocument::SweepChanged) {
        if (Document->Origin() == TSweepOrigin::File)
            ShowOpenedSweep();
        else
            DrawSweep();
    } else if (what & TSweepDocument::DisplayChanged) {
        // before the first sweep there is nothing to draw but the axes
        if (!frmXYBase || frmXYBase->State().PointCount == 0)
            SetAxesBoth(Document->Sweep().StartFreq, Document->Sweep().StopFreq);
        else
            DrawSweep();
    }
}

void TfrmMain::DrawSweep()
{
    const TSweepRecord& sweep = Document->Sweep();
    const TSweepRecord& shown = Document->Shown();
    if (frmXYBase) {
        if (Display) {
            Display->AttachPanes(frmXYBase);
            Display->KeepZoomWithin(sweep.StartFreq / kMHz, sweep.StopFreq / kMHz);
            PlotPanesAs(*frmXYBase, shown, Document->Applied(), [this] { ClearLog(); });
        } else {
            PlotSweepPanes(*frmXYBase, shown, [this] { ClearLog(); });
        }
    }
    if (SmithChart) {
        // the chart takes its range with the whole sweep, never ahead of it
        SmithChart->SetStartFreq(sweep.StartFreq);
        SmithChart->SetStopFreq(sweep.StopFreq);
        SetSmithData(*SmithChart, m_smithBuffer, shown);
    }
}

void TfrmMain::PlotSweep()
{
    DrawSweep();
    // the markers stand on the same shown sweep; the delay is taken out once per sweep
    if (MarkerTools)
        MarkerTools->SetSweep(Document->Shown());
}

// An opened file on the screen: its own point count and frequencies come with it.
void TfrmMain::ShowOpenedSweep()
{
    const TSweepRecord& sweep = Document->Sweep();
    const TDisplaySettings& choices = Document->Applied();
    const double startMHz = sweep.StartFreq / kMHz;
    const double stopMHz = sweep.StopFreq / kMHz;
    for (int pane : {1, 2}) {
        if (!frmXYBase)
            break;
        const bool changed = choices.PaneChanged(pane);
        if (!changed)
            frmXYBase->SetPaneView(pane, {});
        frmXYBase->SetAxes(pane,
                           changed ? PaneCaptionFor(choices, pane) : QString::fromLatin1(pane == 1 ? "S11" : "S21"),
                           float(startMHz), float(stopMHz), float(kPlotMagMin), float(kPlotMagMax), float(kPlotPhiMin),
                           float(kPlotPhiMax));
        PlotPaneAs(*frmXYBase, pane, Document->Shown(), choices, [this] { ClearLog(); });
    }
    RepaintPanes();
    SetStatusText(2, Document->Note());
    // a field left as the file filled it sends exactly the file's range
    Device->NoteFieldRange(sweep.StartFreq, sweep.StopFreq);
    const char sep = LocaleDecimalSeparator();
    edStartF->setText(FrequencyFieldText(sweep.StartFreq, sep));
    edStopF->setText(FrequencyFieldText(sweep.StopFreq, sep));
    if (SmithChart) {
        SmithChart->SetStartFreq(sweep.StartFreq);
        SmithChart->SetStopFreq(sweep.StopFreq);
        SmithChart->SetPointCount(sweep.Points());
        SetSmithData(*SmithChart, m_smithBuffer, Document->Shown());
    }
}

void TfrmMain::WireDeviceControls()
{
    // the device keeps each cycle until it is whole; then it goes to the document
    Device = new TVNADevice(*this, LocaleDecimalSeparator(), this);
    Controls = new TMeasurementControl(*Device, *this, this);
    PortMenu = new TPortMenu(*Device, *this, this, this);
    Device->SetDetectOnConnect(true);
    SweepOptions = new TSweepOptions(*Device, *Controls, this);
    SweepOptions->Install(view1, StatusBar1);
    SweepOptions->Restore();
    // a range set by centre and span or a band goes out as the fields' own: filled by the program, then "send"
    auto* setup = new TSweepSetup(*Device, *SweepOptions, this);
    setup->Install(view1, SweepOptions->pointsMenu);
    setup->ApplyRange = [this](std::uint64_t start, std::uint64_t stop) {
        Device->NoteFieldRange(double(start), double(stop));
        edStartF->setText(FrequencyFieldText(float(start), LocaleDecimalSeparator()));
        edStopF->setText(FrequencyFieldText(float(stop), LocaleDecimalSeparator()));
        Controls->btSetFrqClick(edStartF->text(), edStopF->text(), false, false);
    };
    PortWatch = new TPortWatch(*Device, *PortMenu, this);
    PortMenu->FindAnalyser = [this] { return PortWatch->ConnectLoneAnalyser(); };
    connect(PortWatch, &TPortWatch::reconnected, this, [this](const QString& text) { SetStatusText(1, text); });
    PortMenu->Install(ComPortSelect, MenuImageList().at(kImagePort));
    auto* simulator = new TSimulatorMenu(*Device, this);
    simulator->Install(ComPortSelect);
    selectCOMport1 = PortMenu->selectCOMport1;
    devicemanger1 = PortMenu->devicemanger1;
    // the analyser's own calibration and bandwidth, and averaging on the PC; both
    // act on a whole cycle before it is drawn
    auto* averaging = new TSweepAveraging(this, &Document->Averager());
    averaging->Install(view1, StatusBar1);
    averaging->Restore();
    auto* calibration = new TCalibrationMenu(*Device, *Controls, *this, this, this);
    calibration->Install(ComPortSelect, StatusBar1);
    calibration->SetMessage = [this](const QString& text) { SetStatusText(1, text); };
    calibration->ConnectStandard = [simulator](CalStep step) { return simulator->ConnectFor(step); };
    calibration->StandardsDone = [simulator] { simulator->StepsOver(); };
    PortMenu->CalibrationText = [calibration] { return calibration->StateText(); };
    auto* pcCalibration = new TPcCalibration(*Device, *Controls, *this, this, this);
    pcCalibration->Install(ComPortSelect, StatusBar1);
    pcCalibration->SetMessage = calibration->SetMessage;
    pcCalibration->ConnectStandard = calibration->ConnectStandard;
    pcCalibration->StandardsDone = calibration->StandardsDone;
    pcCalibration->Restore();
    // the analyser's own screen, last in the menu
    (new TScreenCapture(*Device, *this, this, this))->Install(ComPortSelect);
    connect(Controls, &TMeasurementControl::plotRequested, this, [this, calibration] {
        // the analyser's coverage matters only while its correction is the one in force
        if (Controls->CorrectionSource() == TCorrectionSource())
            calibration->CheckSweep();
        Document->SetMeasured(Device->Sweep);
    });
    // panes and chart first, then the markers, then the references over them
    connect(Document, &TSweepDocument::changed, this, &TfrmMain::ShowDocument);
    connect(Document, &TSweepDocument::changed, averaging, [averaging](unsigned what) {
        if (what & TSweepDocument::SweepChanged)
            averaging->ShowCount();
    });

    connect(btGetData, &QPushButton::clicked, Controls, &TMeasurementControl::btGetDataClick);
    connect(btSetFrq, &QPushButton::clicked, this, [this] {
        Controls->btSetFrqClick(edStartF->text(), edStopF->text(), edStartF->isModified(), edStopF->isModified());
    });
    connect(brReadFrq, &QPushButton::clicked, Controls, &TMeasurementControl::brReadFrqClick);
    connect(btSaveSettings, &QPushButton::clicked, Controls, &TMeasurementControl::btSaveSettingsClick);
    connect(btStartAuto, &QPushButton::clicked, Controls, &TMeasurementControl::btStartAutoClick);
    connect(btStopAuto, &QPushButton::clicked, Controls, &TMeasurementControl::btStopAutoClick);

    connect(Controls, &TMeasurementControl::getDataEnabledChanged, btGetData, &QPushButton::setEnabled);
    connect(Controls, &TMeasurementControl::autoModeChanged, this, [this](bool on) {
        btStartAuto->setEnabled(!on);
        btStopAuto->setEnabled(on);
    });
    connect(Controls, &TMeasurementControl::frequencyFieldsChanged, this,
            [this](const QString& start, const QString& stop) {
                edStartF->setText(start);
                edStopF->setText(stop);
            });
    // Panel 1 is otherwise unused: it shows how far a fetch has come.
    connect(Controls, &TMeasurementControl::progressChanged, this,
            [this](const QString& text) { SetStatusText(1, text); });
    MarkerTools = new TMarkerTools(this, &Document->Markers(), &Document->MarkerModel());
    MarkerTools->Panes = [this] { return frmXYBase; };
    MarkerTools->Chart = [this] { return Chart(); };
    MarkerTools->Follow(*Document);
    MarkerTools->Install(view1);
    MarkerTools->Markers->RestorePlacement();
    // the display choices (the gate among them) from the settings file before the time-domain window
    // may open on them
    Display = new TDisplayMenu(this, Document->DisplayChoices());
    // the time-domain window transforms the shown sweep before any gate, sets the gate, says in the
    // middle panel when it does not fit, and asks for the harmonic grid's start as the start field would
    auto* tdr = new TTdrWindow(this);
    tdr->Follow(*Document);
    tdr->Install(view1);
    connect(tdr, &TTdrWindow::gateNoteChanged, this, [this](const QString& now, const QString& before) {
        if (!now.isEmpty() || StatusText(1) == before)
            SetStatusText(1, now);
    });
    connect(tdr, &TTdrWindow::startWanted, this, [this](double hz) {
        Controls->btSetFrqClick(QString::fromStdString(mhzText(hz, LocaleDecimalSeparator())), edStopF->text(), true,
                                edStopF->isModified());
    });
    // the chart windows draw from the document as they paint
    (new TPolarWindow(*Document, this))->Install(view1, "polarChart1");
    (new TSmithWindow(*Document, this))->Install(view1, "smithAdmittance1");
    // S21 as a filter and the dips of S11, read at each sweep while their windows are open
    (new TFilterWindow(*Document, this))->Install(view1);
    (new TResonanceWindow(*Document, this))->Install(view1);
    // the matched trace goes on the main chart, beside the references' traces
    auto* matching = new TMatchingWindow(*Document, this);
    matching->Chart = [this] { return Chart(); };
    matching->Install(view1);
    Display->Install(view1);
    Display->Redraw = [this] { Document->DisplayChoicesChanged(); };
    Display->ZoomReset = [this] { MarkerTools->ForgetClickPlacement(); };
    Display->LogSweepChanged = [this](bool on) { Device->SetLogSweep(on); };
    Device->SetLogSweep(Display->Settings().logSweep);
    if (!Display->Unreadable().isEmpty()) {
        const QString text = QStringLiteral("settings [display] not readable, the defaults used: ")
                             + Display->Unreadable().join(QStringLiteral(", "));
        SetStatusText(1, text);
        Log(text.toStdString());
    }
    connect(PortMenu, &TPortMenu::statusChanged, this, [this](const QString& text) { SetStatusText(0, text); });

    Readout.edFrq = edFrq;
    Readout.edReal = edReal;
    Readout.edImag = edImag;
    Readout.edXs = edXs;
    Readout.edRs = edRs;
    Readout.edXp = edXp;
    Readout.edRp = edRp;

    edStartF->installEventFilter(this);
    edStopF->installEventFilter(this);
}

bool TfrmMain::FrequencyFieldKey(QObject* field, QEvent* event)
{
    if ((field != edStartF && field != edStopF) || event->type() != QEvent::KeyPress)
        return false;
    const QString typed = static_cast<QKeyEvent*>(event)->text();
    if (typed.size() != 1 || (typed != "." && typed != ","))
        return false;
    // The field gets the separator of the screen, whichever of the two was typed.
    static_cast<QLineEdit*>(field)->insert(QString(FilterDecimalKey(typed.at(0), QChar(LocaleDecimalSeparator()))));
    return true;
}

TFileCommands& TfrmMain::FileCommands()
{
    if (!m_fileCommands) {
        TFileCommandHooks hooks;
        // The program's report of a failed file command: its text in an error box.
        hooks.ShowError = [this](const QString&, const QString& text) { ShowError(text); };
        hooks.ShowNote = [this](const QString& text) {
            MessageDlg(text.toStdString(), DlgKind::Information, DlgButton::OK);
        };
        hooks.Confirm = [this](const QString& question) { return Confirm(question); };
        hooks.Ask = [this](const QString& question, const QString& initial) {
            bool ok = false;
            const QString answer = QInputDialog::getText(this, QCoreApplication::applicationName(), question,
                                                         QLineEdit::Normal, initial, &ok);
            return ok ? answer : QString();
        };
        m_fileCommands = new TFileCommands(*Document, frmComment, std::move(hooks), this);
        if (auto* recent = findChild<TRecentFiles*>())
            connect(m_fileCommands, &TFileCommands::fileUsed, recent, &TRecentFiles::Add);
    }
    return *m_fileCommands;
}

void TfrmMain::WireFileCommands()
{
    // never in the middle of a fetch: a save would write half a sweep, an open
    // would be overwritten by the rest of the reply
    connect(save1, &QAction::triggered, this, [this] { Device->WhenIdle([this] { FileCommands().save1Click(); }); });
    connect(open1, &QAction::triggered, this, [this] { Device->WhenIdle([this] { FileCommands().open1Click(); }); });
    connect(exportS1P, &QAction::triggered, this,
            [this] { Device->WhenIdle([this] { FileCommands().exportS1PClick(); }); });
    for (auto [action, key] : {std::pair{open1, QKeySequence::Open}, std::pair{save1, QKeySequence::Save}})
        if (action->shortcut().isEmpty())
            action->setShortcut(key);
    auto* recent = new TRecentFiles(this);
    recent->Install(file1, exportS1P);
    recent->Open = [this](const QString& name) { Device->WhenIdle([this, name] { FileCommands().OpenFile(name); }); };
    connect(exportS2P, &QAction::triggered, this,
            [this] { Device->WhenIdle([this] { FileCommands().exportS2PClick(); }); });

    auto* exchange = new TExchangeCommands(
        *Document, [this]() -> TFileCommands& { return FileCommands(); }, this);
    exchange->Install(file1, exportS2P);
    for (const auto& [action, run] : {std::pair{exchange->openTouchstone, &TExchangeCommands::openTouchstoneClick},
                                      std::pair{exchange->exportTouchstone, &TExchangeCommands::exportTouchstoneClick},
                                      std::pair{exchange->exportCsv, &TExchangeCommands::exportCsvClick}})
        connect(action, &QAction::triggered, this,
                [this, exchange, run = run] { Device->WhenIdle([exchange, run] { (exchange->*run)(); }); });
    auto* pictures = new TPictureCommands(*this);
    pictures->Install(file1, exportS2P);
    pictures->ShowError = [this](const QString& text) { ShowError(text); };

    TReferences* refs = &Document->References();
    auto* refView = new TReferenceView(*this, *Document);
    refView->Install(view1);
    refView->ShowError = [this](const QString& text) { ShowError(text); };
    const QStringList lost = refs->Restore();
    if (!lost.isEmpty())
        SetStatusText(1, QStringLiteral("reference not found: ") + lost.join(QStringLiteral("; ")));

    auto* limits = new TLimitLines(*this, *Document);
    limits->Install(view1, StatusBar1);
    connect(Document, &TSweepDocument::changed, limits, &TLimitLines::DocumentChanged);
    const QStringList unread = limits->Restore();
    if (!unread.isEmpty())
        SetStatusText(1, QStringLiteral("limit set not readable: ") + unread.join(QStringLiteral("; ")));
}

bool TfrmMain::FormKeyDown(QKeyEvent* event)
{
    // Modifiers are not looked at, and a key works even while its button is disabled.
    switch (event->key()) {
    case Qt::Key_F2: Controls->btGetDataClick(); return true;
    case Qt::Key_F3: Controls->btStartAutoClick(); return true;
    case Qt::Key_F4: Controls->btStopAutoClick(); return true;
    case Qt::Key_Escape:
        // cancels a running sweep; otherwise the key is the focused control's
        if (!Device->CycleRunning())
            return false;
        Device->CancelSweep();
        return true;
    default: return false;
    }
}
