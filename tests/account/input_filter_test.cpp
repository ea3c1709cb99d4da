#include "client/account/decoy_keys.h"
#include "client/account/input_filter.h"

#include <gtest/gtest.h>

using namespace mv::account;

namespace {

// Types the probe into a box and returns what would reach it: accepted characters as they
// land, '^' for a passing control key.
std::string typeInto(const BoxRule& rule, const std::u16string& probe) {
    std::string out;
    for (char16_t c : probe) {
        const Typed t = filterTyped(rule, c);
        if (t.verdict == Typed::Verdict::Drop || t.verdict == Typed::Verdict::Enter)
            continue;
        const char16_t shown = t.verdict == Typed::Verdict::Replace ? t.ch : c;
        if (shown < 32)
            out += '^';
        else if (shown > 127)
            out += '#';
        else
            out += static_cast<char>(shown);
    }
    return out;
}

} // namespace

TEST(InputFilter, EveryBoxAgainstTheProbe) {
    // A letter of each case, a digit, a blank, the separators and quotes, '/', '_', '.', ',',
    // a character above 127, then Backspace, Ctrl+C, Ctrl+V and Ctrl+X.
    const std::u16string probe = u"aA5 ;'\"/_.,\u00e9\x08\x03\x16\x18";
    struct Case {
        const char* box;
        BoxRule rule;
        const char* reaches;
    };
    namespace b = boxes;
    const Case cases[] = {
        {.box = "frmLogin.txtUserName", .rule = b::LoginUserName, .reaches = "aA5 ^^^^"},
        {.box = "frmLogin.txtPassword", .rule = b::LoginPassword, .reaches = "aA5 /_.,#^^^^"},
        {.box = "frmDaftar.txtNick", .rule = b::Nickname, .reaches = "AA5 ^^^^"},
        {.box = "frmDaftar.txtPass1", .rule = b::RegisterPassword, .reaches = "aA5 ^^^^"},
        {.box = "frmDaftar.txtPass2", .rule = b::RegisterPassword, .reaches = "aA5 ^^^^"},
        {.box = "frmDaftar.txtNoRek", .rule = b::AccountNumber, .reaches = "5^^^^"},
        {.box = "frmDaftar.txtHP", .rule = b::Phone, .reaches = "5 ^^^^"},
        {.box = "frmDaftar.txtNamaRek", .rule = b::AccountHolder, .reaches = "AA /^^^^"},
        {.box = "frmDaftar.txtSponsor", .rule = b::Sponsor, .reaches = "AA5 .,^^^^"},
        {.box = "frmDaftar.txtEmail", .rule = b::Email, .reaches = "aA5 ;'\"/_.,#^^^^"},
        {.box = "frmLupaPass.txtNamaRek", .rule = b::AccountHolder, .reaches = "AA /^^^^"},
        {.box = "frmLupaPass.txtNoRek", .rule = b::AccountNumber, .reaches = "5^^^^"},
        {.box = "frmPassword.txtPassO", .rule = b::ChangePassword, .reaches = "aA5_^^^^"},
        {.box = "frmPassword.txtPassN", .rule = b::ChangePassword, .reaches = "aA5_^^^^"},
        {.box = "frmPassword.txtPassR", .rule = b::ChangePassword, .reaches = "aA5_^^^^"},
        {.box = "frmBank.txtPassword", .rule = b::BankPassword, .reaches = "aA5 ;'\"/_.,#^^^^"},
        // The amount takes digits and Backspace only: no copy, paste or cut.
        {.box = "frmBank.txtNilai", .rule = b::BankAmount, .reaches = "5^"},
        {.box = "frmBankTeman.txtHP", .rule = b::BankPhone, .reaches = "5^^^^"},
        {.box = "frmBankTeman.txtNick", .rule = b::BankReceiver, .reaches = "aA5 ^^^^"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(typeInto(c.rule, probe), c.reaches) << c.box;
}

TEST(InputFilter, EnterAndOtherControlKeys) {
    // Only the password-change boxes take Enter themselves; elsewhere their windows do.
    EXPECT_EQ(filterTyped(boxes::ChangePassword, 13).verdict, Typed::Verdict::Enter);
    EXPECT_EQ(filterTyped(boxes::LoginUserName, 13).verdict, Typed::Verdict::Drop);
    // Ctrl+A and Tab are not among the passing control keys of a filtered box.
    EXPECT_EQ(filterTyped(boxes::Nickname, 1).verdict, Typed::Verdict::Drop);
    EXPECT_EQ(filterTyped(boxes::AccountNumber, 9).verdict, Typed::Verdict::Drop);
    // The login password box drops only its three characters.
    EXPECT_EQ(filterTyped(boxes::LoginPassword, 1).verdict, Typed::Verdict::Pass);
    // Accented letters are not letters.
    EXPECT_EQ(filterTyped(boxes::Nickname, u'\u00e9').verdict, Typed::Verdict::Drop);
}

namespace {
struct CountingInjector final : mv::platform::KeyInjector {
    std::vector<int> keys;
    std::vector<std::function<void()>> pending;
    void keyDown(void*, int vk) override { keys.push_back(vk); }
    void afterDelivery(std::function<void()> then) override { pending.push_back(std::move(then)); }
};
struct Box final : LockableBox {
    bool empty = false;
    int locks = 0;
    bool isEmpty() const override { return empty; }
    void lock() override { ++locks; }
    std::function<void()> unlocker() override {
        return [this] { --locks; };
    }
    void* keyTarget() override { return this; }
};
} // namespace

TEST(DecoyKeys, LocksInjectsPrintableKeysThenUnlocks) {
    CountingInjector inj;
    Box box;
    // A fixed draw sequence: count 12.5 (halves to even: 12), then keys.
    std::vector<float> draws = {12.5f, 32.0f, 125.6f, 64.5f, 96.2f};
    size_t at = 0;
    auto random = [&](float low, float high) {
        const float v = at == 0 ? draws[0] : draws[1 + (at - 1) % 4];
        ++at;
        EXPECT_GE(v, low);
        EXPECT_LT(v, high);
        return v;
    };
    EXPECT_EQ(DecoyKeys(box, boxes::Nickname, inj, random), 12);
    EXPECT_EQ(inj.keys.size(), 12u);
    EXPECT_EQ(inj.keys[0], ' '); // 32
    EXPECT_EQ(inj.keys[1], 192); // 125.6 -> 126 '~'
    EXPECT_EQ(inj.keys[2], '2'); // 64.5 -> 64 '@', the key of 2
    EXPECT_EQ(box.locks, 1);
    ASSERT_EQ(inj.pending.size(), 1u);
    inj.pending[0]();
    EXPECT_EQ(box.locks, 0);

    // With the real draws: always 5 to 20 keys, every one a printable key.
    for (int i = 0; i < 200; ++i) {
        CountingInjector real;
        const int n = DecoyKeys(box, boxes::Email, real);
        ASSERT_GE(n, 5);
        ASSERT_LE(n, 20);
        for (int vk : real.keys)
            ASSERT_NE(vk, 0);
        real.pending[0]();
    }
    EXPECT_EQ(box.locks, 0);
}

TEST(DecoyKeys, LoginBoxesSkipTheBurstWhenEmpty) {
    CountingInjector inj;
    Box box;
    box.empty = true;
    EXPECT_EQ(DecoyKeys(box, boxes::LoginUserName, inj), 0);
    EXPECT_EQ(DecoyKeys(box, boxes::LoginPassword, inj), 0);
    EXPECT_EQ(box.locks, 0);
    EXPECT_TRUE(inj.keys.empty());
    EXPECT_GT(DecoyKeys(box, boxes::RegisterPassword, inj), 0); // registration boxes do not
    EXPECT_EQ(box.locks, 1);
    EXPECT_GT(DecoyKeys(box, boxes::BankPassword, inj), 0); // nor does the bank's password
    EXPECT_EQ(box.locks, 2);
}

TEST(DecoyKeys, OnlyTheBankPasswordAndPhoneRunTheBurst) {
    Box box;
    for (const BoxRule& rule : {boxes::BankPassword, boxes::BankPhone}) {
        CountingInjector inj;
        EXPECT_GE(DecoyKeys(box, rule, inj), 5);
        inj.pending[0]();
    }
    for (const BoxRule& rule : {boxes::BankAmount, boxes::BankReceiver}) {
        CountingInjector inj;
        EXPECT_EQ(DecoyKeys(box, rule, inj), 0);
        EXPECT_TRUE(inj.keys.empty());
    }
    EXPECT_EQ(box.locks, 0);
}
