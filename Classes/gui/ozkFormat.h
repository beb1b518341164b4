// Numbered texts: store keys ("SongBestTiles%d", "GunType%d"), node names
// ("mSongStar%d") and resource names built from a pattern and one integer.
//
// Every integer conversion of the pattern (%d, %i, %u, %o, %x, %X with their
// flags, width and precision) receives the value, and "%%" gives "%". Any
// other directive (%s, %f, %n, '*' widths...) is copied as it stands, so a
// pattern read from a data file can never read arguments that do not exist.
#pragma once

#include <string>

// The formatted text.
std::string ozk_formatText(const std::string& format, int value);

// The formatted text held by an autoreleased engine string: valid until the
// end of the current frame, so callers use it at once or copy it.
const char* ozk_formatString(const char* format, int value);
