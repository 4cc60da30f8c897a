#pragma once
// ALSA, under SDL's ALSA driver, prints its own error lines straight to standard error (a
// machine without a sound card gets eight of them per device open). Once captured, they are
// kept here instead, and the audio device names the first in the one line that reports why it
// could not open. ALSA is reached through the dynamic loader: without libasound there is
// nothing to capture and these do nothing.
#include <string>

namespace engine::platform {

// Routes ALSA's error messages here from now on (safe to call more than once, from any thread).
void captureAlsaMessages();

// The first ALSA message captured since the last call ("" when none); clears the capture.
std::string takeFirstAlsaMessage();

}  // namespace engine::platform
