/*
 * Defines the operator's options once and turns what was parsed into an AdminRequest. A line from
 * the admin socket is split into words, parsed with these options plus one for the password, and
 * checked by the same read() that takes any other parsed command line. The first thing wrong ends
 * the work and comes back as text in the variant, so no half-read request is returned. Options
 * that are not set leave the request's defaults, which stand for "not asked".
 */
#include "server/admin_options.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <tuple>

namespace mv::server {

namespace {

// Compares with '0' to '9' because QChar's own digit test also accepts the digits of other
// scripts. Empty text fails.
bool digitsOnly(const QString& text, int most) {
    if (text.isEmpty() || text.size() > most)
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// A whole number option of at least 1.
std::optional<int> count(const QCommandLineParser& parser, const QCommandLineOption& option) {
    // toInt reports failure both for text that is no number and for one that does not fit an int,
    // so 3000000000 is refused like "abc". Zero is refused as well, since in a request it means
    // that nothing was asked.
    bool ok = false;
    const int n = parser.value(option).toInt(&ok);
    return ok && n >= 1 ? std::optional<int>(n) : std::nullopt;
}

} // namespace

bool validAccountName(const QString& name) {
    if (name.isEmpty() || name.size() > 20)
        return false;
    // The letter test alone would admit letters of every script; the limit of 128 narrows it to
    // ASCII. Blanks fail too, so a name is always one word of a socket line.
    return std::all_of(name.begin(), name.end(),
                       [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 128; });
}

// Options with a third argument take a value, the two lists are plain flags. The balance in the
// help text of --account repeats kOpeningBalance and has to be changed along with it.
AdminOptions::AdminOptions()
    : listResets(QStringLiteral("reset-requests"),
                 QStringLiteral("List the pending password reset requests (id, time, holder, "
                                "account number, the account they match or -), then exit.")),
      closeReset(QStringLiteral("reset-done"),
                 QStringLiteral("Mark a password reset request dealt with, then exit."),
                 QStringLiteral("ID")),
      account(QStringLiteral("account"),
              QStringLiteral("Create this account (balance 100000; its password from "
                             "MVSERVER_ACCOUNT_PASSWORD, else a random one, printed) or change "
                             "it, then exit."),
              QStringLiteral("NAME")),
      bankAccount(QStringLiteral("bank-account"),
                  QStringLiteral("With --account: its bank account number."),
                  QStringLiteral("DIGITS")),
      phone(QStringLiteral("phone"), QStringLiteral("With --account: its phone number."),
            QStringLiteral("DIGITS")),
      grantBonus(QStringLiteral("grant-bonus"),
                 QStringLiteral("With --account: infiniti credit the house gives it."),
                 QStringLiteral("AMOUNT")),
      listWithdrawals(QStringLiteral("withdrawals"),
                      QStringLiteral("List the withdrawals, then exit.")),
      payWithdrawal(QStringLiteral("pay-withdrawal"),
                    QStringLiteral("Mark a pending withdrawal paid, then exit."),
                    QStringLiteral("ID")),
      refuseWithdrawal(QStringLiteral("refuse-withdrawal"),
                       QStringLiteral("Refuse a pending withdrawal (the money goes back to the "
                                      "balance), then exit."),
                       QStringLiteral("ID")) {}

// The parser gets copies and finds them by name, so the members still serve for asking it about
// values. A new option must be added here too, or the parser rejects it as unknown.
QList<QCommandLineOption> AdminOptions::options() const {
    return {listResets, closeReset,      account,       bankAccount,     phone,
            grantBonus, listWithdrawals, payWithdrawal, refuseWithdrawal};
}

std::variant<AdminRequest, QString> AdminOptions::read(const QCommandLineParser& parser,
                                                       std::optional<std::string> password) const {
    AdminRequest admin;
    // Read first, because the checks below take a filled admin.account as the sign that --account
    // was given. Without it the password is left out of the request.
    if (parser.isSet(account)) {
        if (!validAccountName(parser.value(account)))
            return QStringLiteral("--account wants up to 20 letters and digits");
        admin.account = parser.value(account).toStdString();
        admin.password = std::move(password);
    }
    // Each entry pairs an option with its greatest length and the field it fills. The fields are
    // held by pointer, so the assignment reaches the request although the loop variable is const.
    // A phone of 12 digits passes the limit of 15.
    for (const auto& [option, most, value] :
         {std::tuple{&bankAccount, 20, &admin.bankAccount}, {&phone, 15, &admin.phone}}) {
        if (!parser.isSet(*option))
            continue;
        if (admin.account.empty() || !digitsOnly(parser.value(*option), most))
            return QStringLiteral("--%1 wants --account and up to %2 digits")
                .arg(option->names().first())
                .arg(most);
        *value = parser.value(*option).toStdString();
    }
    // Four options with the same check; comparing the address with &grantBonus picks out the one
    // that also needs --account.
    for (const auto& [option, value] : {std::pair{&grantBonus, &admin.grantBonus},
                                        {&payWithdrawal, &admin.payWithdrawal},
                                        {&refuseWithdrawal, &admin.refuseWithdrawal},
                                        {&closeReset, &admin.closeResetRequest}}) {
        if (!parser.isSet(*option))
            continue;
        const std::optional<int> n = count(parser, *option);
        if (!n || (option == &grantBonus && admin.account.empty()))
            return QStringLiteral("--%1 wants a whole number from 1%2")
                .arg(option->names().first(),
                     option == &grantBonus ? QStringLiteral(" and --account") : QString());
        *value = *n;
    }
    admin.listWithdrawals = parser.isSet(listWithdrawals);
    admin.listResetRequests = parser.isSet(listResets);
    return admin;
}

std::variant<AdminRequest, std::string> adminRequestFromLine(std::string_view line) {
    // The parser takes the first word for the program's name and skips it, so one is put in front.
    QStringList words{QStringLiteral("mvserver")};
    // Blanks at either end and runs of them give no empty words. Quotes have no meaning here, so a
    // value cannot contain a blank.
    words += QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()))
                 .split(QRegularExpression(QStringLiteral("[ \\t]+")), Qt::SkipEmptyParts);
    const AdminOptions admin;
    // Option names are given without their dashes, so + 2 steps over the "--" that the constant
    // keeps for the error text.
    const QCommandLineOption passwordHex(QString::fromLatin1(kAccountPasswordWord + 2), QString(),
                                         QStringLiteral("HEX"));
    QCommandLineParser parser;
    parser.addOptions(admin.options());
    parser.addOption(passwordHex);
    // parse() returns false on a bad line, where process() would print the error and end the whole
    // server.
    if (!parser.parse(words))
        return parser.errorText().toStdString();
    if (!parser.positionalArguments().isEmpty())
        return QStringLiteral("unexpected argument %1")
            .arg(parser.positionalArguments().first())
            .toStdString();
    std::optional<std::string> password;
    if (parser.isSet(passwordHex)) {
        // Never said back: it is the password.
        const QByteArray hex = parser.value(passwordHex).toLatin1();
        // Checked beforehand because fromHex skips characters that are not hex digits, and a
        // typing error would quietly give another password. "616263" passes and becomes "abc";
        // "61626" has an odd length and is refused.
        if (hex.isEmpty() || hex.size() % 2 != 0 ||
            !std::all_of(hex.begin(), hex.end(),
                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            return std::string(kAccountPasswordWord) + " wants the password in hex digits";
        password = QByteArray::fromHex(hex).toStdString();
    }
    std::variant<AdminRequest, QString> read = admin.read(parser, std::move(password));
    if (const QString* error = std::get_if<QString>(&read))
        return error->toStdString();
    const AdminRequest& request = std::get<AdminRequest>(read);
    // Reached by a line that parses well but asks for no work, such as "--" alone or the password
    // word alone.
    if (!request.any())
        return "the line asks for none of --account, --withdrawals, --pay-withdrawal, "
               "--refuse-withdrawal, --reset-requests, --reset-done";
    return request;
}

} // namespace mv::server
