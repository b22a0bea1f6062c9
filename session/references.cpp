/*
 * Keeps a short list of reference sweeps and mirrors it in one section of the settings file. A
 * reference comes in through Load, which reads a file, or through Store, which first writes the
 * sweep to a new one; both end in add, which enforces the limit. An edit that changes something is
 * saved first and then announced by changed(), so a listener finds list and settings in step while
 * the list is remembered. Restore rebuilds the list from the same keys, and Difference subtracts
 * one entry from a sweep without touching the list.
 */
#include "session/references.h"

#include "analysis/display.h"
#include "data/datafile.h"
#include "data/numfmt.h"
#include "data/settings.h"
#include "data/touchstoneread.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const char* const kSection = "references";

// The readers and the writer get std::string paths in the platform's file name encoding; the
// settings keep the names through toStdString instead, which is UTF-8.
std::string onDisk(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}
// Keys count from 1 while the list counts from 0: key("file", 0) is "file1".
std::string key(const char* what, int i)
{
    return what + IntText(i + 1);
}

// A reference's sweep from its file, or the reader's reason.
bool readSweep(const QString& file, TSweepRecord& out, QString& error)
{
    // out is written only after the chosen reader reports success, so a failed read leaves it as
    // it was.
    if (IsTouchstoneName(onDisk(file))) {
        TTouchstoneResult t = LoadTouchstone(onDisk(file));
        if (!t.ok) {
            error = QString::fromLocal8Bit(t.errorText);
            return false;
        }
        out = std::move(t.sweep);
        return true;
    }
    const TDataFileResult r = LoadDataFile(onDisk(file), '.');
    if (!r.ok) {
        error = QString::fromLocal8Bit(r.errorText);
        return false;
    }
    CommitDataFile(r, out);
    return true;
}

}   // namespace

TReferences::TReferences(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("references"));
}

std::uint32_t TReferences::Color(int i)
{
    static const std::uint32_t kColors[kMax] = {0x969696, 0xcd9646, 0x78aa78, 0xaa82be};
    // An index outside the array takes the nearest end instead of reading past it: -1 gives the
    // first colour, 7 the last.
    return kColors[size_t(std::clamp(i, 0, kMax - 1))];
}

bool TReferences::add(TReference r, QString* error)
{
    if (Count() >= kMax) {
        if (error)
            *error = QStringLiteral("There are already %1 references: remove one first.").arg(kMax);
        return false;
    }
    m_list.push_back(std::move(r));
    save();
    emit changed();
    return true;
}

bool TReferences::Load(const QString& file, QString* error)
{
    TReference r;
    QString why;
    // A full list skips the reading and falls through to add, which refuses with its own message.
    if (Count() < kMax && !readSweep(file, r.sweep, why)) {
        if (error)
            *error = why;
        return false;
    }
    // Kept absolute, so that a later run started in another working directory still finds the
    // file.
    r.file = QFileInfo(file).absoluteFilePath();
    r.name = QFileInfo(file).fileName();
    return add(std::move(r), error);
}

bool TReferences::Store(const TSweepRecord& sweep, QString* error)
{
    // Tested before the file is written: a refusal by add after that would leave a file that
    // belongs to no reference. The empty reference only serves to get add's message.
    if (Count() >= kMax)
        return add(TReference{}, error);
    const QDateTime now = QDateTime::currentDateTime();
    const QDir folder = QFileInfo(QFile::decodeName(IniFileName().c_str())).absoluteDir();
    QString file;
    // Runs at least once, as file starts empty, and goes on while the name is taken: a second
    // store within the same second gets the suffix -1, a third -2.
    for (int n = 0; file.isEmpty() || QFileInfo::exists(file); ++n)
        file = folder.filePath(QStringLiteral("reference-%1%2.csv")
                                   .arg(now.toString(QStringLiteral("yyyyMMdd-HHmmss")))
                                   .arg(n ? QStringLiteral("-%1").arg(n) : QString()));
    TReference r;
    r.name = QStringLiteral("sweep of ") + now.toString(QStringLiteral("HH:mm:ss"));
    std::string why;
    if (!WriteDataFile(onDisk(file), sweep, r.name.toStdString(), &why)) {
        if (error)
            *error = QString::fromLocal8Bit(why);
        return false;
    }
    r.file = file;
    // Set only once the write has succeeded, because it entitles Remove to delete the file.
    r.stored = true;
    r.sweep = sweep;
    return add(std::move(r), error);
}

void TReferences::Remove(int i)
{
    if (i < 0 || i >= Count())
        return;
    // Has to come before the erase, after which i no longer means this entry. A file that was
    // merely loaded stays on disk.
    if (m_list[size_t(i)].stored)
        QFile::remove(m_list[size_t(i)].file);
    m_list.erase(m_list.begin() + i);
    // m_difference is an index and must follow its entry when the list closes up: with entry 0
    // removed, 2 becomes 1.
    if (m_difference == i)
        m_difference = -1;
    else if (m_difference > i)
        --m_difference;
    save();
    emit changed();
}

void TReferences::SetShown(int i, bool shown)
{
    if (i < 0 || i >= Count() || m_list[size_t(i)].shown == shown)
        return;
    m_list[size_t(i)].shown = shown;
    save();
    emit changed();
}

void TReferences::SetDifferenceFrom(int i)
{
    const int to = i >= 0 && i < Count() ? i : -1;
    if (to == m_difference)
        return;
    m_difference = to;
    save();
    emit changed();
}

void TReferences::save() const
{
    if (!m_remembered)
        return;
    // The count limits what Restore reads, so keys left behind by a longer list do no harm: after
    // going from three entries to two, "file3" is not looked at.
    WriteIniInt(kSection, "count", Count());
    for (int i = 0; i < Count(); ++i) {
        const TReference& r = At(i);
        WriteIniString(kSection, key("file", i), r.file.toStdString());
        WriteIniString(kSection, key("name", i), r.name.toStdString());
        WriteIniBool(kSection, key("stored", i), r.stored);
        WriteIniBool(kSection, key("shown", i), r.shown);
    }
    // Shifted by one so that 0, the value Restore assumes for a missing key, means no difference.
    WriteIniInt(kSection, "difference", m_difference + 1);
}

QStringList TReferences::Restore()
{
    QStringList problems;
    m_list.clear();
    const int count = std::clamp(ReadIniInt(kSection, "count", 0), 0, kMax);
    int difference = ReadIniInt(kSection, "difference", 0) - 1;
    for (int i = 0; i < count; ++i) {
        TReference r;
        r.file = QString::fromStdString(ReadIniString(kSection, key("file", i), ""));
        r.name = QString::fromStdString(ReadIniString(kSection, key("name", i), ""));
        r.stored = ReadIniBool(kSection, key("stored", i), false);
        r.shown = ReadIniBool(kSection, key("shown", i), true);
        QString why;
        if (r.file.isEmpty() || !readSweep(r.file, r.sweep, why)) {
            problems << (why.isEmpty() ? r.file : why);
            if (difference == i)
                difference = -1;
            else if (difference > i)
                --difference;
            continue;
        }
        if (r.name.isEmpty())
            r.name = QFileInfo(r.file).fileName();
        m_list.push_back(std::move(r));
    }
    m_difference = difference >= 0 && difference < Count() ? difference : -1;
    // Saving drops the unreadable entries from a remembered list, so each is reported once and not
    // again at the next start.
    if (!problems.isEmpty())
        save();
    emit changed();
    return problems;
}

std::vector<TraceDifference> TReferences::Difference(const TSweepRecord& sweep, int i, int trace,
                                                     double lineSeconds) const
{
    if (i < 0 || i >= Count())
        return {};
    // straight must live as long as ref, which may be bound to it. A delay of exactly 0.0 uses the
    // stored sweep itself.
    const TSweepRecord straight = lineSeconds != 0.0 ? withoutLineDelay(At(i).sweep, lineSeconds) : TSweepRecord();
    const TSweepRecord& ref = lineSeconds != 0.0 ? straight : At(i).sweep;
    const std::vector<double> hz = SweepFrequencies(sweep);
    const std::vector<double> refHz = SweepFrequencies(ref);
    const TVNADataFld& a = trace == 1 ? sweep.S11Data : sweep.S21Data;
    const TVNADataFld& b = trace == 1 ? ref.S11Data : ref.S21Data;
    return differenceFromReference(a, hz, b, refHz);
}
