#pragma once

#include "client/net/inbound.h"
#include "client/text/ansi.h"
#include "client/update/update_command.h"

#include <functional>
#include <utility>

namespace mv::update {

// "au": the server wants this client replaced. The updater takes over and the client ends.
class UpdateLauncher final : public net::UpdateInbound {
public:
    UpdateLauncher(QString programDir, desktop::ProgramStarter& starter, shell::Dialogs& dialogs,
                   desktop::UrlOpener& opener, std::function<void()> endProgram)
        : m_dir(std::move(programDir)), m_starter(starter), m_dialogs(dialogs), m_opener(opener),
          m_end(std::move(endProgram)) {}

    void UpdateNotice(const protocol::Fields& f) override {
        const update::UpdateCommand update{text::fromAnsi(f[1]), text::fromAnsi(f[2]),
                                           text::fromAnsi(f[3])};
        // A notice whose addresses are not web ones is ignored: the updater's argument could
        // otherwise read as an option, or send the player anywhere.
        if (!desktop::isOpenableAddress(update.url) || !desktop::isOpenableAddress(update.page))
            return;
        // One hand-over per run: a repeated notice before the client is gone changes nothing.
        if (std::exchange(m_handedOver, true))
            return;
        update::launchUpdater(update, m_dir, m_starter, m_dialogs, m_opener);
        m_end();
    }

private:
    QString m_dir;
    desktop::ProgramStarter& m_starter;
    shell::Dialogs& m_dialogs;
    desktop::UrlOpener& m_opener;
    std::function<void()> m_end;
    bool m_handedOver = false;
};

} // namespace mv::update
