// Any "rb", "rx" or "l" reply, or any text at all, through the dispatcher into the registration,
// reset and change-password logic with their windows open or not: each reply shows at most one
// box and does to its window what its code says.
#include "client/account/account_routing.h"
#include "client/text/ansi.h"
#include "fuzz/fuzz_client.h"
#include "protocol/message.h"
#include "tests/support/recording_table_hold.h"

#include <cstdint>
#include <cstdlib>

namespace {

using namespace mv;

struct Boxes final : shell::Dialogs {
    int shown = 0;
    int lastFlags = -1;
    bool lastSystem = false;
    int MsgBoxKu(const QString&, int flags, const QString&) override {
        ++shown;
        lastFlags = flags;
        lastSystem = false;
        return shell::box::IdOk;
    }
    void systemBox(const QString&, int flags) override {
        ++shown;
        lastFlags = flags;
        lastSystem = true;
    }
};

// The windows close as the real ones do: by telling their logic.
struct RegistrationRecorder final : account::RegistrationView {
    account::Registration* logic = nullptr;
    bool busy = false;
    int focusCalls = 0;
    account::RegisterBox lastFocus = account::RegisterBox::Sponsor;
    QString texts[9];
    void setCaption(const QString&) override {}
    void fixSponsor(const QString& code) override { texts[0] = code; }
    bool sponsorCanFocus() const override { return false; }
    QString text(account::RegisterBox box) const override { return texts[int(box)]; }
    void setText(account::RegisterBox box, const QString& t) override { texts[int(box)] = t; }
    QString bank() const override { return QStringLiteral("BCA"); }
    void focusBox(account::RegisterBox box) override {
        ++focusCalls;
        lastFocus = box;
    }
    void setBusy(bool b) override { busy = b; }
    void setStatus(const QString&) override {}
    void showWindow() override {}
    void closeWindow() override { logic->closed(this); }
};

struct ResetRecorder final : account::ResetView {
    account::PasswordReset* logic = nullptr;
    bool busy = false, frameEnabled = true, waitShown = false, closed = false;
    QString notice;
    QString text(account::ResetBox) const override { return {}; }
    void focusBox(account::ResetBox) override {}
    void setBusy(bool b) override { busy = b; }
    void setFrameEnabled(bool e) override { frameEnabled = e; }
    void setWaitShown(bool s) override { waitShown = s; }
    void setNotice(const QString& t) override { notice = t; }
    void setStatus(const QString&) override {}
    void showWindow() override {}
    void closeWindow() override {
        closed = true;
        logic->closed(this);
    }
};

struct PasswordRecorder final : account::PasswordView {
    QString status;
    QColor colour;
    bool frameEnabled = true, ganti = true;
    int focusCalls = 0;
    void showOverTable() override {}
    QString text(account::PasswordBox) const override { return {}; }
    void setText(account::PasswordBox, const QString&) override {}
    void focusBox(account::PasswordBox) override { ++focusCalls; }
    void setStatus(const QString& t, const QColor& c) override {
        status = t;
        colour = c;
    }
    void setFrameEnabled(bool e) override { frameEnabled = e; }
    void setGantiEnabled(bool e) override { ganti = e; }
    bool gantiEnabled() const override { return ganti; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::initFuzzApp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // The first byte: the reply (low two bits; 3 = the text as it is), whether the windows
    // are open, and whether the registration is a friend's from the table.
    const uint8_t how = data[0];
    static const char* const heads[] = {"rb:", "rx:", "l:", ""};
    const int kind = how & 3;
    const bool windowsOpen = (how & 4) != 0;
    const bool fromTable = (how & 8) != 0;

    fuzz::FuzzClient client;
    Boxes boxes;
    int giveBacks = 0;
    struct Owner final : account::RequestOwner {
        Owner(bool table, int& backs) : fromTable(table), giveBacks(backs) {}
        bool tableWindowVisible() const override { return fromTable; }
        void giveBackLogin() override { ++giveBacks; }
        bool fromTable;
        int& giveBacks;
    } owner(fromTable, giveBacks);
    test::RecordingTableHold table([&](bool e) { giveBacks += e; });

    std::string user = "budi";
    account::Registration registration(client.conn, boxes, owner, QStringLiteral("AGEN01"));
    account::PasswordReset reset(client.conn, boxes, owner);
    registration.setTableHold(&table);
    reset.setTableHold(&table);
    account::PasswordChange change(client.conn, boxes, user);
    RegistrationRecorder regView;
    regView.logic = &registration;
    ResetRecorder resetView;
    resetView.logic = &reset;
    PasswordRecorder passView;
    registration.setViewFactory([&](bool) { return &regView; });
    reset.setViewFactory([&] { return &resetView; });
    change.setViewFactory([&] { return &passView; });
    account::AccountReplies replies(registration, reset, change);
    client.dispatcher.handlers().account = &replies;

    if (windowsOpen) {
        if (fromTable)
            registration.openForFriend(QStringLiteral("op"));
        else
            registration.openFromLogin();
        reset.open();
        change.open();
        // Each as its request left it.
        regView.setBusy(true);
        resetView.setBusy(true);
        passView.setFrameEnabled(false);
        passView.setGantiEnabled(false);
    }
    giveBacks = 0;
    regView.focusCalls = 0;
    passView.focusCalls = 0;

    std::string text = heads[kind];
    text.append(reinterpret_cast<const char*>(data) + 1, size - 1);
    const protocol::SplitText split = protocol::SplitMessage(text);
    const std::string_view f1 = split.fields[1];
    const std::string_view f2 = split.fields[2];
    client.dispatcher.HandleServerMessage(text);

    // Any message: one box at most, one ending at most, a window given back at most once.
    if (boxes.shown + client.boxes() > 1 || client.appExit.calls > 1 || giveBacks > 1)
        std::abort();
    if (kind == 3 || !windowsOpen)
        return 0;
    // A reply for these windows touches the connection no further than closing it.
    if (client.boxes() > 0 || client.appExit.calls > 0)
        std::abort();
    if (client.conn.state() != net::SocketState::Closed)
        std::abort();

    if (kind == 0) {
        const bool accepted = f1 == "9";
        if (boxes.shown != 1 || boxes.lastSystem ||
            boxes.lastFlags != (accepted ? shell::box::Information : shell::box::Critical))
            std::abort();
        if (accepted) {
            // The window is gone and its owner has it back, once.
            if (registration.window() || giveBacks != 1)
                std::abort();
        } else {
            const int wantFocus = (f1 == "1" || f1 == "2") ? 1 : 0;
            if (registration.window() != &regView || regView.busy || giveBacks != 0 ||
                regView.focusCalls != wantFocus)
                std::abort();
            if (f1 == "1" && regView.lastFocus != account::RegisterBox::Nickname)
                std::abort();
            if (f1 == "2" && regView.lastFocus != account::RegisterBox::AccountNumber)
                std::abort();
        }
    } else if (kind == 1) {
        // The window stays, freed but with OK still disabled.
        if (resetView.closed || reset.window() != &resetView || !resetView.frameEnabled ||
            resetView.waitShown || !resetView.busy)
            std::abort();
        if (f1 == "1" && resetView.notice != text::fromAnsi(f2))
            std::abort();
        if (f1 != "1" && resetView.notice != account::resetNotice())
            std::abort();
        const bool box = f1 == "2";
        if (boxes.shown != (box ? 1 : 0) ||
            (box && (!boxes.lastSystem || boxes.lastFlags != shell::box::Exclamation)))
            std::abort();
    } else {
        // Refused on "0", changed on anything else; "Ganti" stays disabled either way.
        const bool refused = f1 == "0";
        if (passView.ganti || passView.frameEnabled != refused ||
            passView.colour != (refused ? account::kStatusRed : account::kStatusWhite) ||
            boxes.shown != (refused ? 1 : 0) || passView.focusCalls != (refused ? 1 : 0))
            std::abort();
    }
    return 0;
}
