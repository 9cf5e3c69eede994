#pragma once

// The preview player's engine: plays one media file at a time (DVD titles too) with its sound on
// the audio device and its pictures drawn into a 24-bit surface the host copies to the screen.
// One engine at a time, from avp_init to avp_deinit, driven through these functions (windows
// use them through `PlaybackController`):
//
//   avp_init(width, height)   the surface, SDL's timers, events and audio
//   avp_open(path)            starts reading the file (asynchronously)
//   avp_run(callback, user)   the event loop, on a thread of the host's; the callback follows
//                             every refresh of the picture; returns when playback ends
//   avp_toggle_pause, avp_get_cur_pos, avp_set_cur_pos, avp_get_length, avp_capture
//   avp_lock / avp_unlock     around reading the surface's pixels
//   avp_stop                  ends playback (from any thread)
//   avp_deinit                frees the surface and shuts SDL down

#include "dvd/IfoFormat.h"

#include <cstdint>

struct SDL_Surface;

/// Surface pixel rows: blue, green, red bytes per pixel, rows `pitch` bytes apart.
SDL_Surface* avp_init(int width, int height);
int avp_open(const char* path);
int avp_run(void (*callback)(void* user), void* user);
int avp_toggle_pause();
double avp_get_cur_pos();
/// Seeks exactly: pictures and sound before the place are decoded but not played. Paused, the
/// engine shows the picture whose time holds the place (the last one past the end) and stays
/// paused; the position then reads the place.
void avp_set_cur_pos(double seconds);
double avp_get_length();
/// Writes the picture on screen as a BMP file: 1 written, 0 no picture yet, -1 no path, -2 a
/// path of 3 characters or fewer, -3 the file cannot be created (or exists).
int avp_capture(const char* path);
unsigned char* avp_lock();
void avp_unlock();
int avp_stop();
int avp_deinit();

/// The DVD parameters handed to the title reader when a DVD title opens (the player's defaults
/// until changed).
IfoParameters& avp_dvd_parameters();

/// Whether the engine is paused now.
bool avp_is_paused();
/// Whether the file playing has a picture / a sound stream (false until it has opened).
bool avp_has_video();
bool avp_has_audio();
/// True once reading has reached the end of the file.
bool avp_at_end();
/// For measuring: the time of the picture on screen and the sound clock now (seconds); false
/// when nothing plays. A stream the file lacks reads -1.
bool avp_get_clocks(double* picture, double* sound);
