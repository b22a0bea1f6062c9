#pragma once
// Running the built velquor-cli from a test, and reading what it wrote.
#include "data/datafile.h"
#include "data/stdtouchstone.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <string>

inline const QString kCli = QStringLiteral(VELQUOR_BIN_DIR "/tools/velquor-cli");
inline const QString kFixtures = QStringLiteral(VELQUOR_FIXTURES);

struct CliRun {
    int status = -1;
    QByteArray out, err;
};

// As a user would start it: without XDG_RUNTIME_DIR, as under sudo or cron.
inline CliRun cli(const QStringList& args, const QString& program = kCli)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    CliRun r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray bytes(const std::string& s)
{
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// The sweep the program would hold after opening the file.
inline TSweepRecord opened(const QString& path)
{
    const TDataFileResult r = LoadDataFile(path.toStdString(), '.');
    TSweepRecord rec;
    if (r.ok)
        CommitDataFile(r, rec);
    return rec;
}

// What standard Touchstone of this sweep holds. The header comments name the
// program and the moment, taken from the written file; the rest follows from the sweep.
inline QByteArray standardBytes(const QByteArray& written, const TSweepRecord& rec, int ports,
                                const std::string& comment)
{
    const QList<QByteArray> lines = written.split('\n');
    if (!lines.value(0).endsWith(", standard Touchstone\r") || lines.value(1).size() < 9)
        return QByteArray("(no standard Touchstone header)");
    TStandardTouchstone how;
    how.ports = ports;
    how.program = lines.value(0).mid(2).chopped(QByteArray(", standard Touchstone\r").size()).toStdString();
    how.date = lines.value(1).mid(8).chopped(1).toStdString();
    how.comment = comment;
    return bytes(StandardTouchstoneBytes(rec, how));
}
