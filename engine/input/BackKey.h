// The back key: its handlers and the dispatcher that tells them.
#pragma once

#include <vector>

namespace engine {

class BackKeyHandler {
public:
    virtual ~BackKeyHandler() = default;
    virtual void onBackKey() = 0;
};

// Delivers the Android back key to every registered handler, in order of
// registration. Layers register while they are on stage and have the key on.
class BackKeyDispatcher {
public:
    static BackKeyDispatcher& shared();
    void add(BackKeyHandler* handler);
    void remove(BackKeyHandler* handler);
    void removeAll() { handlers_.clear(); }
    void dispatch();
    bool isRegistered(const BackKeyHandler* handler) const;

private:
    std::vector<BackKeyHandler*> handlers_;
};

}  // namespace engine
