#pragma once

#include <QDialog>
#include <QLabel>

namespace mv::forms {

// "Keterangan Keyboard": the table's commands beside their keys.
class frmKeyBoard final : public QDialog {
    Q_OBJECT
public:
    explicit frmKeyBoard(QWidget* owner = nullptr);

    QLabel* Label1 = nullptr; // the actions
    QLabel* Label2 = nullptr; // their keys
};

} // namespace mv::forms
