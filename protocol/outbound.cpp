/*
 * Builds a message text from a head and its fields, adding up the sizes first so that the string
 * can be allocated once.
 */
#include "protocol/outbound.h"

namespace mv::protocol::out {

std::string compose(std::string_view head, std::initializer_list<std::string_view> fields) {
    size_t n = head.size();
    for (std::string_view f : fields)
        n += f.size() + 1;
    std::string s;
    s.reserve(n);
    s.append(head);
    bool first = true;
    for (std::string_view f : fields) {
        if (!first)
            s.push_back(';');
        s.append(f);
        first = false;
    }
    return s;
}

} // namespace mv::protocol::out
