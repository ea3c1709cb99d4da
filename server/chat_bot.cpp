#include "server/chat_bot.h"

#include "server/handler_support.h"

#include <cctype>
#include <vector>

namespace mv::server {

namespace {

struct Topic {
    std::vector<std::string_view> words; // a word of the line starting with one of these
    const char* answer;                  // "%s": the player's name
};

// The first topic with a word in the line answers; a password question that also names the
// bank is about the password. An answer travels as one field: no ';' in it.
const Topic kTopics[] = {
    {{"pass", "sandi", "lupa", "reset"},
     "Password bisa diganti di Alat > Ganti Password. Lupa password? Pilih \"Lupa Password ?\" "
     "di layar login, operator akan menghubungi nomor handphone Anda. Jangan berikan password "
     "kepada siapa pun, termasuk operator."},
    {{"depo", "bank", "rekening", "rek", "tarik", "withdraw", "wd", "transfer", "tf", "saldo",
      "bca", "bni", "mandiri"},
     "Untuk deposit, transfer ke rekening kami lalu kirim bukti transfer di sini. Penarikan "
     "lewat menu Bank > Tarik Deposit, kelipatan 1000, dibayar ke rekening terdaftar."},
    {{"halo", "hallo", "hai", "hi", "hello", "pagi", "siang", "sore", "malam", "selamat"},
     "Halo %s, ada yang bisa kami bantu?"},
};

constexpr const char* kReceipt =
    "Terima kasih, pesan Anda sudah kami terima. Operator akan segera membalas.";

std::vector<std::string> wordsOf(std::string_view line) {
    std::vector<std::string> words(1);
    for (const char c : line) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            words.back().push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        else if (!words.back().empty())
            words.emplace_back();
    }
    return words;
}

bool mentions(const std::vector<std::string>& words, const Topic& t) {
    for (const std::string& w : words) {
        for (std::string_view k : t.words) {
            // Short keys stand only as whole words: "hi" is no greeting in "hitung".
            if (k.size() <= 3 ? w == k : w.starts_with(k))
                return true;
        }
    }
    return false;
}

} // namespace

std::string chatBotAnswer(std::string_view player, std::string_view line) {
    const std::vector<std::string> words = wordsOf(line);
    for (const Topic& t : kTopics) {
        if (!mentions(words, t))
            continue;
        std::string answer = t.answer;
        if (const size_t at = answer.find("%s"); at != std::string::npos)
            answer.replace(at, 2, player);
        return answer;
    }
    return kReceipt;
}

std::string chatText(std::string_view text, size_t most) {
    std::string out;
    for (const char c : text) {
        if (out.size() == most)
            break;
        // None of the control characters may reach the operator's terminal.
        if (printable(c))
            out.push_back(c);
    }
    return out;
}

} // namespace mv::server
