/*
 * Ends the Qt application on behalf of the shell's AppExit interface.
 */
#pragma once

#include "client/shell/app_exit.h"

namespace mv::forms {

class QtAppExit final : public shell::AppExit {
public:
    void endProgram() override;
};

} // namespace mv::forms
