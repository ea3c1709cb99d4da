/*
 * Shows the player's options as four groups of radio buttons and a check box, and puts the choices
 * into effect on OK. load() belongs before each showing, since it derives the checked buttons from
 * the current state. cmdOk_Click() takes the opposite way: button ids go into the shared options,
 * are applied through the effects and are then saved. The cancel button only closes the window.
 */
#include "client/forms/frm_options.h"

#include "client/settings/reconnect_setting.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace mv::forms {

namespace {
// Ids count from 0 in the order of the texts, so "Lambat", "Sedang", "Cepat" become 0, 1, 2.
// load() and cmdOk_Click() exchange these ids with the options, so reordering the texts changes
// what a stored number means.
QButtonGroup* group(QWidget* parent, QVBoxLayout* layout, const char* caption,
                    std::initializer_list<const char*> buttons) {
    auto* box = new QGroupBox(QString::fromLatin1(caption), parent);
    auto* inner = new QHBoxLayout(box);
    auto* g = new QButtonGroup(box);
    int id = 0;
    for (const char* text : buttons) {
        auto* b = new QRadioButton(QString::fromLatin1(text), box);
        g->addButton(b, id++);
        inner->addWidget(b);
    }
    inner->addStretch(1);
    layout->addWidget(box);
    return g;
}
} // namespace

frmOptions::frmOptions(settings::PlayerOptions& options, settings::SettingsEffects effects,
                       std::function<int()> dealInterval, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::CustomizeWindowHint),
      m_options(options), m_effects(std::move(effects)), m_dealInterval(std::move(dealInterval)) {
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral(" Pilihan"));
    auto* layout = new QVBoxLayout(this);
    Option2 = group(this, layout, "Tampilan chatting saat terima pesan", {"Otomatis ", "Manual "});
    Option3 = group(this, layout, "Tampilan gambar", {"Standar", "Sport (Botak)"});
    OptFast = group(this, layout, "Kecepatan buka kartu", {"Lambat", "Sedang", "Cepat"});
    Option5 = group(this, layout, "Saat kena barang", {"Mainkan musik", "Tutup Musik"});
    chkReconnect = new QCheckBox(QStringLiteral("Sambung ulang otomatis"), this);
    chkReconnect->setAccessibleDescription(
        QStringLiteral("Saat koneksi terputus di meja, program menyambung ulang sendiri"));
    layout->addWidget(chkReconnect);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Batal"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &frmOptions::cmdOk_Click);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setFixedSize(sizeHint());
}

void frmOptions::load() {
    // The interval is asked for at each load, so the speed button follows the animator's present
    // pace.
    const settings::OptionButtons b = settings::buttonsForState(m_options, m_dealInterval());
    m_options.buttons = b;
    // button() returns null for an unknown id, so the ids must stay within their groups: 0 to 2
    // for the speed, 0 or 1 for the others.
    Option2->button(b.chat)->setChecked(true);
    Option3->button(b.picture)->setChecked(true);
    OptFast->button(b.speed)->setChecked(true);
    Option5->button(b.music)->setChecked(true);
    chkReconnect->setChecked(m_options.Reconnect);
}

void frmOptions::cmdOk_Click() {
    // Stored before applyOptionButtons() runs, which gets the choices through m_options.
    // checkedId() would be -1 in a group with nothing checked; load() checks one button in each.
    m_options.buttons = {Option2->checkedId(), Option3->checkedId(), OptFast->checkedId(),
                         Option5->checkedId()};
    const QByteArray digits = settings::applyOptionButtons(m_options, m_effects);
    bool saved = settings::saveSettingsFile(settingsPath, digits);
    if (chkReconnect->isChecked() != m_options.Reconnect) {
        m_options.Reconnect = chkReconnect->isChecked();
        // The call stands left of && so that this file is written even when the first save failed.
        saved = settings::saveReconnect(reconnectPath, m_options.Reconnect) && saved;
    }
    // A failed save is only reported: the choices are already in effect, and the window still
    // closes as accepted.
    if (!saved)
        saveFailed();
    accept();
}

} // namespace mv::forms
