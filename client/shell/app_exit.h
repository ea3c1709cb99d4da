#pragma once

namespace mv::shell {

// "End the program": closes the windows and leaves the event loop.
class AppExit {
public:
    virtual ~AppExit() = default;
    virtual void endProgram() = 0;
};

} // namespace mv::shell
