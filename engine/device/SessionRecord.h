// The session record: every call that reaches the game from outside, in the
// frame it ran in, as lines of the headless host's script language (so that
// `hidden-objects --headless --replay FILE` plays the same session again and a
// person can read and edit it). Off by default; switched on by
// EngineHelper.nativeRecordSession(boolean) or the stored bool "Record_Session".
//
// Lines are noted on the engine thread when the call's work runs (a call handed
// over from another thread runs, and is noted, at the start of the next frame),
// each after the work itself; a Java return is noted before the line of the
// call it was returned in, so that a replay has it queued when that call asks.
// The lines before the first frame (the launch: paths, stored values, seed,
// the first surface) are kept even while recording is off, so that a record
// switched on later still starts with them.
//
// The file, "session.txt" in the writable directory, is written atomically
// (a temp file synced and renamed) at every pause and every scene change. It
// holds the newest kRecordSeconds of frame time at most and never more than
// kMaxRecordBytes; older frames and calls are dropped whole and a comment line
// counts them. It holds no player data: sizes, touches in surface pixels, keys,
// lifecycle calls, the directories the shell gave, the stored game values
// (scores, hints, flags), the seed, the callbacks' arguments and Java's
// returned numbers (an object returned counts only as there or null).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace engine::session {

// Ten minutes of frames at 60 a second, each of its own length (a display's
// jitter), with touches: about 700 KiB.
inline constexpr size_t kMaxRecordBytes = 1024 * 1024;
inline constexpr double kRecordSeconds = 10 * 60;
inline constexpr const char* kRecordFile = "session.txt";
// Lines before the first frame beyond this (a flood of early calls) are kept
// as any other line, in the ring.
inline constexpr size_t kMaxLaunchBytes = 16 * 1024;

// The ring itself: lines, frames run together ("frame DT N" for N frames of
// DT seconds), bounded by bytes and by frame time.
class Record {
public:
    explicit Record(size_t maxBytes = kMaxRecordBytes, double keptSeconds = kRecordSeconds);
    // A call between frames (or within one, before its frame line).
    void line(const std::string& text);
    // A value Java returned: written before the next line or frame.
    void returned(const std::string& text);
    void frame(float seconds);
    bool hasFrames() const { return framed_; }
    // The file's text: launch lines, a comment when older ones were dropped,
    // the kept lines and frames. Never longer than the bound.
    std::string text() const;
    size_t bytes() const;
    uint64_t droppedLines() const { return droppedLines_; }
    uint64_t droppedFrames() const { return droppedFrames_; }
    void clear();

private:
    struct Entry {
        std::string text;    // a line without its newline; empty for frames
        float seconds = 0;   // frames
        uint32_t count = 0;  // frames of that length; 0 for a line
        size_t bytes() const;
    };
    void add(Entry entry);
    void flushReturns();
    void trim();
    std::string droppedComment() const;

    size_t maxBytes_;
    double keptSeconds_;
    std::string launch_;
    std::deque<Entry> body_;
    std::string pendingReturns_;
    size_t bodyBytes_ = 0;
    double bodySeconds_ = 0;
    uint64_t droppedLines_ = 0, droppedFrames_ = 0;
    bool framed_ = false;
};

// ---- the device's record (engine thread; the observers' calls may come from any thread)

// Sees seeds and Java's returns from now on (the library's load).
void observe();
// Whether a call's line is wanted now: recording, or still before the first frame.
bool wanted();
bool recording();
// nativeRecordSession: the shell's choice, over the stored setting.
void setRecording(bool on);
// The stored "Record_Session", read when the writable directory opens, unless
// the shell chose.
void takeStoredSwitch();
void note(const std::string& line);
// After each frame the device drew: the frame's time, and the file written
// when the running scene changed.
void frameDrawn(float seconds);
// Writes the file now (a pause). No writable directory: nothing written, one
// line (once).
void store();
// The stored values as lines ("setting KEY TYPE VALUE"), after a writable
// directory was taken.
void noteStoredValues();
// The record so far (tests).
std::string text();
// Forgets the record (tests).
void reset();

}  // namespace engine::session
