// Any fields of a login reply "i", through the dispatcher into the login.
#include "client/account/login.h"
#include "client/net/dispatcher.h"
#include "tests/support/fake_dialogs.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>

namespace {
struct View final : mv::account::LoginView {
    QString user = QStringLiteral("budi"), pass = QStringLiteral("x");
    QString userNameText() const override { return user; }
    QString passwordText() const override { return pass; }
    void setUserNameText(const QString& t) override { user = t; }
    void setPasswordText(const QString& t) override { pass = t; }
    void setStatus(const QString&) override {}
    void setBoxesEnabled(bool) override {}
    void setLoginImage(int) override {}
    void focusUserName() override {}
    void focusPassword() override {}
    void hideWindow() override {}
    void setWindowEnabled(bool) override {}
};
struct Table final : mv::account::TableWindow {
    int shown = 0;
    void setZoomLevel(int) override {}
    void loadSettingsAndShow() override { ++shown; }
    void enablePilihMeja() override {}
    void showAnnouncement() override {}
    bool chatVisible() const override { return false; }
    void bringChatToFront() override {}
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mv::test::FakeDialogs dialogs;
    mv::test::FakeAppExit appExit;
    mv::account::AccountState account;
    mv::game::TableState state;
    mv::lobby::LobbyState lobby;
    mv::net::frmTemp conn(mv::shell::ServerSettings{}, dialogs, appExit);
    mv::net::Dispatcher dispatcher(conn, dialogs);
    mv::account::LoginController login(conn, dialogs, account, state, lobby);
    View view;
    Table table;
    login.setView(&view);
    login.setTableWindow(&table);
    dispatcher.handlers().login = &login;
    std::string text = "i:";
    text.append(reinterpret_cast<const char*>(data), size);
    dispatcher.HandleServerMessage(text);
    // Sockets and timers hand some clean-up to the event loop; run it so nothing piles up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (dialogs.shown.size() > 1 || appExit.calls > 1 || table.shown > 1)
        std::abort();
    return 0;
}
