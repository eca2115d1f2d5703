#pragma once

namespace scripting {

// Stops the script call from native code that runs at this moment, for a
// quit signal: Lua raises "interrupted" in it at its next instruction, so the
// call ends with an error that carries its traceback, and calls made later
// run normally. Does nothing when no call runs. Safe to call from a signal
// handler or another thread. A coroutine that was already running when the
// call began keeps running until it yields back into the call.
void InterruptRunningScript() noexcept;

}  // namespace scripting
