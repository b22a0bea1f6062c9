#pragma once
// The plot column of the main window ("paRight"): the S11 panel above the S21
// panel with a splitter between them, and the handlers of the four view
// switches that decide which panes and phase curves are shown.
#include <QPointer>
#include <QWidget>

class QSplitter;
class TfrmXYBase;

inline constexpr int kPlotSplitterWidth = 4;
// The least a shown pane and the whole column keep, whatever a splitter or the
// window asks: room for a plot area with its labels.
inline constexpr int kMinPaneHeight = 150;
inline constexpr int kMinColumnWidth = 250;

class TPlotColumn : public QWidget {
    Q_OBJECT
public:
    explicit TPlotColumn(QWidget* parent = nullptr);

    // The holder of the panes whose phase curves the phase switches control.
    void SetPlotHolder(TfrmXYBase* xy) { m_xy = xy; }

    QSplitter* Splitter1() const { return m_splitter; }
    QWidget* paS11() const { return m_paS11; }
    QWidget* paS21() const { return m_paS21; }

    // Switch handlers; each writes its "show" setting at once.
    void ShowPhiS11Changed(bool showPhi);
    void ShowPhiS21Changed(bool showPhi);
    void ShowS11Changed(bool showS11, bool showS21);
    void ShowS21Changed(bool showS11, bool showS21);

    // Height of the S11 panel: its present height while it is shown, else the
    // height it will take above the splitter. The main window saves and restores it.
    int S11Height() const;
    void SetS11Height(int height);

    // Whether the 4-pixel splitter bar is shown: between the panels, or at the
    // top of the column above the S21 panel alone.
    bool SplitterBarVisible() const { return m_splitterShown; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyLayout();

    QSplitter* m_splitter;
    QWidget* m_paS11;
    QWidget* m_paS21;
    QPointer<TfrmXYBase> m_xy;
    bool m_splitterShown = true;
    int m_s11Height = 300;   // the S11 panel's height until the window restores its own
    bool m_laidOut = false;
};
