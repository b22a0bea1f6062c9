// Every band of the table against every firmware family's limits: swept, or
// refused with the limit it passes.
#include "analysis/bands.h"
#include "device/vnadevice.h"

#include <QtTest>

class TestBandLimits : public QObject {
    Q_OBJECT
private slots:
    void everyBandSweptOrRefused_data();
    void everyBandSweptOrRefused();
};

void TestBandLimits::everyBandSweptOrRefused_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("region");
    // Three rows per family, one for each region, built from Families() itself, so a family added
    // there is tested without a change here.
    for (int f = 0; f < int(Families().size()); ++f)
        for (int region = 1; region <= 3; ++region)
            QTest::addRow("%s, region %d", Families()[std::size_t(f)]->Name().c_str(), region) << f << region;
}

void TestBandLimits::everyBandSweptOrRefused()
{
    QFETCH(int, family);
    QFETCH(int, region);
    // A default firmware record makes Limits answer for the family alone, with nothing detected.
    const TSweepLimits limits = Families()[std::size_t(family)]->Limits(TFirmwareInfo());
    std::vector<TBand> bands = AmateurBands(region);
    bands.insert(bands.end(), IsmBands().begin(), IsmBands().end());
    int refused = 0;
    for (const TBand& b : bands) {
        const std::string problem = RangeProblem(b.startHz, b.stopHz, limits.maxPoints, limits);
        // A maxHz of 0 means no limit to pass, so nothing counts as beyond it. With a limit of 2
        // GHz, a band that stops at 2.5 GHz is beyond and must be refused with the matching
        // message; the other bands must give an empty one.
        const bool beyond = limits.maxHz != 0 && b.stopHz > limits.maxHz;
        if (!beyond) {
            QVERIFY2(problem.empty(), (b.name + ": " + problem).c_str());
            continue;
        }
        ++refused;
        QVERIFY2(problem.find("is above this analyser's highest frequency") != std::string::npos,
                 (b.name + ": " + problem).c_str());
    }
    // only ism2400 lies beyond any of them: NanoVNA-H's firmware stops at 2 GHz
    QCOMPARE(refused, limits.maxHz != 0 && limits.maxHz < 2500000000u ? 1 : 0);
}

QTEST_GUILESS_MAIN(TestBandLimits)
#include "test_bandlimits.moc"
