#pragma once
// Settings that could not be written are said, wherever in the window the
// write happened: each one in the log and the message panel, and the first of
// a run of failures in a message box once the event that caused it is handled,
// so that a click that writes several keys brings one box, not one per key.
#include <QObject>
#include <QString>

#include <string>

class TfrmMain;

class TSettingsWrites : public QObject {
    Q_OBJECT
public:
    // Watches every settings write from now until it is destroyed, which the
    // window does first thing in its destructor: its children write as they go.
    explicit TSettingsWrites(TfrmMain& window);
    ~TSettingsWrites() override;

    // A box still owed is shown now (the window is closing: no later turn comes).
    void ReportNow();
    // The panel's text for a write of section that failed with error.
    static QString PanelText(const std::string& section, const std::string& error);

private:
    void written(const std::string& section, bool ok);
    void showBox();

    TfrmMain& m_window;
    bool m_failing = false;   // the last write failed
    bool m_boxDue = false;
    QString m_boxText;
};
