// A 10,001-point sweep through the fastest path the firmware offers (scan_bin,
// 25 blocks of 401 points) over a velquor-sim pseudo-terminal with no measuring
// time, against the bytes' own transfer: the same commands sent by a bare
// QSerialPort that only counts the bytes coming back.
#include <benchmark/benchmark.h>

#include "bench/bench_app.h"

#include "protocol/firmware.h"
#include "device/serialportlink.h"
#include "device/vnadevice.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSerialPort>

namespace {

class QuietUi : public IVNAUserInterface {
public:
    int MessageDlg(const std::string&, DlgKind, std::uint32_t) override { return DlgResult::OK; }
    void Log(const std::string&) override {}
};

constexpr int kPoints = 10001;

struct H4Sim {
    H4Sim()
    {
        proc.start(QStringLiteral(VELQUOR_SIM_PATH), {"--model", "h4"});
        QByteArray line;
        while (proc.waitForStarted(5000) && !line.contains('\n') && proc.waitForReadyRead(5000))
            line += proc.readAllStandardOutput();
        path = QString::fromUtf8(line).trimmed();
    }
    ~H4Sim()
    {
        proc.terminate();
        proc.waitForFinished(5000);
    }
    QProcess proc;
    QString path;
};

void BM_LongSweepScanBin(benchmark::State& state)
{
    EnsureBenchApplication();
    H4Sim sim;
    TSweepRecord sweep;
    QuietUi ui;
    TVNADevice device(sweep, ui, '.');
    if (sim.path.isEmpty() || !device.ConnectLink(std::make_unique<SerialPortLink>(sim.path), sim.path)
        || !device.DetectFirmware()) {
        state.SkipWithError("velquor-sim did not start");
        return;
    }
    device.SetPoints(kPoints);
    for (auto _ : state) {
        if (!device.FetchSweep()) {
            state.SkipWithError("sweep failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_LongSweepScanBin)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same 25 scan_bin commands and their bytes, read by length with nothing parsed.
void BM_LongSweepBytesOnly(benchmark::State& state)
{
    EnsureBenchApplication();
    H4Sim sim;
    QSerialPort port(sim.path);
    if (sim.path.isEmpty() || !port.open(QIODevice::ReadWrite)) {
        state.SkipWithError("velquor-sim did not start");
        return;
    }
    const std::vector<TSegment> plan = PlanSegments(100000, 900000000, kPoints, 401, false);
    for (auto _ : state) {
        for (const TSegment& s : plan) {
            const QByteArray cmd = QByteArray("scan_bin ") + QByteArray::number(qulonglong(s.startHz)) + ' '
                                   + QByteArray::number(qulonglong(s.stopHz)) + ' ' + QByteArray::number(s.points)
                                   + " 135\r";
            port.write(cmd);
            // echo line, block, prompt
            const qint64 want = cmd.size() + 1 + qint64(ScanBinBytes(s.points)) + 4;
            qint64 got = 0;
            while (got < want && port.waitForReadyRead(2000))
                got += port.readAll().size();
            if (got < want) {
                state.SkipWithError("short reply");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_LongSweepBytesOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}   // namespace
