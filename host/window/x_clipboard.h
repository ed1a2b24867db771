// The X clipboard read for a paste without ever owning it. SDL's own read
// gives up on an owner slow to answer and then takes the clipboard itself,
// emptying it, and cannot read a text the owner hands over in pieces (the
// INCR protocol, which owners use above a few thousand bytes). Here the
// request goes out on a connection of this host's own, into a property of
// a window of its own, and the answer is taken in pieces too; an owner that
// does not answer in time is given up, its clipboard untouched.
#pragma once

#include <cstddef>
#include <string>

namespace tabulon::host {

enum class XClipboardRead : unsigned char {
  kText,         // the text, in UTF-8 (it may be empty)
  kNoText,       // no owner, or one that has no UTF-8 text to give
  kSlowOwner,    // no answer, or no next piece, within kXClipboardWaitMs
  kTooLarge,     // more than the most asked for: nothing of it kept
  kUnreachable,  // no X display to ask (another video driver), or it broke
};

// The longest the read waits for the owner's answer or its next piece.
inline constexpr int kXClipboardWaitMs = 1000;

// Reads the clipboard's text (CLIPBOARD as UTF8_STRING), at most max_bytes
// of it. The wait ends early when the run is asked to end. Pre: the window
// shows through X11 (WatchXConnection succeeded).
XClipboardRead ReadXClipboard(std::size_t max_bytes, std::string& text);

// After this process has put a text on the clipboard (its own SDL window
// then owns it): remembers the owner, so that a paste while it still owns
// the clipboard is read by SDL from its own store instead of asked of the
// owner, which would wait on this very thread.
void NoteOwnXClipboard();

}  // namespace tabulon::host
