// The game as the headless and desktop hosts see it: start-up through the same
// renderer initialisation a device calls, the app going to the background and
// back, the game's fields in the dump, and the game's script commands:
//   java NAME [ARG]  deliver an AndroidJNI callback (ScaleMyView TEXT,
//                    isAdColonyAdAvailable, AdColonyVideoShown, saveShareCallback)
//   surface-lost     the GL surface is gone: live touches are cancelled
//   init W H         a further renderer initialisation (surface re-created)
//   open CLASS       replace the running scene with that screen's scene()
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "GameEntry.h"
#include "engine/host/Host.h"

// The device's game (GameEntry::Game) with the hosts' dump fields and commands.
class GameHost : public GameEntry::Game {
public:
    void addDumpFields(engine::host::Json& json) override;
    bool handleCommand(const std::string& name, const std::vector<std::string>& args, std::string& error) override;
};

// The dump holds the fields of the running level, level or bunch selection
// strip and main screen; others add theirs through this. Each contributor
// writes key/value pairs; they run in order of registration. Host code: the
// shipped library does not link this file.
void addDumpContributor(std::function<void(engine::host::Json&)> contributor);
