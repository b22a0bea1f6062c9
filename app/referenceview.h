#pragma once
// The reference traces on the window: the view menu's entries, the small
// references window, and the extra curves handed to the panes and the chart
// (or, with a difference chosen, the sweep minus that reference in the panes).
#include <QDialog>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QComboBox;
class QFileDialog;
class QListWidget;
class QMenu;
class QPushButton;
class TfrmMain;
class TReferences;
class TSweepDocument;

// The references window: each reference with its name, ticked while shown;
// remove, and the one the panes subtract.
class TfrmReferences : public QDialog {
    Q_OBJECT
public:
    TfrmReferences(TReferences& refs, QWidget* parent);
    void Fill();

    QListWidget* lbReferences;
    QPushButton* btRemove;
    QComboBox* cbDifference;
    // Asked before a stored sweep's file is deleted with it; true goes on.
    std::function<bool(const QString& question)> Confirm;

private:
    void removeClick();

    TReferences& m_refs;
    bool m_filling = false;
};

class TReferenceView : public QObject {
    Q_OBJECT
public:
    // Follows every change of the document: a sweep, the display choices, the references.
    TReferenceView(TfrmMain& window, TSweepDocument& document);

    // "store as reference", "load reference…" and "references…".
    void Install(QMenu* viewMenu);
    // Hands the shown references to the panes and the chart; draws the
    // difference when one is chosen. With no reference nothing is drawn again.
    void Refresh();
    TfrmReferences* Window();

    void storeReferenceClick();
    void loadReferenceClick();

    QAction* storeReference = nullptr;
    QAction* loadReference = nullptr;
    QAction* references = nullptr;

    std::function<QString(QFileDialog* dialog)> ExecuteDialog;
    std::function<void(const QString& text)> ShowError;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TfrmMain& m_window;
    TSweepDocument& m_document;
    TReferences& m_refs;
    TfrmReferences* m_dialog = nullptr;
    QFileDialog* m_open = nullptr;
    QString m_last;
    bool m_differenceShown = false;
    bool m_waiting = true;   // a refresh found no panes or chart yet
};
