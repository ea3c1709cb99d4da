#include "client/app/connection_boxes.h"

#include "client/account/login.h"
#include "client/text/ansi.h"

namespace mv::app {

namespace {
const char* const kDisconnected = "Koneksi terputus";
const char* const kGantungText = "Gantung coin lewat batas waktu yang ditentukan";
const char* const kGantungTitle = "Gantung Coin";
const char* const kError = "Error";
const char* const kInformasi = "Informasi";

// The server's text with its first letter in capitals.
QString upperFirst(std::string_view text) {
    QString s = text::fromAnsi(text);
    if (!s.isEmpty())
        s[0] = s[0].toUpper();
    return s;
}
} // namespace

void ConnectionBoxes::connectionLost() {
    m_dialogs.MsgBoxKu(QString::fromLatin1(kDisconnected), shell::box::Critical,
                       QString::fromLatin1(kError));
}

void ConnectionBoxes::cannotConnect() {
    m_dialogs.MsgBoxKu(QString::fromLatin1(account::kCannotConnectText), shell::box::Critical,
                       QString::fromLatin1(kError));
}

void ConnectionBoxes::idleTimeout() {
    m_dialogs.MsgBoxKu(QString::fromLatin1(kGantungText), shell::box::Information,
                       QString::fromLatin1(kGantungTitle));
}

void ConnectionBoxes::serverNotice(std::string_view text, std::string_view kind) {
    if (kind.empty())
        m_dialogs.MsgBoxKu(text::fromAnsi(text), shell::box::Information, QString());
    else
        m_dialogs.MsgBoxKu(upperFirst(text), shell::box::Exclamation, QString());
}

void ConnectionBoxes::serverClosing(std::string_view text) {
    m_dialogs.MsgBoxKu(upperFirst(text), shell::box::Exclamation, QStringLiteral("PERHATIAN"));
}

void ConnectionBoxes::loggedOut(std::string_view text) {
    m_dialogs.MsgBoxKu(text::fromAnsi(text), shell::box::Information,
                       QString::fromLatin1(kInformasi));
}

void ConnectionBoxes::logoutRefused(std::string_view text) {
    m_dialogs.MsgBoxKu(text::fromAnsi(text), shell::box::Critical, QString::fromLatin1(kInformasi));
}

} // namespace mv::app
