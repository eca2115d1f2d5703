#pragma once

namespace Brem {

// --audio: the sound manager's clips play on the audio device from the next
// frame on. Throws std::runtime_error when there is no sound manager or the
// device cannot be opened.
void PlaySoundsAloud();

}  // namespace Brem
