/*
 * Draws and runs a frameless modal about window. The constructor places the controls but leaves
 * the picture out; the first showEvent draws it and keeps it in Image1. Keys reach FormKeyDown
 * through the key preview: Escape closes the window, and Ctrl with Alt shows the credit line in
 * laTest, which the next activation hides again. Clicks on the address label arrive through
 * eventFilter.
 */
#include "app/about.h"

#include "data/buildinfo.h"
#include "app/keypreview.h"

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QUrl>

#include <cmath>

namespace {

// Sized in pixels, not points, so that the texts keep their proportion to the controls' fixed
// pixel positions.
QFont pixelFont(int pixels, bool bold = false)
{
    QFont f = QApplication::font();
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

}   // namespace

QImage AboutPicture()
{
    QImage image(355, 308, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 128));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // The chart below the name, clear of it.
    const QPointF c(177.5, 176.0);
    // The chart then reaches from 50 to 302 in height: below the title's box, which ends at 46,
    // and inside the picture's 308.
    const double r = 126.0;
    p.setBrush(Qt::white);
    p.setPen(QPen(Qt::black, 1.5));
    p.drawEllipse(c, r, r);

    // Circles of constant resistance touch the right end of the real axis.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(128, 128, 128), 1));
    for (double rn : {0.2, 0.5, 1.0, 2.0, 5.0}) {
        // The centre lies one radius left of the chart's right end, which keeps every circle
        // touching there: for rn = 1 the radius is 63 and the circle runs from the chart's centre
        // to its right end.
        const double radius = r / (1.0 + rn);
        p.drawEllipse(QPointF(c.x() + r - radius, c.y()), radius, radius);
    }
    // Arcs of constant reactance, clipped to the chart.
    QPainterPath chart;
    chart.addEllipse(c, r, r);
    // These circles reach far outside the chart (xn = 0.2 gives a radius of 630); only the clip
    // makes arcs of them.
    p.setClipPath(chart);
    for (double xn : {0.2, 0.5, 1.0, 2.0, 5.0}) {
        const double radius = r / xn;
        p.drawEllipse(QPointF(c.x() + r, c.y() - radius), radius, radius);
        p.drawEllipse(QPointF(c.x() + r, c.y() + radius), radius, radius);
    }
    p.setClipping(false);
    p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));

    // A resonator's loop as the curve.
    QPainterPath curve;
    for (int i = 0; i <= 100; ++i) {
        const double t = i / 100.0 * 2.0 * M_PI;
        // The half angle makes the sine 0 at both ends and 1 in the middle, so rad goes from 0.35
        // r to 0.6 r and back, and the loop closes.
        const double rad = r * (0.35 + 0.25 * std::sin(t * 0.5));
        const QPointF pt(c.x() + 0.3 * r + rad * std::cos(t + 1.0) * 0.6, c.y() + rad * std::sin(t + 1.0) * 0.6);
        if (i == 0)
            curve.moveTo(pt);
        else
            curve.lineTo(pt);
    }
    p.setPen(QPen(QColor(0, 128, 0), 2.5));
    p.drawPath(curve);

    QFont title = QApplication::font();
    title.setPixelSize(40);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(255, 255, 0));
    p.drawText(QRectF(0, 2, 355, 44), Qt::AlignCenter, QStringLiteral("Velquor"));
    return image;
}

bool IsCtrlAltOnly(Qt::KeyboardModifiers modifiers, int key, Qt::MouseButtons buttons)
{
    // Platforms differ in whether a modifier key counts in its own press; it is held once pressed.
    switch (key) {
    case Qt::Key_Control: modifiers |= Qt::ControlModifier; break;
    case Qt::Key_Alt: modifiers |= Qt::AltModifier; break;
    case Qt::Key_Shift: modifiers |= Qt::ShiftModifier; break;
    case Qt::Key_Meta: modifiers |= Qt::MetaModifier; break;
    default: break;
    }
    // A key of the number pad carries this flag too, which would spoil the exact comparison below.
    modifiers &= ~Qt::KeypadModifier;
    return modifiers == (Qt::ControlModifier | Qt::AltModifier) && buttons == Qt::NoButton;
}

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName("frmAbout");
    setFixedSize(397, 418);
    setModal(true);

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(0, 0, 397, 321);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName("Image1");
    Image1->setGeometry(10, 10, 377, 301);
    Image1->setAlignment(Qt::AlignCenter);
    // the picture follows at the first show: a start that never opens the window does not draw it

    laTest = new QLabel(QStringLiteral("..."), this);
    laTest->setObjectName("laTest");
    laTest->move(16, 328);
    laTest->setFont(pixelFont(11));
    // A label leaves its background unpainted by default; without this the blue would not show.
    laTest->setAutoFillBackground(true);
    QPalette yellowOnBlue = laTest->palette();
    yellowOnBlue.setColor(QPalette::Window, QColor(0, 0, 255));
    yellowOnBlue.setColor(QPalette::WindowText, QColor(255, 255, 0));
    laTest->setPalette(yellowOnBlue);
    laTest->hide();

    // this build's version and day, in the line's old form
    laVersion = new QLabel(QString::fromStdString(AboutVersionLine()), this);
    laVersion->setObjectName("laVersion");
    laVersion->move(24, 344);
    laVersion->setFont(pixelFont(16, true));
    laVersion->adjustSize();

    laNet = new QLabel(QString::fromLatin1(kVelquorWebAddress), this);
    laNet->setObjectName("laNet");
    laNet->move(24, 384);
    laNet->setFont(pixelFont(13));
    QPalette blue = laNet->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    laNet->setPalette(blue);
    laNet->setCursor(Qt::PointingHandCursor);
    laNet->adjustSize();
    // QLabel has no clicked signal, so its mouse events are caught in eventFilter.
    laNet->installEventFilter(this);

    btClose = new QPushButton(QStringLiteral("&close"), this);
    btClose->setObjectName("btClose");
    btClose->setGeometry(296, 376, 75, 25);
    btClose->setFont(pixelFont(13));
    connect(btClose, &QPushButton::clicked, this, &QDialog::close);

    m_keyPreview = new TKeyPreview(this, [this](QKeyEvent* e) { return FormKeyDown(e); });
}

void TfrmAbout::FormActivate()
{
    laTest->hide();
}

// Returns true for Escape only; the key press that brings up the credit line returns false like
// the rest.
bool TfrmAbout::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    if (IsCtrlAltOnly(event->modifiers(), event->key(), QApplication::mouseButtons())) {
        laTest->setText(QString::fromLatin1(kVelquorCreditLine));
        // The label has not been fitted to this text before and could cut it off.
        laTest->adjustSize();
        laTest->show();
    }
    return false;
}

void TfrmAbout::laNetClick()
{
    // The label's text is itself the address opened, so it has to stay a complete URL.
    QDesktopServices::openUrl(QUrl(laNet->text()));
}

void TfrmAbout::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The event comes for losing activation as well as for gaining it; only gaining counts.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfrmAbout::showEvent(QShowEvent* event)
{
    if (Image1->pixmap().isNull())
        Image1->setPixmap(QPixmap::fromImage(AboutPicture()));
    QDialog::showEvent(event);
}

void TfrmAbout::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // No frame from the window system, so the window draws its own thin border.
    QPainter p(this);
    p.setPen(Qt::black);
    // A one pixel pen draws the right and bottom lines just past the rectangle's size, so both are
    // pulled in by one: at width 397 the right line falls on column 396, the last one.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == laNet && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        laNetClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
