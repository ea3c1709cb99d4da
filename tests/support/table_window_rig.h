#pragma once

#include "client/forms/frm_play.h"
#include "tests/support/table_rig.h"
#include "tests/support/table_window_actions_stub.h"

#include <QTest>
#include <memory>

namespace mv::test {

// The rig with the table window itself attached to the game, shown. The window and the
// windows it owns go first at the end, before any logic a test fixture adds calls them.
struct TableWindowRig : TableRig {
    TableWindowActionsStub actions;
    std::unique_ptr<forms::frmPlay> window;

    void attach() override {
        account.IsNewWindows = true;
        window =
            std::make_unique<forms::frmPlay>(session, paytable, options, account, *game, dialogs);
        window->setActions(&actions);
    }
    void SetUp() override {
        TableRig::SetUp();
        window->showTableWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override {
        window.reset();
        TableRig::TearDown();
    }
};

} // namespace mv::test
