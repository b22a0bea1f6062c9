#pragma once
// Pictures of the window for reports: the whole window, the plot column or the
// Smith chart, saved as PNG or SVG (by the name's extension) or copied to the
// clipboard, drawn as on screen with markers and references. In SVG the plot panes are lines and text;
// the Smith chart goes in as its picture.
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include "plots/svgdocument.h"

#include <functional>
#include <optional>

class QAction;
class QFileDialog;
class QMenu;
class QPainter;
class QWidget;
class TfrmMain;
class TfrmXYBase;

enum class TPictureArea { Window, PlotColumn, Smith };

// The visible plot panes inside `area` drawn again as lines and text, with
// their markers, over what painter already holds, at their places in area.
void DrawPanesAsLines(QPainter& painter, const TfrmXYBase& xy, const QWidget* area);
// A picture into fileName: PNG or SVG as the name ends, each made only when
// wanted; false with the reason in error, and nothing written, otherwise.
bool SavePictureFile(const QString& fileName, const std::function<QImage()>& png,
                     const std::function<QByteArray()>& svg, QString* error);
// A picture saved under a name asked for: nothing when none is given or the
// user keeps the file there; else empty when saved, or the reason it was not.
std::optional<QString> SaveAskedPicture(const std::function<QString()>& ask,
                                        const std::function<bool(const QString& question)>& confirm,
                                        const std::function<bool(const QString& name, QString* error)>& save);
// A picture and its SVG onto the clipboard, for whoever pastes either.
void CopyPicture(const QImage& image, const QByteArray& svg);
// A widget as SVG: its own painting, with the plot panes in it as lines.
QByteArray WidgetSvg(QWidget* widget, const TfrmXYBase* xy);

class TPictureCommands : public QObject {
    Q_OBJECT
public:
    explicit TPictureCommands(TfrmMain& window);

    // "save picture…" and "copy picture…" (Ctrl+Shift+C) before `before`.
    void Install(QMenu* fileMenu, QAction* before);

    QWidget* AreaWidget(TPictureArea area) const;
    QImage Picture(TPictureArea area) const;
    QByteArray Svg(TPictureArea area) const;
    // PNG or SVG as the name ends; false with the reason in error otherwise.
    bool Save(TPictureArea area, const QString& fileName, QString* error) const;
    // The picture (and its SVG) onto the clipboard.
    void Copy(TPictureArea area) const;

    void savePictureClick();
    void copyPictureClick();

    QAction* savePicture = nullptr;
    QAction* copyPicture = nullptr;

    // Which part: a small menu at the pointer; -1 when none was chosen. Tests put their own step here.
    std::function<int()> ChooseArea;
    // Shows the prepared save dialog; the chosen name or empty for cancel.
    std::function<QString(QFileDialog* dialog)> ExecuteDialog;
    std::function<void(const QString& text)> ShowError;

private:
    TfrmMain& m_window;
    QFileDialog* m_dialog = nullptr;
    QString m_last;
};
