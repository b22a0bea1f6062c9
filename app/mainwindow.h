#pragma once
// The main window: the program's one working window and its controller. It owns
// the sweep document, the Smith chart and the panels the plot panes live in, lays
// out the controls and wires them to the operations of their areas; what it
// shows follows the document.
#include "plots/displaychoices.h"
#include "data/sweep.h"
#include "protocol/commands.h"
#include "device/userinterface.h"
#include "smith/smithview.h"

#include <QMainWindow>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QToolBar;
class TDisplayMenu;
class TFileCommands;
class TKeyPreview;
class TMarkerTools;
class TMeasurementControl;
class TPlotColumn;
class TPortMenu;
class TSmithChart;
class TSweepDocument;
class TSweepOptions;
class TPortWatch;
class TSettingsWrites;
class TVNADevice;
class TfrmAbout;
class TfrmComment;
class TfrmWhatsNew;
class TfrmXYBase;

class TfrmMain : public QMainWindow, public IVNAUserInterface {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The windows created after this one at program start; set before the first activation.
    void SetCommentWindow(TfrmComment* w) { frmComment = w; }
    // The about window, made when first asked for: most starts never open it.
    TfrmAbout* AboutWindow();
    void SetPlotHolder(TfrmXYBase* w);
    // The release notes window, likewise made when first asked for.
    TfrmWhatsNew* WhatsNewWindow();

    // Window events. FormActivate runs whenever the window becomes the active
    // window from another window of the program (not when the user comes back
    // from another program); tests call it where the platform does not activate windows.
    void FormCreate();
    void FormActivate();
    void FormClose();
    // Sees every key before the focused control; true when the key was used.
    bool FormKeyDown(QKeyEvent* event);

    void ApplyColorSet(int number);
    // The document's shown sweep into both panes and onto the Smith chart, and to the markers.
    void PlotSweep();

    // Menu handlers.
    void colorset11Click() { ApplyColorSet(1); }
    void colorset21Click() { ApplyColorSet(2); }
    void exit1Click();
    void about1Click();
    void whatsnew1Click();

    // IVNAUserInterface
    int MessageDlg(const std::string& text, DlgKind kind, std::uint32_t buttons) override;
    void Log(const std::string& line) override;
    // Every message box and question of the window goes through MessageDlg to
    // this step, the program's message box; tests put their own answer here.
    std::function<int(const QString& text, DlgKind kind, std::uint32_t buttons)> ExecuteMessage;
    // A question with yes and cancel; true for yes.
    bool Confirm(const QString& question);
    // A failed command's reason in an error box.
    void ShowError(const QString& text);

    // Status bar panels 0 to 2.
    void SetStatusText(int panel, const QString& text);
    QString StatusText(int panel) const;

    bool FirstActivationPending() const { return FirstActivation; }
    TSmithChart* Chart() const { return SmithChart.get(); }
    // The file menu's commands, made on first use (the comment window comes after this window).
    TFileCommands& FileCommands();

    // The sweep, from measured to shown, with references, markers and display choices.
    TSweepDocument* Document = nullptr;

    // Controls, by their names in the window.
    QToolBar* ToolBar1;
    QCheckBox* cbShowPhiS11;
    QCheckBox* cbShowS11;
    QCheckBox* cbShowPhiS21;
    QCheckBox* cbShowS21;
    QCheckBox* cbSmith;
    QGroupBox* gbControl;
    QLineEdit* edStartF;
    QLineEdit* edStopF;
    QPushButton* btSetFrq;
    QPushButton* brReadFrq;
    QPushButton* btGetData;
    QPushButton* btStartAuto;
    QPushButton* btStopAuto;
    QPushButton* btSaveSettings;
    QGroupBox* GroupBox1;
    QLineEdit* edFrq;
    QLineEdit* edReal;
    QLineEdit* edImag;
    QLineEdit* edXs;
    QLineEdit* edRs;
    QLineEdit* edXp;
    QLineEdit* edRp;
    QWidget* paMemo;
    QPlainTextEdit* Memo1;
    QSplitter* Splitter2;
    TPlotColumn* paRight;
    QWidget* paSmith;
    QWidget* pbSmith;
    QStatusBar* StatusBar1;

    // Menu entries.
    QMenu* file1;
    QAction* save1;
    QAction* open1;
    QAction* exportS1P;
    QAction* exportS2P;
    QAction* exit1;
    QMenu* ComPortSelect;
    QMenu* selectCOMport1 = nullptr;
    QAction* devicemanger1 = nullptr;
    QMenu* view1;
    QAction* colorset11;
    QAction* colorset21;
    QAction* whatsnew1;
    QAction* about1;

    TfrmComment* frmComment = nullptr;
    TfrmAbout* frmAbout = nullptr;
    TfrmXYBase* frmXYBase = nullptr;
    TfrmWhatsNew* frmWhatsNew = nullptr;

    // The analyser and the controllers of the other areas, owned by the window.
    TVNADevice* Device = nullptr;
    TMeasurementControl* Controls = nullptr;
    TPortMenu* PortMenu = nullptr;
    TSweepOptions* SweepOptions = nullptr;
    TMarkerTools* MarkerTools = nullptr;
    TDisplayMenu* Display = nullptr;
    TPortWatch* PortWatch = nullptr;
    TSmithReadout Readout;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildToolBar();
    void BuildControlColumn();
    void BuildCentre();
    void BuildMenu();
    void BuildStatusBar();
    void ShowModalCentred(QDialog* dialog);

    void SetSmithWidth(int width);
    void SetUpPicture(bool held = false);

    // The other areas' parts, each wired in one place.
    void RunPlotSwitch(QCheckBox* box);
    void cbSmithClick();
    void SetAxesBoth(float startHz, float stopHz);
    // What the panes and the chart do when the document changed.
    void ShowDocument(unsigned what);
    void DrawSweep();
    void ShowOpenedSweep();
    void RepaintPanes();
    void ClearLog();
    void WireDeviceControls();
    void WireFileCommands();
    bool FrequencyFieldKey(QObject* field, QEvent* event);

    bool FirstActivation = true;
    bool m_startedAtShow = false;     // the first activation's picture was set up when the window was first shown
    int m_smithWidth = 300;           // the Smith panel's width, also while it is hidden
    bool m_appLeft = false;           // the program lost the focus to another one since the last activation
    bool m_ownDialogClosed = false;   // one of our dialogs over this window closed since then
    std::unique_ptr<TSmithChart> SmithChart;
    std::unique_ptr<TSettingsWrites> m_settingsWrites;
    TKeyPreview* m_keyPreview = nullptr;
    TFileCommands* m_fileCommands = nullptr;
    TVNADataFld m_smithBuffer;   // the chart's copy of the shown S11
    QLabel* m_statusPanels[3] = {};
};
