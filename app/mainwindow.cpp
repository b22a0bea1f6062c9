#include "app/mainwindow.h"

#include "session/markers.h"
#include "app/markertable.h"
#include "app/markertools.h"

#include "app/about.h"
#include "app/commentdialog.h"
#include "app/keypreview.h"
#include "app/menuimages.h"
#include "app/portmenu.h"
#include "app/messagedlg.h"
#include "app/settingswrites.h"
#include "app/whatsnew.h"
#include "session/sweepdocument.h"
#include "data/numfmt.h"
#include "device/vnadevice.h"
#include "data/settings.h"
#include "plots/plotcolumn.h"
#include "plots/startlayout.h"
#include "plots/xybase.h"
#include "smith/smithchart.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr int kSmithMinWidth = 300;
constexpr int kSwitchWidth = 97;

// The field has no parent yet; the layout that takes it in later gives it one, and with it an
// owner. The same holds for newButton, while newAction needs its owner at once because a menu does
// not take ownership of an action.
QLineEdit* newEdit(const char* name)
{
    auto* ed = new QLineEdit;
    ed->setObjectName(QString::fromLatin1(name));
    return ed;
}

QPushButton* newButton(const char* name, const char* caption)
{
    auto* bt = new QPushButton(QString::fromLatin1(caption));
    bt->setObjectName(QString::fromLatin1(name));
    bt->setFixedSize(153, 25);
    return bt;
}

QAction* newAction(QObject* owner, const char* name, const char* caption)
{
    auto* a = new QAction(QString::fromLatin1(caption), owner);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

}   // namespace

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName("frmMain");
    setWindowTitle(QStringLiteral("Velquor"));
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);

    BuildToolBar();
    BuildCentre();
    BuildMenu();
    BuildStatusBar();
    setGeometry(QRect(QPoint(86, 103), kStartWindowSize));

    // F2, F3 and F4 belong to the window, whatever control has the focus.
    m_keyPreview = new TKeyPreview(this, [this](QKeyEvent* e) { return FormKeyDown(e); });

    // Closing one of our own windows hands the activation back to this one,
    // also where no window manager does it.
    qApp->installEventFilter(this);

    ExecuteMessage = [](const QString& text, DlgKind kind, std::uint32_t buttons) {
        return VNAMessageDlg(text, kind, buttons, 0);
    };
    m_settingsWrites = std::make_unique<TSettingsWrites>(*this);
    Document = new TSweepDocument;
    WireDeviceControls();
    WireFileCommands();
    FormCreate();
    // the last of the children, so that the views holding it go first
    Document->setParent(this);
}

TfrmMain::~TfrmMain()
{
    // before the children go: some of them write settings as they close
    m_settingsWrites.reset();
}

void TfrmMain::BuildToolBar()
{
    ToolBar1 = new QToolBar(QStringLiteral("ToolBar1"), this);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setFixedHeight(29);
    ToolBar1->toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    const struct {
        QCheckBox** box;
        const char* name;
        const char* caption;
    } switches[] = {
        {&cbShowPhiS11, "cbShowPhiS11", "show phi  S11"}, {&cbShowS11, "cbShowS11", "show S11"},
        {&cbShowPhiS21, "cbShowPhiS21", "show phi S21"},  {&cbShowS21, "cbShowS21", "show S21"},
        {&cbSmith, "cbSmith", "show smith chart"},
    };
    bool first = true;
    for (const auto& s : switches) {
        auto* spacer = new QWidget;
        spacer->setFixedWidth(first ? 26 : 8);
        ToolBar1->addWidget(spacer);
        first = false;
        auto* box = new QCheckBox(QString::fromLatin1(s.caption));
        box->setObjectName(QString::fromLatin1(s.name));
        box->setChecked(true);
        // At least the form's width, wider where the font needs it.
        box->setFixedWidth(std::max(kSwitchWidth, box->sizeHint().width()));
        ToolBar1->addWidget(box);
        *s.box = box;
    }
    for (QCheckBox* box : {cbShowPhiS11, cbShowPhiS21, cbShowS11, cbShowS21})
        connect(box, &QCheckBox::clicked, this, [this, box] { RunPlotSwitch(box); });
    connect(cbSmith, &QCheckBox::clicked, this, [this] { cbSmithClick(); });
}

void TfrmMain::BuildControlColumn()
{
    gbControl = new QGroupBox(QStringLiteral("control parameter"));
    gbControl->setObjectName("gbControl");
    gbControl->setFixedWidth(179);
    auto* column = new QVBoxLayout(gbControl);
    column->setContentsMargins(6, 6, 6, 4);
    column->setSpacing(2);

    edStartF = newEdit("edStartF");
    edStopF = newEdit("edStopF");
    btSetFrq = newButton("btSetFrq", "send start stop frequency");
    brReadFrq = newButton("brReadFrq", "read start stop frequencies");
    btGetData = newButton("btGetData", "get data  and plot [F2]");
    btStartAuto = newButton("btStartAuto", "start auto [F3]");
    btStopAuto = newButton("btStopAuto", "stop auto [F4]");
    btSaveSettings = newButton("btSaveSettings", "&save settings");

    column->addWidget(new QLabel(QStringLiteral("start f [MHz]")));
    column->addWidget(edStartF);
    column->addWidget(new QLabel(QStringLiteral("stop f [MHz]")));
    column->addWidget(edStopF);
    column->addSpacing(6);
    for (QPushButton* bt : {btSetFrq, brReadFrq, btGetData, btStartAuto, btStopAuto, btSaveSettings})
        column->addWidget(bt, 0, Qt::AlignHCenter);
    column->addStretch(1);

    GroupBox1 = new QGroupBox(QStringLiteral("smithchart cursor"));
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setFixedHeight(185);
    auto* grid = new QGridLayout(GroupBox1);
    grid->setContentsMargins(3, 3, 3, 3);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(2);
    edFrq = newEdit("edFrq");
    edReal = newEdit("edReal");
    edImag = newEdit("edImag");
    edXs = newEdit("edXs");
    edRs = newEdit("edRs");
    edXp = newEdit("edXp");
    edRp = newEdit("edRp");
    for (QLineEdit* ed : {edFrq, edReal, edImag, edXs, edRs, edXp, edRp}) {
        ed->setReadOnly(true);
        // A text too long for the field shows its beginning, where it says what it is.
        connect(ed, &QLineEdit::textChanged, ed, [ed] { ed->setCursorPosition(0); });
    }
    // Label column at the left; the series and parallel pairs each under their label,
    // so every field gets the group's full width for texts such as "Rp 294.17 Ohm".
    const struct {
        const char* label;
        QLineEdit* field;
    } rows[] = {{"f/Mhz", edFrq}, {"real", edReal},   {"imag", edImag}, {"serial", edXs},
                {nullptr, edRs},  {"patallel", edXp}, {nullptr, edRp}};
    int r = 0;
    for (const auto& row : rows) {
        if (row.label)
            grid->addWidget(new QLabel(QString::fromLatin1(row.label)), r, 0);
        grid->addWidget(row.field, r++, 1);
    }
    grid->setColumnStretch(1, 1);
    column->addWidget(GroupBox1);

    paMemo = new QWidget;
    paMemo->setObjectName("paMemo");
    paMemo->setFixedHeight(68);
    auto* memoLayout = new QVBoxLayout(paMemo);
    memoLayout->setContentsMargins(0, 0, 0, 0);
    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoLayout->addWidget(Memo1);
    column->addWidget(paMemo);
}

void TfrmMain::BuildCentre()
{
    BuildControlColumn();

    paRight = new TPlotColumn;

    paSmith = new QWidget;
    paSmith->setObjectName("paSmith");
    paSmith->setMinimumWidth(kSmithMinWidth);
    auto* smithLayout = new QVBoxLayout(paSmith);
    smithLayout->setContentsMargins(0, 0, 0, 0);
    pbSmith = new QWidget;
    pbSmith->setObjectName("pbSmith");
    pbSmith->setToolTip(QStringLiteral("move mosue on curve"));
    smithLayout->addWidget(pbSmith);

    Splitter2 = new QSplitter(Qt::Horizontal);
    Splitter2->setObjectName("Splitter2");
    Splitter2->setHandleWidth(4);
    Splitter2->setChildrenCollapsible(false);
    Splitter2->setStyleSheet(QStringLiteral("QSplitter#Splitter2::handle { background: palette(highlight); }"));
    // The plot column must stay at index 0 and the Smith panel at index 1: the stretch factors
    // below and the sizes in SetSmithWidth go by these positions.
    Splitter2->addWidget(paRight);
    Splitter2->addWidget(paSmith);
    // The plot column takes what a growing window adds; the chart keeps its width.
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setStretchFactor(1, 0);

    auto* centre = new QWidget;
    centre->setObjectName("centre");
    auto* row = new QHBoxLayout(centre);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(gbControl);
    row->addWidget(Splitter2, 1);
    setCentralWidget(centre);
}

void TfrmMain::BuildMenu()
{
    const QList<QIcon>& images = MenuImageList();
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");

    file1 = bar->addMenu(QStringLiteral("file"));
    file1->setObjectName("file1");
    save1 = newAction(this, "save1", "save");
    save1->setIcon(images.at(kImageSave));
    open1 = newAction(this, "open1", "open");
    open1->setIcon(images.at(kImageOpen));
    exportS1P = newAction(this, "exportS1P", "export as s1p (1 port)");
    exportS1P->setVisible(false);
    exportS2P = newAction(this, "exportS2P", "export as s2p (2 port)");
    // Hidden, but it stays in the menu: WireFileCommands hands this action to the Install calls of
    // the exchange and picture commands along with the file menu.
    exportS2P->setVisible(false);
    exit1 = newAction(this, "exit1", "exit");
    file1->addActions({save1, open1, exportS1P, exportS2P});
    file1->addSeparator();
    file1->addAction(exit1);
    connect(exit1, &QAction::triggered, this, &TfrmMain::exit1Click);

    ComPortSelect = bar->addMenu(QStringLiteral("COM port"));
    ComPortSelect->setObjectName("ComPortSelect");
    // "select COM port", the separator and "device manger" come with the port menu (WireDeviceControls).

    view1 = bar->addMenu(QStringLiteral("view"));
    view1->setObjectName("view1");
    colorset11 = newAction(this, "colorset11", "color set 1 (white)");
    colorset21 = newAction(this, "colorset21", "color set 2 (black)");
    view1->addActions({colorset11, colorset21});
    connect(colorset11, &QAction::triggered, this, &TfrmMain::colorset11Click);
    connect(colorset21, &QAction::triggered, this, &TfrmMain::colorset21Click);

    whatsnew1 = newAction(this, "whatsnew1", "what's new");
    bar->addAction(whatsnew1);
    connect(whatsnew1, &QAction::triggered, this, &TfrmMain::whatsnew1Click);
    about1 = newAction(this, "about1", "about");
    bar->addAction(about1);
    connect(about1, &QAction::triggered, this, &TfrmMain::about1Click);
}

void TfrmMain::BuildStatusBar()
{
    StatusBar1 = statusBar();
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(true);
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel;
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setMinimumWidth(100);
        // The last panel carries the file comment, which may be long.
        StatusBar1->addPermanentWidget(panel, i == 2 ? 1 : 0);
        m_statusPanels[i] = panel;
    }
}

void TfrmMain::FormCreate()
{
    FirstActivation = true;
    Memo1->clear();
    m_smithBuffer.assign(SweepPoints, TVNASample{});
    btStopAuto->setEnabled(false);
    for (QLineEdit* ed : {edReal, edImag, edFrq, edXp, edXs, edRp, edRs})
        ed->clear();
    // the command table is the device's own, filled when it was made; the
    // document's sweep is the empty classic one until the first comes in
    const char sep = LocaleDecimalSeparator();
    edStartF->setText(FrequencyFieldText(Document->Sweep().StartFreq, sep));
    edStopF->setText(FrequencyFieldText(Document->Sweep().StopFreq, sep));
    Memo1->hide();
}

void TfrmMain::FormActivate()
{
    if (FirstActivation) {
        // Cleared before the work starts, because SetUpPicture processes pending events: an
        // activation arriving in the middle must not begin the start-up a second time.
        FirstActivation = false;
        if (!m_startedAtShow)
            SetUpPicture();
        PortMenu->ConnectStoredPort();
        if (m_startedAtShow)
            return;   // the Smith width and the panes were done at the show, and nothing changed since
    }
    // Every later activation sets the splitter to the stored width again. The default of 200 is
    // below the panel's minimum, so without a stored value SetSmithWidth makes it 300.
    SetSmithWidth(ReadIniInt("layout", "smith", 200));
    RepaintPanes();
}

// The first activation's start-up work up to the port: panes, switches,
// layout, Smith chart and colours, then pending events once. Held: the chart
// is made with its painting held.
void TfrmMain::SetUpPicture(bool held)
{
    if (frmXYBase) {
        frmXYBase->AttachPane(1, paRight->paS11());
        frmXYBase->AttachPane(2, paRight->paS21());
    }
    SetAxesBoth(Document->Sweep().StartFreq, Document->Sweep().StopFreq);
    const struct {
        QCheckBox* box;
        const char* key;
    } switches[] = {{cbShowPhiS11, "phiS11"}, {cbShowPhiS21, "phiS21"}, {cbShowS11, "S11"}, {cbShowS21, "S21"}};
    for (const auto& s : switches) {
        s.box->setChecked(ReadIniBool("show", s.key, true));
        RunPlotSwitch(s.box);
    }
    paRight->SetS11Height(ReadIniInt("layout", "S11", 300));
    cbSmith->setChecked(ReadIniBool("show", "smith", true));
    SmithChart = std::make_unique<TSmithChart>(pbSmith, SweepPoints, held);
    SmithChart->SetCurveColor(qRgb(0, 128, 0));
    SmithChart->fOnCursorMove = {&TSmithReadout::ShowSmithCursor, &Readout};
    cbSmithClick();
    ApplyColorSet(ReadIniInt("view", "colors", 1));
    QCoreApplication::processEvents();
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Before the window first appears, so that its first paint is already
    // complete: the picture part of the first activation, then what every
    // activation does. The port follows at the activation itself.
    if (FirstActivation && !m_startedAtShow && !event->spontaneous()) {
        m_startedAtShow = true;
        const TIniReadScope oneRead;
        // each pane and the chart drawn once, as they stand at the end
        if (frmXYBase)
            frmXYBase->HoldDrawing(true);
        SetUpPicture(true);
        SetSmithWidth(ReadIniInt("layout", "smith", 200));
        RepaintPanes();
        if (frmXYBase)
            frmXYBase->HoldDrawing(false);
        SmithChart->HoldPainting(false);
    }
}

void TfrmMain::FormClose()
{
    // a hidden panel keeps the width it was last given, as a shown one would
    WriteIniInt("layout", "smith", paSmith->isVisible() ? paSmith->width() : m_smithWidth);
    WriteIniInt("layout", "S11", paRight->S11Height());
    if (MarkerTools)
        MarkerTools->Markers->SavePlacement();
    // the program ends after this: a failure is said now or never
    m_settingsWrites->ReportNow();
}

// Losing the activation returns early and leaves both flags as they are; they are judged only when
// the window becomes active. Switching to another program and back sets m_appLeft alone, so
// FormActivate is skipped. If a dialog of this window closed in the same span, FormActivate runs
// even though the program was left too. The first activation runs it in any case.
void TfrmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow())
        return;
    // Like a form's activation: coming back from one of our own windows counts,
    // coming back from another program does not (the user's splitter stays).
    const bool fromOtherProgram = m_appLeft && !m_ownDialogClosed;
    // Both flags are cleared before FormActivate, so whatever happens during it counts towards the
    // next activation.
    m_appLeft = m_ownDialogClosed = false;
    if (FirstActivation || !fromOtherProgram)
        FormActivate();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on the application and on the two frequency fields. The application's turn
    // comes first, and returning true ends the delivery there, so a typed separator is inserted
    // once and not again through the field's own filter.
    if (FrequencyFieldKey(watched, event))
        return true;
    if (watched == qApp && event->type() == QEvent::ApplicationStateChange
        && static_cast<QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive)
        m_appLeft = true;
    if (event->type() == QEvent::Hide && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        // Only a dialog whose parent lies in this window counts. One opened from another dialog
        // has that dialog as its parent's window and leaves the flag alone.
        if (w->isWindow() && qobject_cast<QDialog*>(w) && w->parentWidget() && w->parentWidget()->window() == this) {
            m_ownDialogClosed = true;
            // Waits until the hide is finished and the window system had its chance to pass the
            // activation on. The window activates itself only if no other window of the program is
            // active and no modal one is open; with this as context the call is dropped if the
            // window is destroyed first.
            QTimer::singleShot(0, this, [this] {
                if (isVisible() && !QApplication::activeWindow() && !QApplication::activeModalWidget())
                    activateWindow();
            });
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void TfrmMain::ApplyColorSet(int number)
{
    if (const TColorSet* set = ColorSetFor(number)) {
        if (frmXYBase)
            ApplyPaneColors(*frmXYBase, *set);
        if (SmithChart)
            ApplySmithColors(*SmithChart, *set);
    }
    WriteIniInt("view", "colors", number);
    RepaintPanes();
    if (SmithChart)
        SmithChart->ForgetCursor();
}

void TfrmMain::exit1Click()
{
    // Goes through close() so that leaving by the menu passes closeEvent and saves the layout just
    // as closing the window does.
    close();
}

void TfrmMain::ShowModalCentred(QDialog* dialog)
{
    if (!dialog)
        return;
    // Works with the frame geometry because move() places the outer frame, title bar included.
    // exec() returns only once the dialog has closed.
    QRect frame = dialog->frameGeometry();
    frame.moveCenter(frameGeometry().center());
    dialog->move(frame.topLeft());
    dialog->exec();
}

void TfrmMain::about1Click()
{
    ShowModalCentred(AboutWindow());
}

// Children of this window, so that they stay over it and go with it.
TfrmAbout* TfrmMain::AboutWindow()
{
    if (!frmAbout)
        frmAbout = new TfrmAbout(this);
    return frmAbout;
}

TfrmWhatsNew* TfrmMain::WhatsNewWindow()
{
    if (!frmWhatsNew)
        frmWhatsNew = new TfrmWhatsNew(this);
    return frmWhatsNew;
}

void TfrmMain::whatsnew1Click()
{
    ShowModalCentred(WhatsNewWindow());
}

int TfrmMain::MessageDlg(const std::string& text, DlgKind kind, std::uint32_t buttons)
{
    return ExecuteMessage ? ExecuteMessage(QString::fromStdString(text), kind, buttons) : DlgResult::Cancel;
}

bool TfrmMain::Confirm(const QString& question)
{
    // Whatever is not Yes counts as no, including the Cancel that MessageDlg returns while no
    // message step is set.
    return MessageDlg(question.toStdString(), DlgKind::Confirmation, DlgButton::Yes | DlgButton::Cancel)
           == DlgResult::Yes;
}

void TfrmMain::ShowError(const QString& text)
{
    MessageDlg(text.toStdString(), DlgKind::Error, DlgButton::OK);
}

void TfrmMain::Log(const std::string& line)
{
    Memo1->appendPlainText(QString::fromStdString(line));
}

void TfrmMain::SetStatusText(int panel, const QString& text)
{
    // A panel number outside 0 to 2 is ignored here, and StatusText answers it with an empty text.
    if (panel >= 0 && panel < 3) {
        m_statusPanels[panel]->setText(text);
        // a panel squeezed by its neighbours still tells the whole text on hover
        m_statusPanels[panel]->setToolTip(text);
    }
}

QString TfrmMain::StatusText(int panel) const
{
    return panel >= 0 && panel < 3 ? m_statusPanels[panel]->text() : QString();
}

void TfrmMain::SetSmithWidth(int width)
{
    // The minimum is applied before the width is remembered, so FormClose does not store less than
    // 300 for a hidden panel.
    width = std::max(width, kSmithMinWidth);
    m_smithWidth = width;
    const QList<int> sizes = Splitter2->sizes();
    // The two parts share what the splitter has now: with 800 and 400 and a new width of 300, the
    // plot column gets 900. If the total is smaller than the width, the column's share stops at 0
    // instead of going negative.
    const int total = sizes.value(0) + sizes.value(1);
    Splitter2->setSizes({std::max(0, total - width), width});
}
