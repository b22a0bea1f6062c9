#pragma once
// The Touchstone reader's state, shared by its data half (touchstoneread.cpp)
// and its version 2 keywords (touchstonekeys.cpp). Not for other callers.
#include "data/touchstoneread.h"
#include "data/touchstonematrix.h"

#include <string>
#include <string_view>
#include <vector>

namespace touchstone {

enum class Format { RI, MA, DB };

// How a point's pairs of numbers map onto the matrix.
enum class Layout { ColumnsFirst, Full, Lower, Upper };

std::string Lowered(std::string_view text);
std::string Quoted(std::string_view text);
std::vector<std::string_view> Tokens(std::string_view line);

class Reader {
public:
    // ports: of the name (.sNp), 0 when the file must state them (.ts)
    Reader(TTouchstoneResult& result, const std::string& fileName, int ports, TPortPair pair);

    bool line(std::string_view text, int lineNumber);
    bool finish(int endLine);
    bool checkPair();

private:
    enum class Section { Header, Data, Noise, Information, Ended };

    bool fail(const std::string& what);
    bool optionLine(const std::vector<std::string_view>& words);
    bool noiseLine(const std::vector<std::string_view>& words);
    bool shortRow(size_t values);
    std::string pointWords() const;
    bool dataLine(const std::vector<std::string_view>& words);
    bool takePoint();
    bool sample(double x, double y, TComplexL& out) const;
    size_t pairIndex(int row, int column) const;   // 0-based ports
    size_t pairsPerPoint() const;

    // version 2
    bool keyword(std::string_view text);
    bool keywordValue(const std::string& key, const std::vector<std::string_view>& rest);
    bool count(const std::string& key, const std::vector<std::string_view>& rest, int least, int& out);
    bool references(const std::vector<std::string_view>& words);
    bool networkData();
    bool finishVersion2();

    TTouchstoneResult& m_r;
    const std::string& m_fileName;
    const int m_namePorts;
    int m_ports;
    TPortPair m_pair;
    size_t m_values = 0;   // numbers per point, frequency included; set when data starts
    int m_pow10 = 9;
    Format m_format = Format::MA;
    double m_optionOhms = 50.0;
    bool m_optionSeen = false;
    std::vector<double> m_ohms;   // per port, once data starts
    int m_line = 0;
    bool m_anyLine = false;
    int m_version = 1;
    Section m_section = Section::Data;
    Layout m_layout = Layout::ColumnsFirst;
    bool m_portsSeen = false;
    int m_portsLine = 0;
    bool m_orderSeen = false;
    bool m_formatSeen = false;
    int m_frequencies = 0;
    int m_frequenciesLine = 0;
    int m_noiseFrequencies = -1;
    int m_noiseRows = 0;
    bool m_referencesOpen = false;
    bool m_notRenormalised = false;   // HFSS's comment: the values are against its ports' impedances
    bool m_noise = false;
    bool m_reverse = false;
    std::vector<std::string_view> m_pending;   // the point being read, over one or more lines
    std::vector<double> m_pendingValues;       // the same, read
    double m_pendingHertz = 0.0;
    int m_pendingLine = 0;
    std::vector<double> m_hertz;
    TVNADataFld m_s11, m_s21;
};

}   // namespace touchstone
