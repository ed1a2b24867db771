// The process a host runs in, set up once before anything else: the
// standard descriptors, the signals no host wants, and the way messages and
// the program's text reach standard error and standard output.
//
// A standard descriptor that was closed at start is held by /dev/null, so
// that no file the program opens (DISPLAY.SWP, a screenshot) can take its
// number; output meant for a standard output that was closed at start is an
// error, as is reading a script from a standard input that was.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tabulon::host {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed and
// notes which were; ignores SIGXFSZ (a write beyond the file-size limit then
// fails with EFBIG, an I/O error like any other). False when a closed
// descriptor cannot be held.
bool PrepareProcess();

// Keeps back a little memory for the end of a run that runs out, and has
// every failed host allocation let it go before it fails (std::bad_alloc):
// the exception itself and the normal end that follows (the terminal given
// back, DISPLAY.SWP deleted, the message) then find memory, where in a
// process that can allocate almost nothing throwing the exception would
// fail too and abort the run. False when not even that memory can be had.
bool KeepMemoryForTheEnd();

bool StandardInputClosedAtStart();
bool StandardOutputClosedAtStart();

// Writes all of text to the stream and flushes it: what the stream holds
// first, then the bytes straight to its descriptor, waiting for room while
// a non-blocking one (a pipe another program made so) is full, and going on
// after a signal. False with errno set when a write fails.
bool WriteWholly(std::FILE* stream, std::string_view text);

// Writes text to standard output and flushes it; false with the reason when
// standard output was closed at start or the write fails.
bool WriteStandardOutput(std::string_view text, std::string& error);

// Bytes outside printable ASCII as \xNN, so that no byte of a message (a
// command-line argument, a file name, a library's error) reaches a terminal
// as a control sequence.
std::string EscapedText(std::string_view text);

// "program: message" and a newline on standard error, each line of the
// message escaped.
void ReportError(std::string_view program, std::string_view message);

// The message of a run that a failed host allocation ended; allocates
// nothing.
void ReportOutOfMemory(const char* program);

// After the program has ended, in every host: the text its screen still
// shows (host/core/screen_text.h) on standard output. Returns `status`, or 2 with
// a message on standard error when a failed host allocation ended the run
// or the text cannot be written. With `failed` the run has failed already
// with a message of its own (a bad script line): a failed write then adds
// none.
int EndOfRun(const std::string& program, int status, bool failed = false);

}  // namespace tabulon::host
