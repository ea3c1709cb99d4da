// Any sit-down reply "b:" (and so any list after a refusal) through the lobby.
#include "client/game/jackpot_keys.h"
#include "client/lobby/lobby.h"
#include "client/net/dispatcher.h"
#include "tests/support/fake_dialogs.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>

namespace {
struct View final : mv::lobby::LobbyView {
    int rows = 0, selected = 1;
    void showLobby() override {}
    void closeLobby() override {}
    bool lobbyOpen() const override { return true; }
    void setStatus(const QString&) override {}
    QString status() const override { return {}; }
    void setFrameEnabled(bool) override {}
    void setTabsEnabled(bool) override {}
    void selectTab(int) override {}
    void setTint(const QColor&) override {}
    void clearGrid() override { rows = 0; }
    int rowCount() const override { return rows; }
    void setRow(int row, const mv::lobby::TableEntry&) override { rows = std::max(rows, row); }
    void selectRow(int) override {}
    int selectedRow() const override { return selected; }
    void focusGrid() override {}
    void setSelectEnabled(bool) override {}
    bool selectEnabled() const override { return true; }
};
struct Host final : mv::lobby::LobbyHost {
    void setTableWindowEnabled(bool) override {}
    void setPilihMejaEnabled(bool) override {}
    void setTableCursor() override {}
    void startGame() override {}
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    mv::game::InitJackpotKeys();
    mv::shell::GameTimer::setManual(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mv::test::FakeDialogs dialogs;
    mv::test::FakeAppExit appExit;
    mv::net::frmTemp conn(mv::shell::ServerSettings{}, dialogs, appExit);
    mv::net::Dispatcher dispatcher(conn, dialogs);
    mv::lobby::LobbyState state;
    mv::game::TableState table;
    std::string user = "BUDI";
    bool resume = size > 0 && (data[0] & 1);
    mv::lobby::LobbyController lobby(state, table, conn, dialogs, user, resume);
    View view;
    Host host;
    lobby.setView(&view);
    lobby.setHost(&host);
    lobby.SelectedTable = 1;
    dispatcher.handlers().lobby = &lobby;
    std::string text = "b:";
    text.append(reinterpret_cast<const char*>(data), size);
    dispatcher.HandleServerMessage(text);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (dialogs.shown.size() > 2)
        std::abort();
    return 0;
}
