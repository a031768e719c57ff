// Member-function callbacks of Ref objects (timers, actions, menus,
// notifications) and the helpers that turn a game class's own members into them.
#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

// Member-function callbacks. Game classes pass their own member functions; they
// are converted to these base forms with the helpers below.
using SelectorSchedule = void (Ref::*)(float dt);
using SelectorCall = void (Ref::*)();
using SelectorCallN = void (Ref::*)(Node*);
using SelectorCallND = void (Ref::*)(Node*, void*);
using SelectorCallO = void (Ref::*)(Ref*);
using SelectorMenu = void (Ref::*)(Ref* sender);

template <class T> SelectorSchedule scheduleSelector(void (T::*f)(float)) { return static_cast<SelectorSchedule>(f); }
template <class T> SelectorCall callSelector(void (T::*f)()) { return static_cast<SelectorCall>(f); }
template <class T> SelectorCallN callNSelector(void (T::*f)(Node*)) { return static_cast<SelectorCallN>(f); }
template <class T> SelectorCallND callNDSelector(void (T::*f)(Node*, void*)) { return static_cast<SelectorCallND>(f); }
template <class T> SelectorCallO callOSelector(void (T::*f)(Ref*)) { return static_cast<SelectorCallO>(f); }
template <class T> SelectorMenu menuSelector(void (T::*f)(Ref*)) { return static_cast<SelectorMenu>(f); }

}  // namespace engine
