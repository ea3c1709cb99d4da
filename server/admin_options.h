#pragma once

#include "server/admin.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace mv::server {

// Account names the operator gives: up to 20 ASCII letters and digits.
bool validAccountName(const QString& name);

// The operator's work on the database as options, with their checks: one definition for the
// program's command line and for the lines of the admin socket.
struct AdminOptions {
    AdminOptions();

    QList<QCommandLineOption> options() const;
    // The request the parsed options make (nothing asked for: its any() is false), or what is
    // wrong with them. password: a new account's, given apart from the options.
    std::variant<AdminRequest, QString> read(const QCommandLineParser& parser,
                                             std::optional<std::string> password) const;

    QCommandLineOption listResets;
    QCommandLineOption closeReset;
    QCommandLineOption account;
    QCommandLineOption bankAccount;
    QCommandLineOption phone;
    QCommandLineOption grantBonus;
    QCommandLineOption listWithdrawals;
    QCommandLineOption payWithdrawal;
    QCommandLineOption refuseWithdrawal;
};

// How the admin tool hands the socket a new account's password (MVSERVER_ACCOUNT_PASSWORD): in
// hex digits, so that any password goes as one word.
inline constexpr const char* kAccountPasswordWord = "--account-password-hex";

// A line of the admin socket that asks for the database's work ("--account bob --grant-bonus
// 50"): its words, split on blanks, read as the command line reads them.
std::variant<AdminRequest, std::string> adminRequestFromLine(std::string_view line);

} // namespace mv::server
