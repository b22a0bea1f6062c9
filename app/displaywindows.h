#pragma once
// The display choices' small windows: the electrical delay, and each pane's
// vertical scale. Each fills its fields from the choices and takes them back
// only when every field is acceptable.
#include "plots/displaychoices.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The line's delay: picoseconds, or a cable's length and velocity factor.
class TfrmDelay : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDelay(QWidget* parent);
    void Fill(const TDisplaySettings& d);
    // The choices with the fields taken in; false, with the reason shown, when a field is not acceptable.
    bool Take(TDisplaySettings& d);

    QRadioButton* rbPs;
    QRadioButton* rbCable;
    QLineEdit* edPs;
    QLineEdit* edLength;
    QLineEdit* edVf;
    QLabel* laError;
    QPushButton* btOk;
};

// Each pane's vertical scale for what it shows now: fitted or fixed limits.
class TfrmScale : public QDialog {
    Q_OBJECT
public:
    explicit TfrmScale(QWidget* parent);
    void Fill(const TDisplaySettings& d);
    bool Take(TDisplaySettings& d);

    QLabel* laWhat[2];
    QCheckBox* cbAuto[2];
    QLineEdit* edMin[2];
    QLineEdit* edMax[2];
    QLabel* laError;
    QPushButton* btOk;

private:
    // what each pane shows as the window was filled: a fixed bottom (VSWR's 1) is not asked for
    PaneQuantity m_quantity[2] = {PaneQuantity::Db, PaneQuantity::Db};
    bool floorFixed(int i) const { return quantityRow(m_quantity[i]).floorFixed; }
};
