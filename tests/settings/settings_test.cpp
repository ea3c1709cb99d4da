/*
 * Checks the server's and the operator's settings as read from an ini file. For the server, an
 * environment goes over the file; the tests build it themselves, so variables of the machine they
 * run on don't matter. loadServerSettings gives back the settings together with an error, and an
 * unusable value yields one line naming the key or variable at fault. loadOperatorSettings takes
 * only the path and returns its values directly, with defaults where the file has nothing to say.
 */
#include "client/settings/settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mv::settings;

namespace {

// An ini file in a folder of its own, removed with the object. Until write() is called the path
// leads to no file, and each call replaces the whole content.
struct Ini {
    QTemporaryDir dir;
    QString path() const { return dir.filePath("mirelvanta.ini"); }
    void write(const QByteArray& content) const {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
};

// Builds an environment from nothing but the given pairs. An empty value is still a variable that
// is set, which the loader treats differently from one that isn't there.
QProcessEnvironment env(std::initializer_list<std::pair<const char*, const char*>> vars) {
    QProcessEnvironment e;
    for (const auto& [k, v] : vars)
        e.insert(QString::fromLatin1(k), QString::fromLatin1(v));
    return e;
}

} // namespace

TEST(ServerSettings, DefaultsWithoutAFile) {
    Ini ini;
    const ServerSettingsResult r = loadServerSettings(ini.path(), QProcessEnvironment());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.settings.host, "127.0.0.1");
    EXPECT_EQ(r.settings.port, 8989);
    EXPECT_EQ(r.settings.protocolKey, QByteArray("q#47]!%"));
}

TEST(ServerSettings, FileThenEnvironment) {
    Ini ini;
    // The quotes keep the comma in the key. Without them a,b is refused, as the error cases below
    // show.
    ini.write("[server]\nhost=game.example.net\nport=9000\nprotocol_key=\"a;b#c,d\"\n");
    ServerSettingsResult r = loadServerSettings(ini.path(), QProcessEnvironment());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.settings.host, "game.example.net");
    EXPECT_EQ(r.settings.port, 9000);
    EXPECT_EQ(r.settings.protocolKey, QByteArray("a;b#c,d"));

    r = loadServerSettings(ini.path(), env({{"MIRELVANTA_SERVER_HOST", "10.0.0.7"},
                                            {"MIRELVANTA_SERVER_PORT", "8990"}}));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.settings.host, "10.0.0.7");
    EXPECT_EQ(r.settings.port, 8990);
}

TEST(ServerSettings, UnusableValuesGiveOneLineErrors) {
    struct Case {
        const char* ini;
        // Refers to an array that lives as long as the table it was written in, so a row copied
        // out of this function would lose its variables.
        std::initializer_list<std::pair<const char*, const char*>> vars;
        // The source at fault: the key if the value came from the file, the variable's full name
        // if it came from the environment.
        const char* mentions;
    };
    // Ports run from 1 to 65535, so 0 and 65536 are the nearest values outside. A host variable
    // that is set but empty is an error and doesn't fall back to the default.
    const Case cases[] = {
        {"[server]\nport=0\n", {}, "port"},
        {"[server]\nport=65536\n", {}, "port"},
        {"[server]\nport=80x\n", {}, "port"},
        {"[server]\nport=\n", {}, "port"},
        {"", {{"MIRELVANTA_SERVER_PORT", "-1"}}, "MIRELVANTA_SERVER_PORT"},
        {"", {{"MIRELVANTA_SERVER_HOST", ""}}, "MIRELVANTA_SERVER_HOST"},
        {"", {{"MIRELVANTA_SERVER_HOST", "bad host;rm -rf"}}, "MIRELVANTA_SERVER_HOST"},
        {"[server]\nhost=-lead.example\n", {}, "host"},
        {"[server]\nprotocol_key=\n", {}, "protocol_key"},
        {"[server]\nprotocol_key=a,b\n", {}, "protocol_key"},
    };
    for (const Case& c : cases) {
        Ini ini;
        ini.write(c.ini);
        const ServerSettingsResult r = loadServerSettings(ini.path(), env(c.vars));
        EXPECT_FALSE(r.ok()) << c.ini;
        EXPECT_TRUE(r.error.contains(QLatin1String(c.mentions))) << r.error.toStdString();
        EXPECT_FALSE(r.error.contains('\n'));
    }
}

TEST(ServerSettings, TlsAndItsPinFromFileOrEnvironment) {
    const QByteArray pin =
        QByteArray::fromHex("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");
    // The base64 form ends in the same sign that parts key from value, so reading it back also
    // shows that only the first = of a line divides it.
    const QByteArray base64 = pin.toBase64(); // 44 characters, '=' at the end
    Ini ini;
    ServerSettingsResult r = loadServerSettings(ini.path(), QProcessEnvironment());
    EXPECT_FALSE(r.settings.tls);
    EXPECT_TRUE(r.settings.tlsPin.isEmpty());

    ini.write("[server]\ntls=1\ntls_pin=" + base64 + "\n");
    r = loadServerSettings(ini.path(), QProcessEnvironment());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_TRUE(r.settings.tls);
    EXPECT_EQ(r.settings.tlsPin, pin);

    // Hex, in either case, from the environment over the file's.
    r = loadServerSettings(
        ini.path(), env({{"MIRELVANTA_SERVER_TLS_PIN",
                          "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08"}}));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.settings.tlsPin, pin);

    // TLS without a pin: the system's authorities decide.
    r = loadServerSettings(ini.path(), env({{"MIRELVANTA_SERVER_TLS_PIN", ""}}));
    // The empty variable clears the file's pin, while an empty host variable is refused.
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_TRUE(r.settings.tls);
    EXPECT_TRUE(r.settings.tlsPin.isEmpty());
}

TEST(ServerSettings, UnusableTlsValuesAreRefusedNotIgnored) {
    // A well-formed pin of 32 bytes, so the rows that use it can fail only because TLS is off.
    const QByteArray pin = QByteArray(32, '\x5a').toBase64();
    struct Case {
        QByteArray ini;
        std::initializer_list<std::pair<const char*, const char*>> vars;
        const char* mentions;
    };
    // A pin is 32 bytes, that is 64 hex digits or the base64 of exactly 32 bytes, and the rows try
    // one less and one more of each. In the last row the file alone would be accepted; the
    // variable that turns TLS off is what the error has to name.
    const Case cases[] = {
        {"[server]\ntls=2\n", {}, "tls"},
        {"[server]\ntls=yes\n", {}, "tls"},
        {"", {{"MIRELVANTA_SERVER_TLS", "true"}}, "MIRELVANTA_SERVER_TLS"},
        // 63 and 65 hex digits, 31 and 33 bytes of base64, and not base64 at all.
        {"[server]\ntls=1\ntls_pin=" + QByteArray(63, 'a') + "\n", {}, "tls_pin"},
        {"[server]\ntls=1\ntls_pin=" + QByteArray(65, 'a') + "\n", {}, "tls_pin"},
        {"[server]\ntls=1\ntls_pin=" + QByteArray(31, 'x').toBase64() + "\n", {}, "tls_pin"},
        {"[server]\ntls=1\ntls_pin=" + QByteArray(33, 'x').toBase64() + "\n", {}, "tls_pin"},
        {"[server]\ntls=1\n",
         {{"MIRELVANTA_SERVER_TLS_PIN", "not a pin at all!"}},
         "MIRELVANTA_SERVER_TLS_PIN"},
        // A pin with TLS off would send the password in the clear all the same.
        {"[server]\ntls_pin=" + pin + "\n", {}, "tls_pin"},
        {"[server]\ntls=1\ntls_pin=" + pin + "\n",
         {{"MIRELVANTA_SERVER_TLS", "0"}},
         "MIRELVANTA_SERVER_TLS"},
    };
    for (const Case& c : cases) {
        Ini ini;
        ini.write(c.ini);
        const ServerSettingsResult r = loadServerSettings(ini.path(), env(c.vars));
        EXPECT_FALSE(r.ok()) << c.ini.toStdString();
        EXPECT_TRUE(r.error.contains(QLatin1String(c.mentions))) << r.error.toStdString();
        EXPECT_FALSE(r.error.contains('\n'));
    }
}

TEST(ServerSettings, GarbageFileDoesNotCrash) {
    Ini ini;
    QByteArray junk;
    // 7919 is odd, so 256 steps in a row give each byte value once, and the 4096 bytes hold each
    // of them 16 times, zeros, brackets and line ends among them.
    for (int i = 0; i < 4096; ++i)
        junk.append(static_cast<char>((i * 7919) % 256));
    ini.write(junk);
    const ServerSettingsResult r = loadServerSettings(ini.path(), QProcessEnvironment());
    // Either outcome will do, as long as a failure comes with a message.
    EXPECT_TRUE(r.ok() || !r.error.isEmpty());
}

TEST(OperatorSettings, PromotionSiteFromItsGroup) {
    Ini ini;
    EXPECT_EQ(loadOperatorSettings(ini.path()).promotionSite, "https://mirelvanta.example");
    ini.write("[server]\nport=9000\n");
    // A file without the operator's group gives the same default as no file.
    EXPECT_EQ(loadOperatorSettings(ini.path()).promotionSite, "https://mirelvanta.example");
    ini.write("[operator]\npromotion_site=https://promo.example.net\n");
    EXPECT_EQ(loadOperatorSettings(ini.path()).promotionSite, "https://promo.example.net");
    // A comma is part of the value, not a list; the value is used as it is written.
    ini.write("[operator]\npromotion_site=https://a.example/x,y\n");
    EXPECT_EQ(loadOperatorSettings(ini.path()).promotionSite, "https://a.example/x,y");
    ini.write("[operator]\npromotion_site=\n");
    // A key that is there but empty counts as set and gives an empty site, not the default.
    EXPECT_EQ(loadOperatorSettings(ini.path()).promotionSite, "");
    // The length is given because the zero in front would otherwise end the text at once. The
    // group's bracket is never closed, so the default applies.
    ini.write(QByteArray("\x00\xff[operator\n=\n", 13));
    EXPECT_EQ(loadOperatorSettings(ini.path()).promotionSite, "https://mirelvanta.example");
}

TEST(OperatorSettings, UpdateKeyIsEmptyUnlessSet) {
    Ini ini;
    // Equal to a null string and to an empty one alike, so this doesn't fix which of the two is
    // returned.
    EXPECT_EQ(loadOperatorSettings(ini.path()).updateKey, QString());
    ini.write("[operator]\nsponsor_code=X\n");
    EXPECT_EQ(loadOperatorSettings(ini.path()).updateKey, QString());
    // The blanks around the value are dropped, so " 00ff " is read as 00ff.
    ini.write("[operator]\nupdate_key= 00ff \n");
    EXPECT_EQ(loadOperatorSettings(ini.path()).updateKey, QStringLiteral("00ff"));
}
