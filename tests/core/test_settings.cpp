/*
 * Checks the settings accessors and the file replacement beneath them against real files. The
 * program path is state shared by the whole process: the name of the ini file follows from it, and
 * the accessors find their file through it, so it has to be set before they are used. A write
 * changes the wanted keys, leaves other lines alone and reports failure through its result and
 * IniWriteError. Within a TIniReadScope, reads come from one copy of the file that also takes in
 * the scope's own writes.
 */
#include "data/fileio.h"
#include "data/settings.h"

#include <QtTest>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

// The accessors run against a real file in a scratch directory that stands in
// for the program's own directory.
class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void init();
    void iniFileName_data();
    void iniFileName();
    void missingFileGivesDefaults();
    void readRules_data();
    void readRules();
    void writeCreatesFileInOrderOfFirstWrite();
    void namesMatchWithoutCase();
    void otherLinesSurviveAWrite();
    void unwritableDirectoryIsReported();
    void interruptedWriteLeavesNoPartialFile();
    void atomicWriteKeepsLinkAndMode();
    void unchangedValueLeavesTheFileAlone();
    void severalKeysInOneWrite();
    void readScopeReadsOnce_data();
    void readScopeReadsOnce();
    void readScopeKeepsAnUnreadableFile();

private:
    // The name has to match what the program path set in init() leads to, velquor.exe becoming
    // velquor.ini.
    QString ini() const { return m_dir->filePath("velquor.ini"); }
    // A failed QVERIFY returns from this helper alone: the test counts as failed, but its next
    // lines still run.
    void writeIni(const QByteArray& text)
    {
        QFile f(ini());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // A missing file and an empty one both give empty bytes; tests that care about the difference
    // ask QFile::exists.
    QByteArray readIni() const
    {
        QFile f(ini());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs before every test and data row. The new directory gives each a clean start, and setting the
// path again undoes what unwritableDirectoryIsReported does to it.
void TestSettings::init()
{
    QTest::failOnWarning(QRegularExpression(".*"));
    m_dir = std::make_unique<QTemporaryDir>();
    SetProgramPath(m_dir->filePath("velquor.exe").toStdString());
}

// clang-format off
void TestSettings::iniFileName_data()
{
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QString>("ini");
    QTest::newRow("extension") << "/opt/tools/vna.exe" << "/opt/tools/vna.ini";
    // The name is cut at its first point, not its last, so my.vna.exe gives my.ini. Points in the
    // directory part do not count, and a name without a point is replaced as a whole by ini.
    QTest::newRow("several points") << "/opt/my.vna.exe" << "/opt/my.ini";
    QTest::newRow("no point") << "/usr/bin/velquor" << "/usr/bin/ini";
    QTest::newRow("point in directory only") << "/a.b/velquor" << "/a.b/ini";
}
// clang-format on

void TestSettings::iniFileName()
{
    QFETCH(QString, exe);
    QFETCH(QString, ini);
    QCOMPARE(QString::fromStdString(IniFileNameFor(exe.toStdString())), ini);
}

// Reading must not create the file as a side effect.
void TestSettings::missingFileGivesDefaults()
{
    QCOMPARE(ReadIniInt("layout", "S11", 300), 300);
    QCOMPARE(ReadIniBool("show", "S11", true), true);
    QCOMPARE(ReadIniBool("show", "S11", false), false);
    QVERIFY(!QFile::exists(ini()));
}

void TestSettings::readRules_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("asInt");
    QTest::addColumn<bool>("asBool");
    QTest::newRow("decimal") << QByteArray("250") << 250 << true;
    // Text that is no number falls back to the default handed in by the caller, 300 and true in
    // readRules().
    QTest::newRow("garbage") << QByteArray("abc") << 300 << true;
    QTest::newRow("0x hex") << QByteArray("0x12C") << 300 << true;
    QTest::newRow("dollar hex") << QByteArray("$12C") << 300 << true;
    QTest::newRow("two is true") << QByteArray("2") << 2 << true;
    QTest::newRow("zero is false") << QByteArray("0") << 0 << false;
    QTest::newRow("blanks around") << QByteArray("  7 ") << 7 << true;
    QTest::newRow("empty") << QByteArray("") << 300 << true;
}

void TestSettings::readRules()
{
    QFETCH(QByteArray, value);
    QFETCH(int, asInt);
    QFETCH(bool, asBool);
    // The line ends are CRLF here and LF in most other tests, as reading has to take both.
    writeIni("[layout]\r\nS11=" + value + "\r\n");
    QCOMPARE(ReadIniInt("layout", "S11", 300), asInt);
    QCOMPARE(ReadIniBool("layout", "S11", true), asBool);
}

void TestSettings::writeCreatesFileInOrderOfFirstWrite()
{
    WriteIniBool("show", "phiS11", true);
    WriteIniInt("view", "colors", 2);
    WriteIniBool("show", "S21", false);
    WriteIniBool("show", "phiS11", false);
    // The second write to phiS11 changes its line where it stands, and S21 joins the existing show
    // section although view was written in between. A blank line separates the sections.
    QCOMPARE(readIni(), QByteArray("[show]\nphiS11=0\nS21=0\n\n[view]\ncolors=2\n"));
    QCOMPARE(ReadIniInt("view", "colors", 1), 2);
    QCOMPARE(ReadIniBool("show", "S21", true), false);
}

void TestSettings::namesMatchWithoutCase()
{
    writeIni("[Layout]\nsmith=420\n");
    QCOMPARE(ReadIniInt("LAYOUT", "Smith", 200), 420);
    WriteIniInt("layout", "SMITH", 500);
    // an existing key keeps its spelling
    QCOMPARE(readIni(), QByteArray("[Layout]\nsmith=500\n"));
}

// The section name has to match in full: port must not be taken for ports, whose key 3 has to
// survive the write.
void TestSettings::otherLinesSurviveAWrite()
{
    writeIni("; kept\n[port]\nnr=3\n[ports]\n3=/dev/serial/by-id/x\n");
    WriteIniInt("port", "nr", 4);
    QCOMPARE(readIni(), QByteArray("; kept\n[port]\nnr=4\n[ports]\n3=/dev/serial/by-id/x\n"));
    QCOMPARE(QString::fromStdString(ReadIniString("ports", "3", "")), QString("/dev/serial/by-id/x"));
}

void TestSettings::unwritableDirectoryIsReported()
{
    SetProgramPath(m_dir->filePath("missing/dir/velquor.exe").toStdString());
    QVERIFY(!WriteIniInt("layout", "S11", 10));
    // The message begins with the full path of the file, so a user can see which one could not be
    // written.
    QVERIFY(QString::fromStdString(IniWriteError()).startsWith(QString::fromStdString(IniFileName()) + ": "));
    QCOMPARE(ReadIniInt("layout", "S11", 300), 300);
    SetProgramPath(m_dir->filePath("velquor.exe").toStdString());
    QVERIFY(WriteIniInt("layout", "S11", 5));
    // A successful write clears the error of the failed one before it.
    QVERIFY(IniWriteError().empty());
    if (::geteuid() != 0) {   // root writes anywhere; the user cases run in test_filepermissions
        // the file itself is writable, so it is changed in place
        QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner);
        QVERIFY(WriteIniInt("layout", "S11", 10));
        QCOMPARE(ReadIniInt("layout", "S11", 300), 10);
        // QTemporaryDir could not remove its contents from a read-only directory, so the write
        // permission comes back.
        QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

void TestSettings::unchangedValueLeavesTheFileAlone()
{
    // every start sets the same switches again: the file is not rewritten for them
    writeIni("[show]\nS11=1\n; kept as typed\n");
    const QFileInfo before(ini());
    // The inode tells a replaced file from an untouched one even when the bytes are the same. Zero
    // stands for a file that is not there.
    const auto inode = [this] {
        struct stat st {};
        return ::stat(ini().toLocal8Bit().constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t first = inode();
    QVERIFY(WriteIniBool("show", "S11", true));
    QCOMPARE(inode(), first);
    QCOMPARE(readIni(), QByteArray("[show]\nS11=1\n; kept as typed\n"));
    QCOMPARE(QFileInfo(ini()).lastModified(), before.lastModified());
    // a new value is written as ever
    QVERIFY(WriteIniBool("show", "S11", false));
    QCOMPARE(readIni(), QByteArray("[show]\nS11=0\n; kept as typed\n"));
}

// The three values go out in one call. s11 matches S11 and changes that line, while unwrap and vf
// have no line yet and are appended to the section.
void TestSettings::severalKeysInOneWrite()
{
    writeIni("[view]\ncolors=2\n\n[display]\nS11=vswr\n");
    const std::pair<std::string, std::string> values[] = {{"s11", "db"}, {"unwrap", "1"}, {"vf", "0.7"}};
    QVERIFY(WriteIniStrings("display", values));
    // an existing key keeps its place and spelling, new ones follow in the order given
    QCOMPARE(readIni(), QByteArray("[view]\ncolors=2\n\n[display]\nS11=db\nunwrap=1\nvf=0.7\n"));
    QCOMPARE(ReadIniString("display", "VF", ""), std::string("0.7"));
}

void TestSettings::interruptedWriteLeavesNoPartialFile()
{
    // a write that cannot complete leaves the old file and no temporary behind
    writeIni("[layout]\nS11=5\n");
    std::string error;
    QVERIFY(!WriteFileAtomically(m_dir->filePath("nodir/x.ini").toStdString(), "abc", &error));
    QVERIFY(!error.empty());
    // The error argument may be left out.
    QVERIFY(WriteFileAtomically(ini().toStdString(), "[layout]\nS11=6\n"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"velquor.ini"});
    QCOMPARE(ReadIniInt("layout", "S11", 0), 6);
}

void TestSettings::atomicWriteKeepsLinkAndMode()
{
    // a link is written through, and the file keeps its own permissions whatever the umask
    const QString real = m_dir->filePath("real.csv");
    const QString link = m_dir->filePath("link.csv");
    QVERIFY(WriteFileAtomically(real.toStdString(), "old"));
    QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    QVERIFY(QFile::link(real, link));
    // Under 077 a newly created file would lose its group and other bits, 0666 becoming 0600, so
    // the expected read permissions prove that the old mode was carried over. The umask belongs to
    // the whole process and is put back before the first check, since a failed check leaves the
    // function at once.
    const mode_t old = ::umask(077);
    const bool written = WriteFileAtomically(link.toStdString(), "new");
    ::umask(old);
    QVERIFY(written);
    // Renaming a new file over the link would turn it into a plain file and leave real.csv with
    // the old text.
    QVERIFY(QFileInfo(link).isSymLink());
    QFile f(real);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("new"));
    // Qt reports owner and current user separately; the mask drops the owner bits and leaves user,
    // group and other.
    QCOMPARE(QFile::permissions(real) & 0x0FFF,
             QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::System).size(), 2);
}

void TestSettings::readScopeReadsOnce_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("file") << QByteArray("[layout]\nS11=5\n") << QByteArray("[layout]\nS11=7\n\n[show]\nS21=0\n");
    // Empty bytes stand for no file at all: readScopeReadsOnce() then writes none, and the first
    // read has to give the default.
    QTest::newRow("no file") << QByteArray() << QByteArray("[layout]\nS11=7\n\n[show]\nS21=0\n");
}

void TestSettings::readScopeReadsOnce()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, written);
    if (!file.isEmpty())
        writeIni(file);
    {
        // The inner braces end the scope before the last check.
        const TIniReadScope scope;
        QCOMPARE(ReadIniInt("layout", "S11", 300), file.isEmpty() ? 300 : 5);
        // the scope's own writes are read back and reach the file
        QVERIFY(WriteIniInt("layout", "S11", 7));
        QVERIFY(WriteIniBool("show", "S21", false));
        QCOMPARE(ReadIniInt("layout", "S11", 300), 7);
        QCOMPARE(ReadIniBool("show", "S21", true), false);
        // Writes go to the file straight away, not when the scope ends.
        QCOMPARE(readIni(), written);
        // another program's change is not seen within the scope
        writeIni("[layout]\nS11=8\n");
        QCOMPARE(ReadIniInt("layout", "S11", 300), 7);
    }
    // The 8 also shows that ending the scope does not write its copy back over the other program's
    // change.
    QCOMPARE(ReadIniInt("layout", "S11", 300), 8);
}

// A directory in the file's place makes the read fail without the file being absent. A write must
// then be refused, since it would replace contents that were never seen.
void TestSettings::readScopeKeepsAnUnreadableFile()
{
    QVERIFY(QDir(m_dir->path()).mkdir("velquor.ini"));   // there, but no file to read
    const TIniReadScope scope;
    QCOMPARE(ReadIniInt("layout", "S11", 300), 300);
    QVERIFY(!WriteIniInt("layout", "S11", 7));
    // The refused 7 must not stay behind in the scope's copy, where later reads would take it for
    // a stored value.
    QCOMPARE(ReadIniInt("layout", "S11", 300), 300);
    QVERIFY(QFileInfo(ini()).isDir());
}

QTEST_APPLESS_MAIN(TestSettings)
#include "test_settings.moc"
