/*
 * Builds the bank window in its two forms, transfer and withdrawal, and gives the controller
 * access to its boxes and history grid. Enter leads from box to box and, from the amount, to the
 * controller's submit, which the button calls too. Boxes are reached by their BankBox value
 * through box, and the grid is filled cell by cell through setCell. The controller is told of the
 * window's end in two steps: closed when the dialog finishes, forget when the object is destroyed.
 */
#include "client/forms/frm_bank.h"

#include "client/forms/form_helpers.h"
#include "client/forms/record_grid.h"
#include "protocol/account_rules.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>

namespace mv::forms {

namespace {
// The widths add up to 315 pixels, from which the grid's width is worked out; the order is that of
// the columns 1 to 4 that setCell writes.
constexpr GridColumn kColumns[] = {
    {"b", "Tanggal", 70}, {"d", "Keterangan", 85}, {"c", "Username", 105}, {"e", "Jumlah", 55}};
} // namespace

frmBank::frmBank(bank::BankKind kind, bank::BankController& controller,
                 platform::KeyInjector& injector, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::CustomizeWindowHint),
      m_kind(kind), m_controller(controller) {
    const bool transfer = kind == bank::BankKind::Transfer;
    setObjectName(transfer ? QStringLiteral("frmBankTeman") : QStringLiteral("frmBank"));
    setWindowTitle(
        QString::fromLatin1(transfer ? bank::kTransferCaption : bank::kWithdrawalCaption));
    // The window deletes itself when closed, so a pointer to it must not be used after that; the
    // destructor reports this to the controller.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(uiFont(12));

    Frame1 = new QWidget(this);
    auto* form = new QGridLayout(Frame1);
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(5);
    int row = 0;
    auto add = [&](const char* label, QWidget* box) {
        auto* l = new QLabel(QString::fromLatin1(label), Frame1);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setBuddy(box); // a screen reader names the box by its label
        form->addWidget(l, row, 0);
        form->addWidget(box, row, 1);
        ++row;
    };
    // With ClickFocus the text can still be selected with the mouse, while Tab passes the box by.
    auto locked = [&](int limit) {
        auto* box = new QLineEdit(Frame1);
        box->setReadOnly(true);
        box->setMaxLength(limit);
        box->setFocusPolicy(Qt::ClickFocus);
        QPalette p = box->palette();
        p.setColor(QPalette::Base, QColor(236, 233, 216));
        box->setPalette(p);
        return box;
    };
    auto typed = [&](const account::BoxRule& rule, int limit) {
        auto* box = new GuardedLineEdit(rule, injector, Frame1);
        box->setTypedLimit(limit);
        return box;
    };

    txtSaldo = locked(transfer ? 15 : 12);
    txtAccount = locked(transfer ? 20 : 12);
    txtPassword = typed(account::boxes::BankPassword, protocol::kPasswordMost);
    maskPassword(txtPassword);
    txtNilai = typed(account::boxes::BankAmount, protocol::kAmountDigitsMost);
    if (transfer) {
        // Only the transfer form gets these two boxes, so code shared by both forms must allow for
        // their absence.
        txtHP = typed(account::boxes::BankPhone, 15);
        txtNick = typed(account::boxes::BankReceiver, 20);
        add("Saldo terakhir :", txtSaldo);
        add("Nickname pengirim :", txtAccount);
        add("Password pengirim :", txtPassword);
        add("No HP pengirim :", txtHP);
        add("Nickname penerima :", txtNick);
        add("Jumlah transfer :", txtNilai);
    } else {
        add("Saldo Terakhir :", txtSaldo);
        add("Nomor Rekening :", txtAccount);
        add("Password :", txtPassword);
        add("Jumlah Transfer :", txtNilai);
    }

    auto* historyLabel = new QLabel(QStringLiteral("Histori :"), Frame1);
    form->addWidget(historyLabel, row++, 0, 1, 2);

    gridBank = recordGrid(kColumns, Frame1, false);
    gridBank->setAccessibleName(QStringLiteral("Histori"));
    gridBank->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    gridBank->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both borders, the scroll bar and the columns. The bar is shown at all times, so the width
    // stays right however many rows come, and no sideways scrolling is needed.
    int gridWidth = 2 * gridBank->frameWidth() + gridBank->verticalScrollBar()->sizeHint().width();
    for (const GridColumn& c : kColumns)
        gridWidth += c.width;
    gridBank->setFixedSize(gridWidth, 160);
    form->addWidget(gridBank, row++, 0, 1, 2);

    // The button lives in the frame, so a pending request disables it with the boxes.
    cmdOK = new QPushButton(QStringLiteral("Transfer"), Frame1);
    // In a QDialog a push button is auto-default, and Enter in a box would press it; here Enter
    // has to walk the boxes first.
    cmdOK->setAutoDefault(false);
    lblWait = new QLabel(QStringLiteral("Sedang proses"), Frame1);
    lblWait->setAlignment(Qt::AlignCenter);
    lblWait->setFont(uiFont(12, true));
    lblWait->setStyleSheet(QStringLiteral("color: white; background: red; padding: 2px 6px;"));
    lblWait->hide();

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 3, 0, 0);
    bottom->addWidget(lblWait);
    bottom->addStretch(1);
    bottom->addWidget(cmdOK);
    form->addLayout(bottom, row++, 0, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(Frame1);
    // The size is taken from the finished layout, so a widget added after this line would not be
    // counted in it.
    setFixedSize(sizeHint());

    if (transfer) {
        // Boxes were made in a different order than they stand and Enter walks them.
        setTabOrder(txtPassword, txtHP);
        // Each call puts the second widget straight after the first, so the chain is built from
        // front to back.
        setTabOrder(txtHP, txtNick);
        setTabOrder(txtNick, txtNilai);
        setTabOrder(txtNilai, cmdOK);
        connect(txtPassword, &GuardedLineEdit::enterPressed, this, [this] { txtHP->setFocus(); });
        connect(txtHP, &GuardedLineEdit::enterPressed, this, [this] { txtNick->setFocus(); });
        connect(txtNick, &GuardedLineEdit::enterPressed, this, [this] { txtNilai->setFocus(); });
    } else {
        connect(txtPassword, &GuardedLineEdit::enterPressed, this,
                [this] { txtNilai->setFocus(); });
    }
    connect(txtNilai, &GuardedLineEdit::enterPressed, this, [this] { m_controller.submit(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { m_controller.submit(); });
    connect(this, &QDialog::finished, this, [this] { m_controller.closed(this); });
}

frmBank::~frmBank() {
    // Also reached when the owner deletes the window without finished being emitted, so the
    // controller hears of that case too.
    m_controller.forget(this);
}

void frmBank::showOverTable() {
    showOverOwner(this);
}

// The withdrawal form has no box for Phone and Receiver, so callers test the result for null
// before they use it.
GuardedLineEdit* frmBank::box(bank::BankBox which) const {
    switch (which) {
    case bank::BankBox::Password: return txtPassword;
    case bank::BankBox::Amount: return txtNilai;
    case bank::BankBox::Phone: return txtHP;
    case bank::BankBox::Receiver: return txtNick;
    }
    return nullptr;
}

QString frmBank::text(bank::BankBox which) const {
    const GuardedLineEdit* b = box(which);
    return b ? b->text() : QString();
}

void frmBank::setText(bank::BankBox which, const QString& text) {
    if (GuardedLineEdit* b = box(which))
        b->setText(text);
}

void frmBank::focusBox(bank::BankBox which) {
    // The window may not take the focus (hidden, or disabled); that is no failure.
    if (GuardedLineEdit* b = box(which); b && b->isEnabled() && b->isVisible())
        b->setFocus();
}

void frmBank::focusWindow() {
    activateWindow();
}

void frmBank::setCell(int row, int column, const QString& text, const QColor& colour) {
    if (row < 1 || column < 1 || column > 4)
        return;
    // Rows and columns count from 1 here and from 0 in the table: row 3, column 4 grows the table
    // to three rows and becomes item (2, 3). Rows are added but not removed.
    if (gridBank->rowCount() < row)
        gridBank->setRowCount(row);
    auto* item = new QTableWidgetItem(text);
    if (colour.isValid())
        item->setForeground(colour);
    if (column == 4)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The table takes ownership of the item and deletes the one it replaces, so a later write to
    // the same cell wins.
    gridBank->setItem(row - 1, column - 1, item);
}

} // namespace mv::forms
