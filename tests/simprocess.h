#pragma once
// velquor-sim serving one pseudo-terminal for a test; stopped (or found dead)
// when the test ends.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

inline const QString kSimProgram = QStringLiteral(VELQUOR_BIN_DIR "/tools/velquor-sim");

class SimServer {
public:
    // The pseudo-terminal's path lands in `path`; false when the simulator did not start.
    bool start(const QStringList& args = {})
    {
        m_proc.start(kSimProgram, args);
        if (!m_proc.waitForStarted(5000))
            return false;
        QByteArray line;
        while (!line.contains('\n') && m_proc.waitForReadyRead(5000))
            line += m_proc.readAllStandardOutput();
        path = QString::fromUtf8(line).trimmed();
        return path.startsWith("/dev/");
    }
    ~SimServer() { stop(); }
    void stop()
    {
        if (m_proc.state() == QProcess::NotRunning)
            return;
        m_proc.terminate();
        if (!m_proc.waitForFinished(5000)) {
            m_proc.kill();
            m_proc.waitForFinished(5000);
        }
    }
    // Gone without a word, as an unplugged analyser: SIGKILL, not waited for.
    void vanish() { m_proc.kill(); }
    bool running() const { return m_proc.state() != QProcess::NotRunning; }
    QProcess& process() { return m_proc; }

    QString path;

private:
    QProcess m_proc;
};
