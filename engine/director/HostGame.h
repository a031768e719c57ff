// The game as every host calls it: the device host (engine/device), the
// headless and the desktop host (engine/host). Starting the game, the app
// leaving the screen and coming back, and what the game adds to a host's
// dumps and scripts (the device has neither).
#pragma once

#include <string>
#include <vector>

namespace engine::host {

class Json;  // engine/host/Host.h

class HostGame {
public:
    virtual ~HostGame() = default;
    // The renderer initialisation with the surface size in pixels: the first
    // call starts the game, later calls are surface re-creations.
    virtual void surfaceCreated(int widthPixels, int heightPixels) = 0;
    virtual void enterBackground() = 0;
    virtual void enterForeground() = 0;
    // Extra members of the dump object (write key/value pairs).
    virtual void addDumpFields(Json& json) { (void)json; }
    // A script command the host does not know. Return false if unknown; set
    // error for a bad argument.
    virtual bool handleCommand(const std::string& name, const std::vector<std::string>& args, std::string& error) {
        (void)name; (void)args; (void)error;
        return false;
    }
    // Name of the running scene for the dump (class name of its first layer).
    virtual std::string sceneName();
};

}  // namespace engine::host
