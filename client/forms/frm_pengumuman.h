#pragma once

#include <QDialog>
#include <QTextEdit>
#include <functional>

namespace mv::forms {

// "Pengumuman": the announcement of the last login.
class frmPengumuman final : public QDialog {
    Q_OBJECT
public:
    explicit frmPengumuman(QWidget* owner = nullptr);

    // The load: the table screen is redrawn, then the text is shown.
    void load(const QString& announcement);
    std::function<void()> redrawTable = [] {};

    QTextEdit* Text1 = nullptr;
};

} // namespace mv::forms
