#include "app/markertools.h"

#include "app/markers.h"
#include "app/markertable.h"

#include <QAction>
#include <QMenu>

TMarkerTools::TMarkerTools(QWidget* window) : QObject(window)
{
    Markers = new TMarkers(this);
    Table = new TMarkerTable(*Markers, window);
}

void TMarkerTools::Install(QMenu* view1)
{
    view1->addSeparator();
    markers1 = view1->addAction(QStringLiteral("markers"));
    markers1->setObjectName("markers1");
    markers1->setCheckable(true);
    connect(markers1, &QAction::triggered, Table, [this](bool on) {
        Table->setVisible(on);
        if (on) {
            Table->raise();
            Table->activateWindow();
        }
    });
    connect(Table, &TMarkerTable::visibilityChanged, markers1, &QAction::setChecked);
    Table->Restore();
}

void TMarkerTools::SetSweep(const TSweepRecord& sweep)
{
    Markers->SetSweep(sweep);
}
