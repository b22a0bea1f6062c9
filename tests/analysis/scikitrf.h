#pragma once
// One of our scikit-rf scripts (tests/analysis/skrf_*.py) run by Debian's
// python3 with python3-scikit-rf 0.15: the "RE IM" lines it prints after its
// "scikit-rf 0.15…" line.
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <complex>
#include <vector>

struct ScikitRfRun {
    QString skip;    // why it could not run here: python3 or scikit-rf not installed
    QString error;   // it ran and failed, or gave no answer
    std::vector<std::complex<double>> values;
};

inline ScikitRfRun runScikitRf(const QString& script, const QStringList& args)
{
    ScikitRfRun run;
    if (!QFile::exists(QStringLiteral("/usr/bin/python3"))) {
        run.skip = QStringLiteral("python3 is not installed (scripts/deps test installs it with python3-scikit-rf)");
        return run;
    }
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral(VELQUOR_SOURCE_DIR "/tests/analysis/") + script} + args);
    if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit) {
        run.error = QStringLiteral("python3 did not finish");
        return run;
    }
    const QByteArray errors = python.readAllStandardError();
    if (python.exitCode() != 0) {
        if (errors.contains("No module named 'skrf'"))
            run.skip = QStringLiteral("scikit-rf is not installed (scripts/deps test installs python3-scikit-rf)");
        else
            run.error = QStringLiteral("scikit-rf failed: ") + QString::fromUtf8(errors);
        return run;
    }
    bool data = false;
    for (const QByteArray& line : python.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (data && parts.size() == 2)
            run.values.emplace_back(parts[0].toDouble(), parts[1].toDouble());
        data = data || line.startsWith("scikit-rf 0.15");
    }
    if (!data)
        run.error = QStringLiteral("no scikit-rf 0.15 answer");
    return run;
}
