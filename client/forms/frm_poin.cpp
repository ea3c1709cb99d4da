/*
 * Shows the bonus balance and passes the two buttons' clicks to the BonusController. The window
 * decides nothing itself: the BonusView methods set the balance text, the wait label and the
 * buttons from outside. Closing reports closed() and destruction reports forget(), so the
 * controller must outlive the window.
 */
#include "client/forms/frm_poin.h"
#include "assets/built_in_picture.h"

#include "client/forms/form_helpers.h"

#include <QPainter>

namespace mv::forms {

frmPoin::frmPoin(bank::BonusController& controller, QWidget* owner)
    : QDialog(owner,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_controller(controller),
      m_background(assets::builtInPicture(QStringLiteral(":/bonus/background.png"))) {
    setObjectName(QStringLiteral("frmPoin"));
    setWindowTitle(QString::fromLatin1(bank::kBonusCaption));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(330, 170);

    lblBonusCredit = new QLabel(QStringLiteral("0"), this);
    lblBonusCredit->setTextFormat(Qt::PlainText); // the server's figure, never markup
    lblBonusCredit->setGeometry(112, 56, 192, 40);
    lblBonusCredit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblBonusCredit->setFont(uiFont(24, true));
    lblBonusCredit->setStyleSheet(
        QStringLiteral("color: rgb(255,255,0); background: transparent;"));

    lblWait = new QLabel(QStringLiteral("Sedang proses"), this);
    lblWait->setGeometry(112, 104, 120, 20);
    lblWait->setAlignment(Qt::AlignCenter);
    lblWait->setFont(uiFont(12, true));
    lblWait->setStyleSheet(QStringLiteral("color: white; background: red;"));

    cmdTransfer = new QPushButton(QStringLiteral("&Transfer"), this);
    cmdTransfer->setGeometry(112, 130, 96, 28);
    cmdTransfer->setDefault(true);
    cmdPetunjuk = new QPushButton(QStringLiteral("&Petunjuk"), this);
    cmdPetunjuk->setGeometry(216, 130, 96, 28);
    // With auto-default off, this button does not become the default when it takes the focus, so
    // Enter still presses Transfer.
    cmdPetunjuk->setAutoDefault(false);

    connect(cmdTransfer, &QPushButton::clicked, this, [this] { m_controller.transfer(); });
    connect(cmdPetunjuk, &QPushButton::clicked, this, [this] { m_controller.petunjuk(); });
    // Escape, the close button and closeWindow() all end in finished while the window is shown, so
    // one connection covers them.
    connect(this, &QDialog::finished, this, [this] { m_controller.closed(this); });
}

// Reached also when the owner is destroyed and takes the window with it; finished is not emitted
// then, and forget() is the only notice.
frmPoin::~frmPoin() {
    m_controller.forget(this);
}

void frmPoin::setButtonsEnabled(bool enabled) {
    cmdTransfer->setEnabled(enabled);
    cmdPetunjuk->setEnabled(enabled);
    if (enabled)
        cmdTransfer->setFocus(); // Enter presses it
}

void frmPoin::showOverTable() {
    showOverOwner(this);
}

// The picture is stretched to the whole client area, and the labels, being transparent or filled,
// are painted over it as children.
void frmPoin::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(rect(), m_background);
}

} // namespace mv::forms
