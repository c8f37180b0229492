// The ad controllers' interval gates (between interstitials, before the collapsible banner may load
// again): a gate is a plain flag of its controller that a close clears and a wait of real time sets
// again (game time may stand still under a popup; the interval does not). Each close starts a wait of
// its own, so a gate closed twice opens when the first wait ends. Frame-loop thread only.
#pragma once

#include "engine/core/Task.h"

namespace engine {
class Component;
}

namespace AdsInterval {

// Waits `seconds` of real time, then opens the gate.
engine::Task WaitEnd(bool& open, double seconds);
// Closes the gate and starts its WaitEnd as a task of `owner`, which the flag belongs to (the wait
// stops with the owner).
void Close(engine::Component& owner, bool& open, double seconds);

}  // namespace AdsInterval
