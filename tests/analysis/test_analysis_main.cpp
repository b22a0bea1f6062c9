// One executable for the analysis area: readouts, search markers, limits and limit sets, traces, time domain, gating, bands,
// filters, resonances and matching networks.
#include <QCoreApplication>

int RunReadoutTests(int argc, char** argv);
int RunSearchTests(int argc, char** argv);
int RunLimitTests(int argc, char** argv);
int RunLimitSetTests(int argc, char** argv);
int RunTraceTests(int argc, char** argv);
int RunDisplayTests(int argc, char** argv);
int RunTimeDomainTests(int argc, char** argv);
int RunTimeGateTests(int argc, char** argv);
int RunBandTests(int argc, char** argv);
int RunFilterTests(int argc, char** argv);
int RunMatchingTests(int argc, char** argv);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int failed = 0;
    for (auto run : {RunReadoutTests, RunSearchTests, RunLimitTests, RunLimitSetTests, RunTraceTests, RunDisplayTests,
                     RunTimeDomainTests, RunTimeGateTests, RunBandTests, RunFilterTests, RunMatchingTests})
        failed += run(argc, argv) != 0 ? 1 : 0;
    return failed != 0 ? 1 : 0;
}
