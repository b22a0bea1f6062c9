// Data and settings files written by a user who does not own everything around
// them. The writes run as the unprivileged user 65534 through setpriv (the tests
// themselves run as root); the folders and files are prepared here as root.
#include <QtTest>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kRoot = 0;
// The same number is written out in runProbe's setpriv arguments, so the two have to change
// together. prepare() uses it for both the user and the group.
constexpr int kUser = 65534;
constexpr int kNoFile = -1;

// The default exit code of -1 matches neither result that write() expects, 0 or 1, so a probe that
// did not start, hung or crashed fails the row instead of passing for a refused write.
struct Outcome {
    int exitCode = -1;
    QString error;
};

// The write happens in a separate process because the test has to stay root to prepare and inspect
// the files. --clear-groups drops root's supplementary groups, which could otherwise grant access
// that the plain user would not have.
Outcome runProbe(bool asUser, const QStringList& args)
{
    QProcess p;
    if (asUser)
        p.start(QStringLiteral("setpriv"),
                QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", QStringLiteral(WRITE_PROBE)} + args);
    else
        p.start(QStringLiteral(WRITE_PROBE), args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError()).trimmed()};
}

// The marker text differs from every content the rows expect, so a file that cannot be opened does
// not pass for an empty one.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// Owner and group get the same number. The mode is set last because a change of owner may clear
// set-id bits, and the mode asked for has to be the one that stays.
bool prepare(const QString& path, int owner, int mode)
{
    const QByteArray p = QFile::encodeName(path);
    return ::chown(p.constData(), uid_t(owner), gid_t(owner)) == 0 && ::chmod(p.constData(), mode_t(mode)) == 0;
}

}   // namespace

class TestFilePermissions : public QObject {
    Q_OBJECT
private slots:
    // A skip here skips the whole class, so no row runs with half of its preconditions.
    void initTestCase();
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }
    void write_data();
    void write();
};

void TestFilePermissions::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("preparing other users' files needs root");
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("setpriv is not installed");
}

// In rows with an existing file, replaced is also checked when the write is refused: false then
// means that the old file is still there under the same inode. Rows with kNoFile have no old
// inode, so their replaced value is not looked at.
void TestFilePermissions::write_data()
{
    QTest::addColumn<bool>("settings");   // the settings file, else a data file
    QTest::addColumn<bool>("asUser");     // written by the user, else by root
    QTest::addColumn<int>("folderOwner");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileOwner");   // kNoFile: the file does not exist yet
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("replaced");   // a new file took its place, rather than the old one rewritten

    // Ten cases run for both kinds of file, and one more for settings alone makes 21 rows.
    for (const bool settings : {false, true}) {
        const char* what = settings ? "settings" : "data file";
        QTest::addRow("%s: writable folder", what)
            << settings << true << kUser << 0755 << kUser << 0644 << true << true;
        QTest::addRow("%s: new file", what) << settings << true << kUser << 0755 << kNoFile << 0 << true << true;
        // 0640 is not what the common umask of 022 gives a new file (0644), so a replacement that
        // forgot to copy the mode would show.
        QTest::addRow("%s: mode kept", what) << settings << true << kUser << 0755 << kUser << 0640 << true << true;
        // Nothing can be created or renamed in root's 0755 folder, which leaves rewriting the file
        // in place.
        QTest::addRow("%s: read-only folder, writable file", what)
            << settings << true << kRoot << 0755 << kUser << 0644 << true << false;
        // The folder would allow a replacement, but the new file would belong to the user, who
        // cannot give it to root. Keeping the owner therefore means writing in place.
        QTest::addRow("%s: another user's writable file", what)
            << settings << true << kUser << 0755 << kRoot << 0666 << true << false;
        // With the sticky bit of 01777 anyone may create files, but a user who owns neither the
        // folder nor the file cannot rename over it.
        QTest::addRow("%s: another user's file in a shared folder", what)
            << settings << true << kRoot << 01777 << kRoot << 0666 << true << false;
        QTest::addRow("%s: root keeps the user's owner and mode", what)
            << settings << false << kUser << 0755 << kUser << 0640 << true << true;
        // what one run as root used to leave behind: refused, and said so
        QTest::addRow("%s: another user's read-only file", what)
            << settings << true << kUser << 0755 << kRoot << 0644 << false << false;
        // Owning the folder would let the user swap the file for a new one; the 0444 mode has to
        // be respected all the same.
        QTest::addRow("%s: read-only file", what)
            << settings << true << kUser << 0755 << kUser << 0444 << false << false;
        QTest::addRow("%s: new file in a read-only folder", what)
            << settings << true << kRoot << 0755 << kNoFile << 0 << false << false;
    }
    // one key must not replace a whole file it could not read
    QTest::addRow("settings: writable but unreadable")
        << true << true << kUser << 0755 << kUser << 0200 << false << false;
}

void TestFilePermissions::write()
{
    QFETCH(bool, settings);
    QFETCH(bool, asUser);
    QFETCH(int, folderOwner);
    QFETCH(int, folderMode);
    QFETCH(int, fileOwner);
    QFETCH(int, fileMode);
    QFETCH(bool, written);
    QFETCH(bool, replaced);

    QTemporaryDir top;
    QVERIFY(top.isValid());
    // QTemporaryDir is created for its owner alone. Without 0755 here the unprivileged probe could
    // not reach the folder below it, and every user row would fail for the wrong reason.
    QVERIFY(QFile::setPermissions(top.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                  | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    const QString folder = top.filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkdir(folder));
    const QString file = folder + (settings ? QStringLiteral("/velquor.ini") : QStringLiteral("/sweep.csv"));
    // The settings bytes go from CRLF to LF because a settings write puts out the whole file with
    // LF, while data bytes are stored as given.
    const QByteArray oldBytes = settings ? "; kept\r\n[port]\r\nnr=3\r\n" : "old sweep\r\n";
    const QByteArray newBytes = settings ? "; kept\n[port]\nnr=7\n" : "new sweep\r\n";
    const bool existed = fileOwner != kNoFile;
    struct stat before {};
    if (existed) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(oldBytes) == oldBytes.size());
        f.close();
        QVERIFY(prepare(file, fileOwner, fileMode));
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &before), 0);
    }
    QVERIFY(prepare(folder, folderOwner, folderMode));

    const Outcome out = settings ? runProbe(asUser, {"ini", folder + QStringLiteral("/velquor.exe"), "port", "nr", "7"})
                                 : runProbe(asUser, {"file", file, QString::fromLatin1(newBytes)});

    QCOMPARE(out.exitCode, written ? 0 : 1);
    if (!written)
        QVERIFY2(out.error.startsWith(file + QStringLiteral(": ")), qPrintable(out.error));
    // Hidden entries are listed too, so a leftover temporary file shows even if its name starts
    // with a point.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             existed || written ? QStringList{QFileInfo(file).fileName()} : QStringList{});
    if (!existed && !written)
        return;
    const QByteArray created = settings ? "[port]\nnr=7\n" : newBytes;
    QCOMPARE(readAll(file), !written ? oldBytes : existed ? newBytes : created);
    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &after), 0);
    if (!existed) {
        // The mask can be read only by setting it, hence the second call that puts it back. The
        // probe inherits it: with 022 a new file is expected to have 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QCOMPARE(int(after.st_uid), asUser ? kUser : kRoot);
        QCOMPARE(int(after.st_mode & 07777), int(0666 & ~mask));
        return;
    }
    QCOMPARE(int(after.st_uid), fileOwner);
    QCOMPARE(int(after.st_gid), fileOwner);
    QCOMPARE(int(after.st_mode & 07777), fileMode);
    // A file renamed into place brings its own inode, while a rewrite in place keeps the old one.
    QCOMPARE(after.st_ino != before.st_ino, replaced);
}

QTEST_APPLESS_MAIN(TestFilePermissions)
#include "test_filepermissions.moc"
