#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace mv::forms {

// "Tentang Mirelvanta": the emblem and the client's version.
class frmAbout final : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* owner = nullptr);

    QLabel* lblVers = nullptr;
    QPushButton* cmdOk = nullptr;
};

} // namespace mv::forms
