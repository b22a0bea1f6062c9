/*
 * Lists the serial devices in a table, with hints on access, ModemManager and the settings file
 * below it. Refresh fetches the list and Show fills everything from it, so Show can also be given
 * a list directly. The constructor ends with Refresh, which needs all the widgets Show writes to.
 * The calibration line is separate: only ShowCalibration changes it, and a refresh leaves it
 * alone.
 */
#include "app/devicemanager.h"

#include "data/settings.h"
#include "device/portaccess.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The order must match both the header labels and the cells built in Show. ColCount stays last, as
// it gives the number of columns.
enum Column { ColCom, ColPath, ColDescription, ColManufacturer, ColUsbId, ColAnalyser, ColAccess, ColCount };

// Pads to four lower-case hex digits, so 0x483 becomes "0483".
QString hex4(quint16 v)
{
    return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0'));
}

}   // namespace

TDeviceManagerDialog::TDeviceManagerDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDeviceManager"));
    setWindowTitle(QStringLiteral("serial devices"));
    auto* layout = new QVBoxLayout(this);

    twDevices = new QTableWidget(0, ColCount, this);
    twDevices->setObjectName(QStringLiteral("twDevices"));
    twDevices->setHorizontalHeaderLabels({QStringLiteral("port"), QStringLiteral("device"),
                                          QStringLiteral("description"), QStringLiteral("manufacturer"),
                                          QStringLiteral("USB id"), QStringLiteral("analyser"),
                                          QStringLiteral("access")});
    twDevices->setEditTriggers(QAbstractItemView::NoEditTriggers);
    twDevices->setSelectionBehavior(QAbstractItemView::SelectRows);
    twDevices->verticalHeader()->hide();
    twDevices->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(twDevices);

    laHints = new QLabel(this);
    laHints->setObjectName(QStringLiteral("laHints"));
    laHints->setWordWrap(true);
    layout->addWidget(laHints);

    laModemManager = new QLabel(this);
    laModemManager->setObjectName(QStringLiteral("laModemManager"));
    laModemManager->setWordWrap(true);
    laModemManager->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(laModemManager);

    laSettings = new QLabel(this);
    laSettings->setObjectName(QStringLiteral("laSettings"));
    laSettings->setWordWrap(true);
    // Lets the user select and copy the file's path.
    laSettings->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(laSettings);

    laCalibration = new QLabel(this);
    laCalibration->setObjectName(QStringLiteral("laCalibration"));
    laCalibration->hide();
    layout->addWidget(laCalibration);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* refresh = buttons->addButton(QStringLiteral("refresh"), QDialogButtonBox::ActionRole);
    refresh->setObjectName(QStringLiteral("btRefresh"));
    connect(refresh, &QPushButton::clicked, this, &TDeviceManagerDialog::Refresh);
    // A Close button has the reject role, so the box reports it through rejected, not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    resize(760, 420);
    Refresh();
}

void TDeviceManagerDialog::Refresh()
{
    Show(ListSerialDevices());
}

void TDeviceManagerDialog::Show(const QList<TSerialDeviceInfo>& devices)
{
    // Drops surplus rows from an earlier, longer list; the rows that remain get new items below.
    twDevices->setRowCount(int(devices.size()));
    QStringList hints;
    for (int row = 0; row < devices.size(); ++row) {
        const TSerialDeviceInfo& d = devices[row];
        // Existence is tested first, so a device that is not there reads "absent" and not "no".
        const QString access = !d.exists      ? QStringLiteral("absent")
                               : d.accessible ? QStringLiteral("yes")
                                              : QStringLiteral("no");
        // One entry for each Column value, in that order, because the loop below indexes this list
        // by column. A COM number of 0 or less shows as "none"; an id of 0x0483 and 0x5740 shows
        // as "0483:5740".
        const QStringList cells = {
            d.comNumber > 0 ? QStringLiteral("COM %1").arg(d.comNumber) : QStringLiteral("none"),
            d.path,
            d.description,
            d.manufacturer,
            d.hasUsbId ? hex4(d.vendorId) + ':' + hex4(d.productId) : QString(),
            d.isAnalyser ? QStringLiteral("NanoVNA") : QString(),
            access,
        };
        for (int col = 0; col < ColCount; ++col) {
            auto* item = new QTableWidgetItem(cells[col]);
            if (!d.hint.isEmpty())
                item->setToolTip(d.hint);
            // The table takes ownership of the item and deletes the one it replaces, so repeated
            // refreshes do not pile up items.
            twDevices->setItem(row, col, item);
        }
        // Every hint is a tooltip on its row, but only devices that are present and cannot be
        // opened are also listed below the table. The path goes in front because several lines may
        // be joined.
        if (d.exists && !d.accessible)
            hints << d.path + QStringLiteral(": ") + d.hint;
    }
    twDevices->resizeColumnsToContents();
    if (devices.isEmpty())
        hints << QStringLiteral("no serial device found");
    laHints->setText(hints.join('\n'));
    // Gathered anew on each call, so the advice follows changes made while the window is open.
    laModemManager->setText(QString::fromStdString(ModemManagerAdvice(GatherPortFacts({}, true))));
    laSettings->setText(QStringLiteral("settings file (velquor-cli reads the same): %1\n"
                                       "its section [ports] gives a port number another device, "
                                       "e.g. 3=/dev/serial/by-id/...")
                            .arg(QString::fromStdString(IniFileName())));
}

void TDeviceManagerDialog::ShowCalibration(const QString& text)
{
    laCalibration->setText(QStringLiteral("connected analyser: ") + text);
    // Tests the argument, not the label, whose fixed prefix means it is never empty; an empty text
    // hides the line.
    laCalibration->setVisible(!text.isEmpty());
}
