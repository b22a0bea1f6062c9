/*
 * Reads the analyser's screen and shows it in a small window that can save or copy the picture.
 * The menu entry is visible only while the device gives no reason against a capture. A click
 * queues the read with Request; the pixels are copied into a QImage, and the window opens once the
 * device is idle. One capture window is kept at a time: a new picture closes the one before.
 */
#include "app/screencapture.h"

#include "device/vnadevice.h"

#include <QAction>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

// The window holds its own QImage, so the picture does not depend on the device afterwards. It
// deletes itself when closed and must therefore be created with new.
TScreenWindow::TScreenWindow(const QImage& screen, IVNAUserInterface& ui, QWidget* parent)
    : QDialog(parent), m_screen(screen), m_ui(ui)
{
    setObjectName(QStringLiteral("screenWindow"));
    setWindowTitle(QStringLiteral("analyser screen"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("screenPicture"));
    // pixel for pixel: the analyser's own font is drawn for exactly this size
    picture->setPixmap(QPixmap::fromImage(m_screen));
    picture->setFixedSize(m_screen.size());
    layout->addWidget(picture);
    auto* buttons = new QDialogButtonBox;
    QPushButton* save = buttons->addButton(QStringLiteral("save as PNG…"), QDialogButtonBox::ActionRole);
    save->setObjectName(QStringLiteral("screenSave"));
    QPushButton* copy = buttons->addButton(QStringLiteral("copy"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("screenCopy"));
    // Close has the reject role, so a click on it arrives as the rejected signal connected below.
    buttons->addButton(QDialogButtonBox::Close);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(save, &QPushButton::clicked, this, &TScreenWindow::saveClick);
    connect(copy, &QPushButton::clicked, this, &TScreenWindow::CopyToClipboard);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
}

bool TScreenWindow::SaveTo(const QString& path)
{
    // The format is given outright, so the ending of the path does not decide it.
    if (m_screen.save(path, "PNG"))
        return true;
    m_ui.MessageDlg("cannot write " + path.toStdString(), DlgKind::Error, DlgButton::OK);
    return false;
}

void TScreenWindow::CopyToClipboard()
{
    QGuiApplication::clipboard()->setImage(m_screen);
}

void TScreenWindow::saveClick()
{
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("save analyser screen"),
                                                QStringLiteral("screen.png"), QStringLiteral("PNG (*.png)"));
    if (path.isEmpty())
        return;
    // "scan" becomes "scan.png", while "scan.PNG" stays as it is.
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        path += QStringLiteral(".png");
    SaveTo(path);
}

TScreenCapture::TScreenCapture(TVNADevice& device, IVNAUserInterface& ui, QWidget* dialogParent, QObject* parent)
    : QObject(parent), m_device(device), m_ui(ui), m_dialogParent(dialogParent)
{
    connect(&device, &TVNADevice::firmwareChanged, this, &TScreenCapture::Refresh);
    connect(&device, &TVNADevice::linkLost, this, &TScreenCapture::Refresh);
}

void TScreenCapture::Install(QMenu* comPortMenu)
{
    captureScreen1 = comPortMenu->addAction(QStringLiteral("capture analyser screen"));
    captureScreen1->setObjectName(QStringLiteral("captureScreen1"));
    connect(captureScreen1, &QAction::triggered, this, &TScreenCapture::captureScreen1Click);
    connect(comPortMenu, &QMenu::aboutToShow, this, &TScreenCapture::Refresh);
    Refresh();
}

void TScreenCapture::Refresh()
{
    // The device's signals are connected in the constructor and may come before Install has made
    // the entry.
    if (captureScreen1)
        captureScreen1->setVisible(m_device.CaptureRefusal().isEmpty());
}

void TScreenCapture::captureScreen1Click()
{
    m_device.Request([this] {
        TScreenImage screen;
        if (!m_device.CaptureScreen(screen)) {
            // A failure is reported only if the device left a message and the link is still open.
            const QString why = m_device.CycleMessage();
            if (!why.isEmpty() && m_device.IsOpen())
                m_ui.MessageDlg(why.toStdString(), DlgKind::Warning, DlgButton::OK);
            return;
        }
        QImage image(screen.size.width, screen.size.height, QImage::Format_RGB888);
        // Copied row by row because QImage pads its lines to a multiple of 4 bytes and the source
        // rows are packed: 5 pixels take 15 bytes there but 16 in the image.
        for (int y = 0; y < image.height(); ++y)
            std::copy_n(screen.rgb.data() + std::size_t(y) * std::size_t(image.width()) * 3,
                        std::size_t(image.width()) * 3, image.scanLine(y));
        // The image is captured by value, since the local one may be gone when this runs.
        m_device.WhenIdle([this, image] {
            // The QPointer turns null when a closed window has deleted itself, so this test is
            // enough.
            if (window)
                window->close();
            window = new TScreenWindow(image, m_ui, m_dialogParent);
            window->show();
        });
    });
}
