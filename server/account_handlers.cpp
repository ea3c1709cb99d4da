// A stranger registers, or a player registers a friend; a player who has forgotten the password
// asks for a new one.
#include "protocol/account_rules.h"
#include "protocol/replies.h"
#include "protocol/texts.h"
#include "server/handler_support.h"
#include "server/handlers.h"
#include "server/win_ticker.h"

#include <algorithm>
#include <optional>

namespace mv::server::handlers {

namespace {

constexpr const char* kTooMany = "Terlalu banyak permintaan, coba lagi nanti";
constexpr const char* kNameTaken = "Nickname sudah terdaftar, silakan pilih nickname lain";
constexpr const char* kNumberTaken = "Nomor rekening sudah terdaftar";

struct Refusal {
    const char* code; // "1" the nickname, "2" the account number, "3" anything else
    std::string message;
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

template <typename Allowed> bool madeOf(std::string_view s, size_t least, size_t most, Allowed ok) {
    return s.size() >= least && s.size() <= most && std::all_of(s.begin(), s.end(), ok);
}

// One blank between words and none around them: "A  B" and "A B" are one name to a player.
std::string singleBlanks(std::string_view s) {
    std::string out;
    for (const char c : s) {
        if (c != ' ' || (!out.empty() && out.back() != ' '))
            out.push_back(c);
    }
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// The fields in the order the client sends them, checked in that order; the account as it will
// be stored, its password still to be hashed.
std::optional<Refusal> checkRegistration(const protocol::RegisterRequest& q, Registration& r,
                                         std::string& password) {
    // ASCII letters only: names are unique without regard to case, which the store folds for
    // ASCII alone.
    r.name = singleBlanks(q.nickname);
    if (!madeOf(r.name, 1, protocol::kNicknameMost,
                [](char c) { return isLetter(c) || isDigit(c) || c == ' '; }))
        return Refusal{"1", "Nickname harus 1 sampai 20 huruf, angka atau spasi"};
    // The win announcements name the player among these words, and the clients' music goes by
    // them.
    if (const std::string_view word = tickerWordIn(r.name); !word.empty())
        return Refusal{"1", "Nickname tidak boleh memuat kata " + std::string(word)};
    // As the box takes it, blanks and all; the digits are the number, and a transfer is
    // checked against them.
    const std::string_view phone = q.phone;
    r.phone = digitsOf(phone);
    if (!madeOf(phone, 1, protocol::kPhoneMost, [](char c) { return isDigit(c) || c == ' '; }) ||
        r.phone.size() < protocol::kPhoneDigitsLeast || r.phone.front() != '0')
        return Refusal{"3", protocol::texts::kWrongPhone};
    r.bankAccount = q.account;
    if (!madeOf(r.bankAccount, 1, protocol::kBankAccountMost, isDigit))
        return Refusal{"2", "Nomor rekening harus berupa angka, paling banyak 20 digit"};
    r.holder = trimmed(q.holder);
    if (!madeOf(r.holder, 1, protocol::kHolderMost,
                [](char c) { return isLetter(c) || c == ' ' || c == '/'; }))
        return Refusal{"3", "Nama rekening harus 1 sampai 30 huruf, spasi atau /"};
    password = q.password;
    if (!acceptablePassword(password))
        return Refusal{"3", "Password harus 6 sampai 10 karakter, kombinasi huruf dan angka"};
    r.sponsor = q.sponsor;
    if (!madeOf(r.sponsor, 0, protocol::kSponsorMost, printable))
        return Refusal{"3", "Kode sponsor salah"};
    r.email = q.email;
    if (!madeOf(r.email, 0, protocol::kEmailMost, printable))
        return Refusal{"3", "Email paling banyak 64 karakter"};
    r.bank = q.bank;
    if (r.bank != "BCA" && r.bank != "BNI" && r.bank != "MANDIRI")
        return Refusal{"3", "Bank harus BCA, BNI atau MANDIRI"};
    return std::nullopt;
}

void answerRegistration(Context& cx, Session& s, std::string_view code, std::string_view message) {
    cx.send(s, protocol::encode(protocol::RegistrationReply{.code = code, .message = message}));
}

void finishRegistration(const Registration& given, Context& cx, Session& s,
                        const std::string& hash) {
    Registration r = given;
    r.pwHash = hash;
    switch (hash.empty() ? RegisterResult::Failed : cx.store.registerAccount(r)) {
    case RegisterResult::Registered:
        answerRegistration(cx, s, "9",
                           "Registrasi berhasil. Silakan login dengan nickname " + r.name + ".");
        return;
    case RegisterResult::NameTaken: answerRegistration(cx, s, "1", kNameTaken); return;
    case RegisterResult::BankAccountTaken: answerRegistration(cx, s, "2", kNumberTaken); return;
    case RegisterResult::Failed: break;
    }
    answerRegistration(cx, s, "3", "Registrasi gagal, silakan coba lagi nanti");
}

// The same answer whether the data matched an account or not, so that the window tells nobody
// which holder has which account; the password itself only ever goes by the operator's call.
constexpr const char* kResetNotice = "Permintaan reset password diterima. \r\n"
                                     "Operator akan menghubungi nomor HP \r\n"
                                     "terdaftar untuk verifikasi. Password \r\n"
                                     "tidak pernah dikirim lewat program.\r\n";

void answerReset(Context& cx, Session& s, std::string_view result, std::string_view text) {
    cx.send(s, protocol::encode(protocol::ResetReply{.result = result, .text = text}));
}

} // namespace

void Register(Context& cx, Session& s, const protocol::RegisterRequest& q) {
    if (!cx.allowAccountRequest(s, Context::AccountRequest::Registration)) {
        answerRegistration(cx, s, "3", kTooMany);
        return;
    }
    Registration r;
    std::string password;
    if (const std::optional<Refusal> no = checkRegistration(q, r, password)) {
        answerRegistration(cx, s, no->code, no->message);
        return;
    }
    // Taken names and numbers are answered before a password is hashed for nothing; the store
    // checks both again when it writes the account.
    if (cx.store.accountByName(r.name)) {
        answerRegistration(cx, s, "1", kNameTaken);
        return;
    }
    if (cx.store.bankAccountTaken(r.bankAccount)) {
        answerRegistration(cx, s, "2", kNumberTaken);
        return;
    }
    cx.makePasswordHash(s, std::move(password), std::bind_front(finishRegistration, std::move(r)));
}

void ResetPassword(Context& cx, Session& s, const protocol::ResetPasswordRequest& q) {
    if (!cx.allowAccountRequest(s, Context::AccountRequest::Reset)) {
        answerReset(cx, s, "2", kTooMany);
        return;
    }
    const std::string_view holder = q.holder;
    const std::string_view number = q.account;
    if (trimmed(holder).empty() || trimmed(number).empty()) {
        answerReset(cx, s, "2", "Nama rekening dan nomor rekening harus diisi");
        return;
    }
    // As long as registration allows, and nothing that would garble the operator's list.
    if (!madeOf(holder, 1, 30, printable) || !madeOf(number, 1, 20, printable)) {
        answerReset(cx, s, "2", "Nama rekening atau nomor rekening tidak sesuai");
        return;
    }
    if (!cx.store.addResetRequest(std::string(holder), std::string(number))) {
        answerReset(cx, s, "2", "Permintaan gagal, silakan coba lagi nanti");
        return;
    }
    answerReset(cx, s, "1", kResetNotice);
}

} // namespace mv::server::handlers
