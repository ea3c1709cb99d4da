#pragma once

namespace mv::shell {

// The table window as a window opened over it sees it: held (disabled) while that window is
// open, given back when it closes. Enabling it also gives it the focus.
class TableHold {
public:
    virtual ~TableHold() = default;
    virtual void setTableWindowEnabled(bool enabled) = 0;
};

} // namespace mv::shell
