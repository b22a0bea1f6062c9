#pragma once
// What the view menu's chart windows share: a chart drawn from the sweep
// document at every paint (so a closed window costs the cycle nothing), redrawn
// when the document or its markers change (at most kMostRedrawsPerSecond times
// a second: a sweep faster than that is drawn with the next), "save picture…" (PNG or SVG) and
// "copy picture", and its entry in the view menu. Each window draws its own chart.
#include "app/windowplace.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPainter;
class QPushButton;
class TSweepDocument;

class TChartWindow : public TPlacedWindow {
    Q_OBJECT
public:
    static constexpr int kMostRedrawsPerSecond = 25;

    // section names the settings file's section; title is the window's and its menu entry's.
    TChartWindow(TSweepDocument& document, const char* section, const QString& title, QWidget* parent);

    // Appends the checkable entry (object name menuName) to the view menu and
    // opens the window where it was left open.
    void Install(QMenu* view1, const char* menuName);

    // The chart as the window shows it, in this size.
    QImage Picture(QSize size) const;
    QByteArray Svg(QSize size) const;
    // PNG or SVG as the name ends; false with the reason in error.
    bool SavePicture(const QString& fileName, QString* error) const;

    // Asks for a picture's file name; tests replace it.
    std::function<QString()> AskPictureName;
    // Asks before a file is replaced; true to go on. Tests replace it.
    std::function<bool(const QString& question)> Confirm;

    QWidget* pbChart = nullptr;
    QPushButton* btSavePicture = nullptr;
    QPushButton* btCopyPicture = nullptr;
    QLabel* laError = nullptr;
    QAction* entry = nullptr;

protected:
    // The chart of the document as it stands now.
    virtual void Draw(QPainter& painter, QSize size) const = 0;
    TSweepDocument& Document() const { return m_document; }
    // The chart again, when the window is open: at once, or after the last redraw's due time.
    void Redraw();

private:
    void savePictureClick();
    void redrawNow();

    QElapsedTimer m_sinceDrawn;
    QTimer m_pending;

    TSweepDocument& m_document;
};
