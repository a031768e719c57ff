// Notifications posted by name to (target, member) pairs and plain functions.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"

namespace engine {

// Post by name with an object; observers are (target, member function) pairs.
class NotificationCenter {
public:
    static NotificationCenter& shared();
    void addObserver(Ref* target, SelectorCallO selector, const std::string& name);
    void removeObserver(Ref* target, const std::string& name);
    void removeAllObservers(Ref* target);
    void removeAll() { observers_.clear(); }  // observers and listeners
    void post(const std::string& name, Ref* object = nullptr);
    // Plain function observers, for code that is not a Ref.
    int addListener(const std::string& name, std::function<void(Ref*)> fn);
    void removeListener(int id);

private:
    struct Observer {
        Ref* target;
        SelectorCallO selector;
        std::string name;
        std::function<void(Ref*)> fn;
        int id;
    };
    std::vector<Observer> observers_;
    int nextId_ = 1;
};

}  // namespace engine
