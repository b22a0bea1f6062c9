// Saves cut short: velquor-cli converts onto an existing file and is killed at
// random moments, half of them timed from its start and half from the moment
// its temporary file appears. The target is always the whole old file or the
// whole new one; what may be left beside it is a temporary of a killed run.
#include "data/datafile.h"

#include <QtTest>

#include <cmath>
#include <random>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace {

const QString kCli = QStringLiteral(VELQUOR_CLI);
constexpr int kRuns = 100;
constexpr unsigned kSeed = 20240611;
const QRegularExpression kTemporary(QStringLiteral("^out\\.csv\\.[A-Za-z0-9]{6}$"));

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const std::string& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

// A sweep of its own for each input, so that the two outputs differ everywhere.
std::string inputFile(float startHz, float stopHz, float scale, const char* comment)
{
    TSweepRecord r;
    r.StartFreq = startHz;
    r.StopFreq = stopHz;
    for (int i = 0; i < SweepPoints; ++i) {
        r.S11Data[size_t(i)] = {scale * std::cos(0.1f * float(i)), scale * std::sin(0.1f * float(i))};
        r.S21Data[size_t(i)] = {scale * 0.5f / float(i + 1), -scale * 0.25f};
    }
    return DataFileBytes(r, comment);
}

pid_t spawnConvert(const QString& in, const QString& out)
{
    const QByteArray prog = kCli.toLocal8Bit(), a = in.toLocal8Bit(), b = out.toLocal8Bit();
    char* argv[] = {const_cast<char*>(prog.constData()), const_cast<char*>("convert"), const_cast<char*>(a.constData()),
                    const_cast<char*>(b.constData()), nullptr};
    pid_t pid = -1;
    return ::posix_spawn(&pid, prog.constData(), nullptr, nullptr, argv, environ) == 0 ? pid : -1;
}

// The exit status, or -signal when killed.
int reap(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

void sleepMicroseconds(long us)
{
    const timespec ts{us / 1000000, (us % 1000000) * 1000};
    ::clock_nanosleep(CLOCK_MONOTONIC, 0, &ts, nullptr);
}

// Waits until a file named like a temporary of the target appears in the watched folder.
bool awaitTemporary(int inotifyFd, int timeoutMs)
{
    alignas(inotify_event) char buf[4096];
    pollfd pfd{inotifyFd, POLLIN, 0};
    while (::poll(&pfd, 1, timeoutMs) > 0) {
        const ssize_t n = ::read(inotifyFd, buf, sizeof buf);
        for (ssize_t at = 0; at < n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buf + at);
            if (ev->len > 0 && kTemporary.match(QString::fromLocal8Bit(ev->name)).hasMatch())
                return true;
            at += ssize_t(sizeof(inotify_event) + ev->len);
        }
    }
    return false;
}

void drain(int inotifyFd)
{
    char buf[4096];
    while (::read(inotifyFd, buf, sizeof buf) > 0) {
    }
}

}   // namespace

class TestInterruptedSave : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(QFile::exists(kCli), qPrintable(kCli)); }
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }
    void killedWhileWriting();
};

void TestInterruptedSave::killedWhileWriting()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath("in") && QDir(dir.path()).mkpath("work"));
    const QString inA = dir.filePath("in/a.csv"), inB = dir.filePath("in/b.csv");
    QVERIFY(writeAll(inA, inputFile(100000.0f, 900000000.0f, 0.9f, "first input")));
    QVERIFY(writeAll(inB, inputFile(2000000.0f, 450000000.0f, 0.3f, "second input, a longer comment")));
    const QString work = dir.filePath("work");
    const QString out = dir.filePath("work/out.csv");

    // The complete outputs, from runs nobody interrupts; their length says how long a run takes.
    QElapsedTimer clock;
    QByteArray expected[2];
    qint64 runUs = 0;
    for (int k = 0; k < 2; ++k) {
        const QString whole = dir.filePath(k == 0 ? "in/a-out.csv" : "in/b-out.csv");
        clock.start();
        const pid_t pid = spawnConvert(k == 0 ? inA : inB, whole);
        QVERIFY(pid > 0);
        QCOMPARE(reap(pid), 0);
        runUs = std::max(runUs, clock.nsecsElapsed() / 1000);
        expected[k] = readAll(whole);
        QVERIFY(!expected[k].isEmpty());
    }
    QVERIFY(expected[0] != expected[1]);
    QVERIFY(QFile::copy(dir.filePath("in/a-out.csv"), out));
    int current = 0;   // which expected output the target holds

    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    QVERIFY(::inotify_add_watch(watch, QFile::encodeName(work).constData(), IN_CREATE) >= 0);

    std::mt19937 random(kSeed);
    int keptOld = 0, tookNew = 0, completed = 0, leftTemporaries = 0;
    for (int run = 0; run < kRuns; ++run) {
        const int next = 1 - current;   // so that old and new differ
        // even runs: any moment of the whole run; odd runs: 0 to 3 ms after the
        // temporary appeared, around the write, the sync and the rename
        const bool fromTemporary = run % 2 == 1;
        const long delayUs = fromTemporary ? std::uniform_int_distribution<long>(0, 3000)(random)
                                           : std::uniform_int_distribution<long>(0, runUs * 6 / 5)(random);
        drain(watch);
        const pid_t pid = spawnConvert(next == 0 ? inA : inB, out);
        QVERIFY(pid > 0);
        const QString what = QStringLiteral("run %1, killed %2 us after %3")
                                 .arg(run)
                                 .arg(delayUs)
                                 .arg(fromTemporary ? "the temporary appeared" : "the start");
        if (fromTemporary && !awaitTemporary(watch, 10000)) {
            ::kill(pid, SIGKILL);
            reap(pid);
            QFAIL(qPrintable(what + ": no temporary appeared"));
        }
        sleepMicroseconds(delayUs);
        ::kill(pid, SIGKILL);
        const int status = reap(pid);
        QVERIFY2(status == 0 || status == -SIGKILL, qPrintable(what + QStringLiteral(": exit %1").arg(status)));

        const QByteArray now = readAll(out);
        if (now == expected[next]) {
            ++tookNew;
            current = next;
        } else {
            QVERIFY2(now == expected[current],
                     qPrintable(what + ": the target is neither the old file nor the new one"));
            QVERIFY2(status != 0, qPrintable(what + ": finished, yet the old file is still there"));
            ++keptOld;
        }
        completed += status == 0;

        int temporaries = 0;
        for (const QString& name : QDir(work).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (name == "out.csv")
                continue;
            QVERIFY2(kTemporary.match(name).hasMatch(), qPrintable(what + ": stray file " + name));
            ++temporaries;
        }
        // only a killed run leaves its temporary behind
        if (status == 0)
            QVERIFY2(temporaries == leftTemporaries, qPrintable(what + ": a finished run left a temporary"));
        leftTemporaries = temporaries;
    }
    ::close(watch);

    // what the killed runs left: empty, cut short, or whole but never renamed
    int empty = 0, partial = 0, whole = 0;
    for (const QFileInfo& f : QDir(work).entryInfoList({"out.csv.*"}, QDir::Files | QDir::Hidden)) {
        const QByteArray bytes = readAll(f.filePath());
        empty += bytes.isEmpty();
        whole += bytes == expected[0] || bytes == expected[1];
        partial += !bytes.isEmpty() && bytes != expected[0] && bytes != expected[1];
    }
    qInfo(
        "%d runs (a whole run takes %lld us, seed %u): %d finished before the kill, target kept the old file %d "
        "times, took the new one %d times; %d temporaries of killed runs remain (%d empty, %d cut short, %d whole)",
        kRuns, runUs, kSeed, completed, keptOld, tookNew, leftTemporaries, empty, partial, whole);

    // the leftovers do not stand in the way of the next save
    const int next = 1 - current;
    const pid_t pid = spawnConvert(next == 0 ? inA : inB, out);
    QVERIFY(pid > 0);
    QCOMPARE(reap(pid), 0);
    QCOMPARE(readAll(out), expected[next]);
}

QTEST_GUILESS_MAIN(TestInterruptedSave)
#include "test_interruptedsave.moc"
