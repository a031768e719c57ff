// The modal message box and who sees it: its presenter and observer.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// Modal message box. There is no modal UI on the hosts: each call is logged
// ("MessageBox: <title>: <message>") and shown to the message box observer,
// when one is installed (tests and hosts install one; nothing is kept without).
struct MessageBoxRecord {
    std::string message, title;
};
void messageBox(const char* message, const char* title);
// One observer at a time, called on the thread that shows the box; an empty
// function removes it.
using MessageBoxObserver = std::function<void(const MessageBoxRecord&)>;
void setMessageBoxObserver(MessageBoxObserver observer);
// What shows the box to the player: a Java dialog on a device (the library
// installs it when a JavaVM is present), none on our hosts.
void setMessageBoxPresenter(MessageBoxObserver presenter);
// The recorder of tests and hosts: every box since the last call (or since the
// program started). Defined in engine/recorders/Recorders.cpp, which the shipped
// library does not link.
std::vector<MessageBoxRecord> takeMessageBoxes();

}  // namespace engine
