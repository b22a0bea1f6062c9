/*
 * Renders a part of the main window as a bitmap or SVG and sends it to a file or the clipboard.
 * Both menu commands first get an area number from ChooseArea, and AreaWidget turns it into the
 * widget to draw. Saving then asks for a name and for leave to replace a file, and makes just the
 * format the name calls for; copying makes both formats at once. The questions to the user run
 * through replaceable functions, whose defaults for area and file name are set in the constructor.
 */
#include "app/picturecommands.h"

#include "app/filecommands.h"
#include "app/mainwindow.h"
#include "data/fileio.h"
#include "plots/panemarkers.h"
#include "plots/plotcolumn.h"
#include "plots/svgdocument.h"
#include "plots/xybase.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPainter>

namespace {

// In the order of TPictureArea: the position here is the menu entry's data and is later cast to
// that enum.
const char* const kAreaNames[] = {"window", "plot column", "Smith chart"};

bool endsWith(const QString& name, const char* ext)
{
    return name.endsWith(QLatin1String(ext), Qt::CaseInsensitive);
}

}   // namespace

void DrawPanesAsLines(QPainter& painter, const TfrmXYBase& xy, const QWidget* area)
{
    const TPlotState& state = xy.State();
    for (int pane : {1, 2}) {
        const QWidget* box = xy.PaintBox(pane);
        // isAncestorOf is false for a widget and itself, hence the separate comparison with area.
        if (!box || !box->isVisible() || (box != area && !area->isAncestorOf(box)))
            continue;
        // Saved and restored per pane; otherwise the second pane would inherit the first one's
        // offset and clip.
        painter.save();
        // Moves the origin to the pane's corner: a pane at (10, 40) within area draws its own (0,
        // 0) there. The clip is set afterwards, so it is in pane coordinates too.
        painter.translate(box->mapTo(area, QPoint(0, 0)));
        painter.setClipRect(QRect(QPoint(0, 0), box->size()));
        DrawPlotPane(painter, box->size(), state, pane, state.MagColor, state.PhiColor, state.PointCount);
        DrawPaneMarkers(painter, state, pane, box->size(), xy.Markers(pane));
        painter.restore();
    }
}

QByteArray WidgetSvg(QWidget* widget, const TfrmXYBase* xy)
{
    // The order matters: the widget's own painting comes first and the lines go over it. With a
    // null xy the picture is that painting alone.
    return SvgDocument(widget->size(), widget->windowTitle(), [&](QPainter& painter) {
        widget->render(&painter);
        if (xy)
            DrawPanesAsLines(painter, *xy, widget);
    });
}

// Builds the whole picture in memory before the file is touched. The extension is matched without
// regard to case, so "A.PNG" is a PNG.
bool SavePictureFile(const QString& fileName, const std::function<QImage()>& png,
                     const std::function<QByteArray()>& svg, QString* error)
{
    QByteArray bytes;
    if (endsWith(fileName, ".svg")) {
        bytes = svg();
    } else if (endsWith(fileName, ".png")) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        png().save(&buffer, "PNG");
    } else {
        if (error)
            *error = QStringLiteral("%1: a picture is named .png or .svg; nothing was written.").arg(fileName);
        return false;
    }
    std::string why;
    // The name goes in as bytes in the system's file name encoding, and the reason comes back as
    // local 8-bit text, so each is converted.
    if (WriteFileAtomically(QFile::encodeName(fileName).toStdString(),
                            std::string_view(bytes.constData(), size_t(bytes.size())), &why))
        return true;
    if (error)
        *error = QString::fromLocal8Bit(why);
    return false;
}

TPictureCommands::TPictureCommands(TfrmMain& window) : QObject(&window), m_window(window)
{
    setObjectName(QStringLiteral("pictureCommands"));
    savePicture = new QAction(QStringLiteral("save picture…"), this);
    savePicture->setObjectName(QStringLiteral("savePicture"));
    copyPicture = new QAction(QStringLiteral("copy picture…"), this);
    copyPicture->setObjectName(QStringLiteral("copyPicture"));
    copyPicture->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    connect(savePicture, &QAction::triggered, this, &TPictureCommands::savePictureClick);
    connect(copyPicture, &QAction::triggered, this, &TPictureCommands::copyPictureClick);

    ChooseArea = [this] {
        QMenu menu(&m_window);
        for (int i = 0; i < 3; ++i)
            menu.addAction(QString::fromLatin1(kAreaNames[i]))->setData(i);
        const QAction* chosen = menu.exec(QCursor::pos());
        // A menu closed without a choice returns null, which becomes -1; both click handlers take
        // that as cancel.
        return chosen ? chosen->data().toInt() : -1;
    };
    ExecuteDialog = [](QFileDialog* dialog) {
        if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            return QString();
        return dialog->selectedFiles().constFirst();
    };
}

void TPictureCommands::Install(QMenu* fileMenu, QAction* before)
{
    fileMenu->insertActions(before, {savePicture, copyPicture});
}

QWidget* TPictureCommands::AreaWidget(TPictureArea area) const
{
    switch (area) {
    case TPictureArea::PlotColumn: return m_window.paRight;
    case TPictureArea::Smith: return m_window.pbSmith;
    case TPictureArea::Window: break;
    }
    // Window ends here, as would a value outside the enum: the whole main window.
    return &m_window;
}

QImage TPictureCommands::Picture(TPictureArea area) const
{
    // grab paints the widget anew into a pixmap, so other windows lying over it do not appear in
    // the picture.
    return AreaWidget(area)->grab().toImage();
}

QByteArray TPictureCommands::Svg(TPictureArea area) const
{
    // The plot form is passed for each area; DrawPanesAsLines leaves out the panes that are not
    // inside it.
    return WidgetSvg(AreaWidget(area), m_window.frmXYBase);
}

bool TPictureCommands::Save(TPictureArea area, const QString& fileName, QString* error) const
{
    return SavePictureFile(
        fileName, [&] { return Picture(area); }, [&] { return Svg(area); }, error);
}

// Asks, confirms and saves in that order, stopping with nullopt at an empty name or a refused
// replacement. An unset ask counts as no name; an unset confirm lets the save go on unasked.
std::optional<QString> SaveAskedPicture(const std::function<QString()>& ask,
                                        const std::function<bool(const QString& question)>& confirm,
                                        const std::function<bool(const QString& name, QString* error)>& save)
{
    const QString name = ask ? ask() : QString();
    if (name.isEmpty())
        return std::nullopt;
    const bool picture = name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)
                         || name.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
    // Another extension raises no question: "plot.txt" goes straight to save, which has to give
    // the reason for refusing it.
    const QString question = picture ? ReplaceQuestion(name) : QString();
    if (!question.isEmpty() && confirm && !confirm(question))
        return std::nullopt;
    QString error;
    return save(name, &error) ? QString() : error;
}

void CopyPicture(const QImage& image, const QByteArray& svg)
{
    auto* data = new QMimeData;
    data->setImageData(image);
    data->setData(QStringLiteral("image/svg+xml"), svg);
    // The clipboard takes ownership of data, so it must not be deleted here.
    QApplication::clipboard()->setMimeData(data);
}

void TPictureCommands::Copy(TPictureArea area) const
{
    CopyPicture(Picture(area), Svg(area));
}

void TPictureCommands::savePictureClick()
{
    const int area = ChooseArea ? ChooseArea() : -1;
    // Keeps the number within kAreaNames and the enum before it is used as an index and cast.
    if (area < 0 || area > 2)
        return;
    // Made at the first save and then reused, with the main window as its owner.
    if (!m_dialog) {
        m_dialog = new QFileDialog(&m_window);
        m_dialog->setObjectName(QStringLiteral("PictureDialog"));
        m_dialog->setAcceptMode(QFileDialog::AcceptSave);
        m_dialog->setFileMode(QFileDialog::AnyFile);
        m_dialog->setNameFilters({QStringLiteral("PNG picture (*.png)"), QStringLiteral("SVG picture (*.svg)")});
        // A name typed without an extension gets this one: "chart" becomes "chart.png".
        m_dialog->setDefaultSuffix(QStringLiteral("png"));
        // the window asks before replacing, with its own box as for every other file
        m_dialog->setOption(QFileDialog::DontConfirmOverwrite);
    }
    m_dialog->setWindowTitle(QStringLiteral("save picture of the ") + QString::fromLatin1(kAreaNames[area]));
    m_dialog->selectFile(m_last);
    const QString name = ExecuteDialog ? ExecuteDialog(m_dialog) : QString();
    if (name.isEmpty())
        return;
    // Remembered before the replace question and the save, so the dialog offers this name again
    // even if either comes to nothing.
    m_last = name;
    // a name that is no picture's is refused below, before anything is asked
    const QString question = endsWith(name, ".png") || endsWith(name, ".svg") ? ReplaceQuestion(name) : QString();
    if (!question.isEmpty() && !m_window.Confirm(question))
        return;
    QString error;
    if (!Save(static_cast<TPictureArea>(area), name, &error) && ShowError)
        ShowError(error);
}

void TPictureCommands::copyPictureClick()
{
    const int area = ChooseArea ? ChooseArea() : -1;
    if (area >= 0 && area <= 2)
        Copy(static_cast<TPictureArea>(area));
}
