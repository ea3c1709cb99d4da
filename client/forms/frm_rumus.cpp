#include "client/forms/frm_rumus.h"

#include "client/forms/help_window.h"
#include "client/render/geometry.h"

#include <QRadioButton>
#include <algorithm>
#include <utility>

namespace mv::forms {

namespace {
constexpr int kMargin = 12;
constexpr int kChartTop = 42; // below the two choices
// The window's inner height for each chart; the charts are drawn to fit it.
const int kHeightSatuStep = render::twips(9390);
const int kHeightDuaStep = render::twips(6210);
} // namespace

frmRumus::frmRumus(QWidget* owner) : QDialog(owner, kHelpWindowFlags) {
    setObjectName(QStringLiteral("frmRumus"));
    setWindowTitle(QStringLiteral("Rumus Baca Kartu"));
    Option1 = new QButtonGroup(this);
    int left = kMargin;
    for (const char* text : {"Satu Step", "Dua Step"}) {
        auto* b = new QRadioButton(QString::fromLatin1(text), this);
        b->adjustSize();
        b->move(left, 10);
        left += b->width() + 24;
        Option1->addButton(b, Option1->buttons().size());
    }
    const qreal dpr = devicePixelRatioF();
    int width = 0;
    for (auto [label, name] : {std::pair{&Image1, "rumus_satu"}, std::pair{&Image2, "rumus_dua"}}) {
        *label = new QLabel(this);
        (*label)->setPixmap(helpPicture(QString::fromLatin1(name), dpr));
        (*label)->move(kMargin, kChartTop);
        (*label)->adjustSize();
        width = std::max(width, (*label)->width());
    }
    setFixedWidth(width + 2 * kMargin);
    connect(Option1, &QButtonGroup::idClicked, this, &frmRumus::Option1_Click);
}

void frmRumus::load() {
    // The focus goes with the choice, so the arrow keys step from "Satu Step" on every opening.
    Option1->button(0)->setChecked(true);
    Option1->button(0)->setFocus();
    Option1_Click(0);
}

void frmRumus::Option1_Click(int index) {
    const bool one = index == 0;
    Image1->setVisible(one);
    Image2->setVisible(!one);
    setFixedHeight(one ? kHeightSatuStep : kHeightDuaStep);
}

} // namespace mv::forms
