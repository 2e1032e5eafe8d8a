// On-screen text in the toolkit's Times Roman 24 bitmap font, white.
#pragma once

// Draws text with its first character's origin at window pixel (x, y), origin at the lower left.
void draw_text(float x, float y, const char* text);
// The same in a colour (red, green, blue 0 ... 1).
void draw_text_rgb(float x, float y, const char* text, float r, float g, float b);

// A text of the frame where the layout puts it, in its colour.
struct PlacedText {
    float x, y;
    const char* text;
    float r, g, b;
};
// Places the frame's texts (status, clock, labels, wind or H/V/D, split, table, lap lines,
// calibration): the positions of the layout, moved where they would run into each other at
// narrow windows. Returns how many were placed.
int layout_frame_texts(PlacedText* out, int capacity);

// A notice shown low in the window for its number of drawn frames (a flow worked out at start).
extern char screen_notice[200];
extern int screen_notice_frames;

// The whole text layout of a frame (status, clock, labels, wind or H/V/D, leg lines); in
// flight-recording mode also the flight-log line.
void draw_frame_texts();

// The wind line shown outside flight-recording mode: speed in ft/s, direction as stored.
void compose_wind_line(char* out, int size);
