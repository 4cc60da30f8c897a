#pragma once
// The game's sounds, synthesised once (short procedural noise bursts and tones) and shared.
// The same clip object is returned on every call.
#include "engine/audio/audio_clip.h"

namespace engine::audio::clips {

inline constexpr int kFootstepVariants = 4;
ClipRef footstep(int variant);  // any integer; wraps around the variants
ClipRef landing();
ClipRef uiClick();
ClipRef uiConfirm();  // a rising two-note chime (rewards, confirmations)
// Synthesises every clip now, so the first use during play costs nothing (the audio system
// calls it when a real output device starts).
void preload();

}  // namespace engine::audio::clips
