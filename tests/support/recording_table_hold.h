#pragma once

#include "client/shell/table_hold.h"

#include <functional>
#include <utility>

namespace mv::test {

// The table window held and given back: each call goes to the given function.
class RecordingTableHold final : public shell::TableHold {
public:
    explicit RecordingTableHold(std::function<void(bool)> seen = {}) : m_seen(std::move(seen)) {}
    void setTableWindowEnabled(bool enabled) override {
        if (m_seen)
            m_seen(enabled);
    }

private:
    std::function<void(bool)> m_seen;
};

} // namespace mv::test
