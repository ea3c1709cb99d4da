/*
 * Declares the registration dialog, which is both a Qt window and the view that the registration
 * logic drives; RegisterBox values name the boxes between the two.
 */
#pragma once

#include "client/account/registration.h"
#include "client/forms/form_helpers.h"
#include "client/forms/guarded_line_edit.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace mv::forms {

// "Register": a new player's data. Each opening makes a new window, deleted when it closes.
class frmDaftar final : public QDialog, public account::RegistrationView {
    Q_OBJECT
public:
    // The logic is held by reference and called from the destructor, so it must outlive the
    // window.
    frmDaftar(account::Registration& logic, platform::KeyInjector& injector,
              QWidget* owner = nullptr);
    ~frmDaftar() override;

    QGroupBox* Frame1 = nullptr;
    QComboBox* cbBank = nullptr;
    GuardedLineEdit* txtSponsor = nullptr;
    GuardedLineEdit* txtNamaRek = nullptr;
    GuardedLineEdit* txtNoRek = nullptr;
    GuardedLineEdit* txtNick = nullptr;
    GuardedLineEdit* txtHP = nullptr;
    GuardedLineEdit* txtEmail = nullptr;
    GuardedLineEdit* txtPass1 = nullptr;
    GuardedLineEdit* txtPass2 = nullptr;
    // These four point to the widgets held in m_foot, not to separate ones.
    QPushButton* cmdOk = nullptr;
    QPushButton* Command1 = nullptr;
    QLabel* lblWait = nullptr;
    QLabel* statusbar = nullptr;

    // account::RegistrationView
    void setCaption(const QString& caption) override { setWindowTitle(caption); }
    void fixSponsor(const QString& code) override;
    bool sponsorCanFocus() const override;
    QString text(account::RegisterBox box) const override;
    void setText(account::RegisterBox box, const QString& text) override;
    // Gives the text of the chosen entry, not its index, so rewording an entry changes what the
    // logic receives.
    QString bank() const override { return cbBank->currentText(); }
    void focusBox(account::RegisterBox box) override;
    void setBusy(bool busy) override;
    void setStatus(const QString& text) override { statusbar->setText(text); }
    void showWindow() override;
    // Deletion on close is deferred to the event loop, so the object still exists when this
    // returns; for a visible window the logic's closed() has already run by then.
    void closeWindow() override { close(); }

private:
    GuardedLineEdit* edit(account::RegisterBox box) const;

    account::Registration& m_logic;
    RequestFoot m_foot;
};

} // namespace mv::forms
