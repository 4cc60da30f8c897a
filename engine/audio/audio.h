#pragma once
// Audio: clips, the audio system (mixer, device, one-shots, listener volume), sources and the
// synthesised clips of the game.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/clips.h"
#include "engine/audio/mixer.h"
