#pragma once
// The filter-analysis window (view > filter analysis…): S21 of the shown sweep
// read as a filter, of the kind recognised or chosen: every figure with its
// value and unit ("outside" where the sweep does not reach), as velquor-cli's
// --filter gives them, read anew at each sweep. The kind chosen stays in the
// settings file's [filter analysis] section once it has been picked.
#include "analysis/filter.h"
#include "app/analysiswindow.h"

#include <optional>

class QComboBox;
class QLabel;

class TFilterWindow : public TAnalysisWindow {
    Q_OBJECT
public:
    explicit TFilterWindow(TSweepDocument& document, QWidget* parent = nullptr);

    // Appends "filter analysis…" to the view menu and opens the window where it was left open.
    void Install(QMenu* view1);
    // velquor-cli --filter's text of the figures shown; empty while none are.
    std::string Text() const override;

    // The kind chosen; none while it is recognised.
    std::optional<FilterKind> Kind() const { return m_kind; }
    const FilterAnalysis& Analysis() const { return m_analysis; }

    QComboBox* cbKind = nullptr;   // "auto", then the kinds
    QLabel* laKind = nullptr;      // the kind read, and whether it was recognised

protected:
    void BuildControls(QHBoxLayout* row) override;
    void Analyse(const TSweepRecord* shown) override;

private:
    void kindPicked(int index);

    std::optional<FilterKind> m_kind;
    FilterAnalysis m_analysis;
    QString m_unreadable;   // a stored kind that could not be read, said when the window first fills
};
