// Where the settings live: beside a copy run from its build tree or a portable
// folder, in the user's config folder for an installed copy; and velquor-cli
// always names the file the window uses. Writes run as the unprivileged user
// 65534 through setpriv where the folder's permissions matter.
#include "app/devicemanager.h"
#include "data/settings.h"

#include <QtTest>
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kCli = QStringLiteral(VELQUOR_BIN_DIR "/tools/velquor-cli");

struct Layout {
    QString window;   // where the program lies
    QString cli;      // where velquor-cli lies
};

// The three ways a copy is laid out; returns the window's and the tool's paths.
Layout makeLayout(const QString& root, const QString& kind)
{
    QDir d(root);
    if (kind == "build tree") {
        d.mkpath("app");
        d.mkpath("tools");
        return {root + "/app/velquor", root + "/tools/velquor-cli"};
    }
    if (kind == "installed")
        d.mkpath("share/velquor");
    d.mkpath("bin");
    return {root + "/bin/velquor", root + "/bin/velquor-cli"};
}

// A copy of the real tool in the layout: linked when the file system allows, else copied.
bool placeTool(const QString& at)
{
    const QByteArray from = QFile::encodeName(kCli), to = QFile::encodeName(at);
    return ::link(from.constData(), to.constData()) == 0 || QFile::copy(kCli, at);
}

QProcessEnvironment envWith(const QString& xdg, const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("XDG_CONFIG_HOME");
    if (!xdg.isNull())
        env.insert("XDG_CONFIG_HOME", xdg);
    env.insert("HOME", home);
    return env;
}

void setEnv(const QString& xdg, const QString& home)
{
    if (xdg.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", xdg.toLocal8Bit());
    qputenv("HOME", home.toLocal8Bit());
}

bool setMode(const QString& path, int owner, int mode)
{
    const QByteArray p = QFile::encodeName(path);
    return ::chown(p.constData(), uid_t(owner), gid_t(owner)) == 0 && ::chmod(p.constData(), mode_t(mode)) == 0;
}

}   // namespace

class TestSettingsPlace : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void settingsFile_data();
    void settingsFile();
    void programBesideTool_data();
    void programBesideTool();
    void writes_data();
    void writes();
    void cliAndWindowAgree_data();
    void cliAndWindowAgree();

private:
    QByteArray m_xdg, m_home;
    bool m_hadXdg = false;
};

void TestSettingsPlace::init()
{
    QTest::failOnWarning(QRegularExpression(".*"));
    m_hadXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    m_xdg = qgetenv("XDG_CONFIG_HOME");
    m_home = qgetenv("HOME");
}

void TestSettingsPlace::cleanup()
{
    if (m_hadXdg)
        qputenv("XDG_CONFIG_HOME", m_xdg);
    else
        qunsetenv("XDG_CONFIG_HOME");
    qputenv("HOME", m_home);
    SetProgramPath("");
}

// clang-format off
void TestSettingsPlace::settingsFile_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("xdg");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("file");
    const QString exe = "/opt/vq/bin/velquor";
    QTest::newRow("portable") << false << "/x" << "/home/a" << "/opt/vq/bin/ini";
    QTest::newRow("installed, XDG set") << true << "/x/conf" << "/home/a" << "/x/conf/velquor/velquor.ini";
    QTest::newRow("installed, XDG with slash") << true << "/x/conf/" << "/home/a" << "/x/conf/velquor/velquor.ini";
    QTest::newRow("installed, XDG unset") << true << "" << "/home/a" << "/home/a/.config/velquor/velquor.ini";
    QTest::newRow("installed, XDG relative") << true << "conf" << "/home/a" << "/home/a/.config/velquor/velquor.ini";
    QTest::newRow("installed, root's home") << true << "" << "/" << "/.config/velquor/velquor.ini";
    // nowhere else to go: the old rule, whose writes fail in a folder the user cannot write
    QTest::newRow("installed, no home") << true << "" << "" << "/opt/vq/bin/ini";
}
// clang-format on

void TestSettingsPlace::settingsFile()
{
    QFETCH(bool, installed);
    QFETCH(QString, xdg);
    QFETCH(QString, home);
    QFETCH(QString, file);
    const TSettingsPlace place{installed, xdg.toStdString(), home.toStdString()};
    QCOMPARE(QString::fromStdString(SettingsFileFor("/opt/vq/bin/velquor", place)), file);
}

// clang-format off
void TestSettingsPlace::programBesideTool_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("window");
    QTest::newRow("build tree") << "build tree" << "app/velquor";
    QTest::newRow("installed") << "installed" << "bin/velquor";
    QTest::newRow("portable") << "portable" << "bin/velquor";
}
// clang-format on

void TestSettingsPlace::programBesideTool()
{
    QFETCH(QString, kind);
    QFETCH(QString, window);
    QTemporaryDir dir;
    const Layout l = makeLayout(dir.path(), kind);
    QCOMPARE(QString::fromStdString(ProgramPathBeside(l.cli.toStdString())), dir.filePath(window));
    QCOMPARE(IsInstalledProgram(l.window.toStdString()), kind == "installed");
    // a tools folder without the window beside it is no build tree
    QCOMPARE(QString::fromStdString(ProgramPathBeside("/nowhere/tools/velquor-cli")),
             QString("/nowhere/tools/velquor"));
}

void TestSettingsPlace::writes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("asUser");
    QTest::addColumn<bool>("programFolderWritable");
    QTest::addColumn<QString>("xdg");    // relative to the home; null: unset
    QTest::addColumn<QString>("file");   // relative to the layout's root or (~/) the home
    QTest::addColumn<bool>("written");

    QTest::newRow("portable, writable folder") << "portable" << true << true << QString() << "bin/ini" << true;
    // the settings stay beside the program; the write fails and says so, nothing goes elsewhere
    QTest::newRow("portable, read-only folder") << "portable" << true << false << QString() << "bin/ini" << false;
    QTest::newRow("installed, XDG unset")
        << "installed" << true << false << QString() << "~/.config/velquor/velquor.ini" << true;
    QTest::newRow("installed, XDG set") << "installed" << true << false << "conf"
                                        << "~/conf/velquor/velquor.ini" << true;
    QTest::newRow("installed, XDG relative") << "installed" << true << false << "./conf"
                                             << "~/.config/velquor/velquor.ini" << true;
    // root could write into bin/, and must not
    QTest::newRow("installed, as root") << "installed" << false << true << QString() << "~/.config/velquor/velquor.ini"
                                        << true;
}

void TestSettingsPlace::writes()
{
    QFETCH(QString, kind);
    QFETCH(bool, asUser);
    QFETCH(bool, programFolderWritable);
    QFETCH(QString, xdg);
    QFETCH(QString, file);
    QFETCH(bool, written);
    if (asUser && ::geteuid() != 0)
        QSKIP("running as another user needs root");

    QTemporaryDir dir;
    QVERIFY(setMode(dir.path(), 0, 0755));
    const QString home = dir.filePath("home");
    QVERIFY(QDir().mkpath(home));
    QVERIFY(setMode(home, asUser ? 65534 : 0, 0755));
    const Layout l = makeLayout(dir.filePath("copy"), kind);
    const QString bin = QFileInfo(l.window).path();
    QVERIFY(setMode(bin, programFolderWritable && asUser ? 65534 : 0, 0755));
    QVERIFY(setMode(dir.filePath("copy"), 0, 0755));

    const QString xdgValue = xdg.isNull() ? QString() : xdg.startsWith('.') ? xdg : home + "/" + xdg;
    QProcess p;
    p.setProcessEnvironment(envWith(xdgValue, home));
    const QStringList args{"ini", l.window, "layout", "S11", "250"};
    if (asUser)
        p.start("setpriv", QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", WRITE_PROBE} + args);
    else
        p.start(WRITE_PROBE, args);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode() == 0, written);

    const QString expected = file.startsWith("~/") ? home + file.mid(1) : dir.filePath("copy/" + file);
    QCOMPARE(QFile::exists(expected), written);
    if (written) {
        QFile f(expected);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("[layout]\nS11=250\n"));
    }
    // nothing is ever left in the program's folder but by the old rule
    const QStringList inBin = QDir(bin).entryList(QDir::Files);
    QCOMPARE(inBin, written && file == "bin/ini" ? QStringList{"ini"} : QStringList{});
    if (written && file.startsWith("~/")) {
        // the config folder made for it is the user's alone
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(QFileInfo(expected).path()).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), 0700);
        QCOMPARE(int(st.st_uid), asUser ? 65534 : 0);
    }
}

void TestSettingsPlace::cliAndWindowAgree_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("xdgSet");
    QTest::newRow("build tree") << "build tree" << false;
    QTest::newRow("portable") << "portable" << false;
    QTest::newRow("installed, XDG unset") << "installed" << false;
    QTest::newRow("installed, XDG set") << "installed" << true;
}

void TestSettingsPlace::cliAndWindowAgree()
{
    QFETCH(QString, kind);
    QFETCH(bool, xdgSet);
    // beside the build tree, so that the tool is linked rather than copied
    QTemporaryDir dir(QStringLiteral(VELQUOR_BIN_DIR "/settingsplace-XXXXXX"));
    QVERIFY(dir.isValid());
    const Layout l = makeLayout(dir.path(), kind);
    QVERIFY(placeTool(l.cli));
    const QString home = dir.filePath("home");
    const QString xdg = xdgSet ? dir.filePath("conf") : QString();

    // from another working directory, as a user starts it
    QProcess p;
    p.setProcessEnvironment(envWith(xdg, home));
    p.setWorkingDirectory(QDir::rootPath());
    p.start(l.cli, {"--help"});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression("Settings file[^:]*: (.*)\n").match(out);
    QVERIFY2(m.hasMatch(), qPrintable(out));
    const QString cliFile = m.captured(1);

    // the window, as main() sets it up, shows its file in the device window
    setEnv(xdg, home);
    SetProgramPath(l.window.toStdString());
    TDeviceManagerDialog dialog;
    QVERIFY2(dialog.laSettings->text().contains(cliFile + "\n"), qPrintable(dialog.laSettings->text()));
    QCOMPARE(QString::fromStdString(IniFileName()), cliFile);

    const QString expected = kind == "build tree" ? dir.filePath("app/ini")
                             : kind == "portable" ? dir.filePath("bin/ini")
                             : xdgSet             ? xdg + "/velquor/velquor.ini"
                                                  : home + "/.config/velquor/velquor.ini";
    QCOMPARE(cliFile, expected);
}

QTEST_MAIN(TestSettingsPlace)
#include "test_settingsplace.moc"
