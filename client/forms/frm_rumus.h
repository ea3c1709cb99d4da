#pragma once

#include <QButtonGroup>
#include <QDialog>
#include <QLabel>

namespace mv::forms {

// "Rumus Baca Kartu": the card-reading charts, one step or two, one at a time.
class frmRumus final : public QDialog {
    Q_OBJECT
public:
    explicit frmRumus(QWidget* owner = nullptr);

    // The load: "Satu Step" chosen.
    void load();
    // The choice of chart: 0 "Satu Step", 1 "Dua Step"; the window takes the chart's height.
    void Option1_Click(int index);

    QButtonGroup* Option1 = nullptr;
    QLabel* Image1 = nullptr; // the one-step chart
    QLabel* Image2 = nullptr; // the two-step chart
};

} // namespace mv::forms
