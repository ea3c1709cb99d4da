/*
 * Lists special results on the left and shows the chosen one as seven cards and six labels. A line
 * chosen by the user goes to the SpecialsController, while the SpecialsView methods fill the list,
 * the labels and the cards. Changes made through clearList() and selectLine() are kept from
 * echoing back to the controller by m_selecting.
 */
#include "client/forms/frm_special.h"

#include "client/forms/form_helpers.h"
#include "client/render/geometry.h"

namespace mv::forms {

using render::twips;

namespace {
QFont mono(int px) {
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPixelSize(px);
    return f;
}
} // namespace

// The card sheet is picked for the lobby's pixel ratio, or 1.0 when there is no lobby.
frmSpecial::frmSpecial(history::SpecialsController& controller, QWidget* lobby)
    : QDialog(lobby,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_controller(controller), m_cards(smallCardSheet(lobby ? lobby->devicePixelRatioF() : 1.0)) {
    setObjectName(QStringLiteral("frmSpecial"));
    setWindowTitle(QStringLiteral("History"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(twips(4350), twips(4530));

    frame2 = new QWidget(this);
    frame2->setGeometry(rect().adjusted(4, 4, -4, -4));
    Frame1 = cardFrame(frame2, QRect(0, 0, frame2->width(), 135));
    // Each card overlaps the one before it, the later on top.
    Image1 = cardZigZag(Frame1, m_cards, 480);

    // The list and the labels share this top edge: 135 for the card frame plus 6 gives 141.
    const int top = Frame1->height() + 6;
    List1 = new QListWidget(frame2);
    List1->setAccessibleName(QStringLiteral("Daftar hasil istimewa"));
    List1->setGeometry(0, top, 96, frame2->height() - top);
    List1->setFont(mono(11));
    QPalette white = List1->palette();
    white.setColor(QPalette::Base, Qt::white);
    List1->setPalette(white);

    QLabel** labels[] = {&lblTable, &lblPlayer, &lblTime, &lblType, &lblBet, &lblScore};
    int y = top;
    for (QLabel** l : labels) {
        *l = new QLabel(frame2);
        (*l)->setFont(mono(12));
        (*l)->setTextFormat(Qt::PlainText); // names and times come from the server
        (*l)->setGeometry(102, y, frame2->width() - 102, 20);
        // Labels are 20 high with a gap of 2, so the six start at 141, 163 and so on to 251.
        y += 22;
    }

    connect(List1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_selecting)
            m_controller.lineSelected(row);
    });
    // A click on the line that is already current changes no row and emits no currentRowChanged,
    // so clicks are reported separately.
    connect(List1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { m_controller.lineSelected(List1->row(item)); });
    connect(this, &QDialog::finished, this, [this] { m_controller.closed(this); });
}

frmSpecial::~frmSpecial() {
    m_controller.forget(this);
}

void frmSpecial::showOverLobby() {
    showOverOwner(this);
    List1->setFocus(); // the arrow keys go through the lines
}

// Clearing a list with a current line emits currentRowChanged with -1; the flag keeps that from
// reaching lineSelected().
void frmSpecial::clearList() {
    m_selecting = true;
    List1->clear();
    m_selecting = false;
}

// Moves the highlight only. The labels and cards stay as they are until setLabels() and setCards()
// are called.
void frmSpecial::selectLine(int index) {
    m_selecting = true;
    List1->setCurrentRow(index);
    m_selecting = false;
}

void frmSpecial::setLabels(const history::SpecialLabels& l) {
    lblTable->setText(l.table);
    lblPlayer->setText(l.player);
    lblTime->setText(l.time);
    lblType->setText(l.type);
    lblBet->setText(l.bet);
    lblScore->setText(l.score);
}

// Codes go to the cards in the order cardZigZag() returned them, so the last code lands on the
// topmost card.
void frmSpecial::setCards(const std::array<int, 7>& codes) {
    for (size_t i = 0; i < 7; ++i)
        Image1[i]->setCard(codes[i]);
}

} // namespace mv::forms
