#pragma once

#include <string>

namespace mv::server {

// Salted, slow password hashes (Argon2id); fast is for tests only.
std::string hashPassword(const std::string& password, bool fast = false);
bool verifyPassword(const std::string& hash, const std::string& password);

} // namespace mv::server
