// Every file the program writes, produced through its own window after a fetch
// from the simulated analyser. CTest runs this under a decimal-point and a
// decimal-comma locale; a second test then requires both sets to be identical.
#include "app/filecommands.h"
#include "app/mainwindow.h"
#include "app/velquorapp.h"
#include "data/settings.h"
#include "plots/xybase.h"

#include <QtTest>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>

class TestLocaleFiles : public QObject {
    Q_OBJECT
private slots:
    void writeEveryFile();
};

void TestLocaleFiles::writeEveryFile()
{
    const QString out = QStringLiteral(VELQUOR_BIN_DIR "/locale-files/") + qEnvironmentVariable("LC_ALL", "unset");
    QDir(out).removeRecursively();
    QVERIFY(QDir().mkpath(out));
    QTemporaryDir dir;
    SetProgramPath(dir.filePath("velquor").toStdString());

    TVelquorApp app;
    TfrmMain* w = app.frmMain;
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->ApplyColorSet(2);

    QAction* simulated = nullptr;
    for (QAction* a : w->ComPortSelect->actions())
        if (a->objectName() == "simulatedAnalyser1")
            simulated = a;
    QVERIFY(simulated);
    simulated->trigger();
    QTRY_COMPARE(w->StatusText(0), QStringLiteral("simulated analyser"));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_F2);
    QTRY_COMPARE(app.frmXYBase->State().PointCount, SweepPoints);

    TFileCommands& files = w->FileCommands();
    QString target;
    files.ExecuteDialog = [&](QFileDialog*) { return target; };

    // the comment window answers with a comma in the text, as a user might type it
    target = out + "/sweep.csv";
    bool answered = false;
    std::function<void()> answer = [&] {
        auto* field = QApplication::activeModalWidget()
                          ? QApplication::activeModalWidget()->findChild<QLineEdit*>("edComment")
                          : nullptr;
        if (!field) {
            QTimer::singleShot(10, answer);
            return;
        }
        field->setText(QStringLiteral("dipole, 1,5 m"));
        QTest::keyClick(field, Qt::Key_Return);
        answered = true;
    };
    QTimer::singleShot(0, answer);
    files.save1Click();
    QVERIFY(answered);

    target = out + "/sweep.s1p";
    files.exportS1PClick();
    target = out + "/sweep.s2p";
    files.exportS2PClick();
    QVERIFY(QFile::copy(QString::fromStdString(IniFileName()), out + "/velquor.ini"));
    for (const char* name : {"sweep.csv", "sweep.s1p", "sweep.s2p", "velquor.ini"})
        QVERIFY2(QFileInfo(out + "/" + name).size() > 0, name);
    w->hide();
}

QTEST_MAIN(TestLocaleFiles)
#include "test_localefiles.moc"
