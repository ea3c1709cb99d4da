#include "server/passwords.h"

#include <sodium.h>

namespace mv::server {

std::string hashPassword(const std::string& password, bool fast) {
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        return {};
    char out[crypto_pwhash_STRBYTES];
    const unsigned long long ops =
        fast ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = fast ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str(out, password.data(), password.size(), ops, mem) != 0)
        return {};
    return out;
}

bool verifyPassword(const std::string& hash, const std::string& password) {
    return !hash.empty() &&
           crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

} // namespace mv::server
