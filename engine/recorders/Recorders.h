// The recorders of tests and hosts: lists kept on top of the engine's observer
// hooks (Java calls, message boxes, log lines). The shipped library has only
// the hooks; linking this unit (any take... function pulls it in) installs the
// Java call and message box recorders at start-up, and Log::startCapture starts
// the log capture. The functions that take the lists are declared beside their
// hooks: jni::takeRecords (Jni.h), takeMessageBoxes (Director.h) and
// Log::takeCaptured (Base.h).
#pragma once

namespace engine {

// Puts the Java call and message box recorders back in place, for a test that
// installed an observer of its own.
void installRecorders();

}  // namespace engine
