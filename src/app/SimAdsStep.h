// The simulator's steps for the online services: "ads" (the simulated networks' behaviour from now
// on, and the player's hand on what they show) and "services" (the readiness check's answer).
#pragma once

#include <string>

#include "engine/core/Fields.h"

namespace mixstage {

struct SimRun;

// {"ads": {"mediation": {...}, "admanager": {...}, "tap": "<target>", "wait": "reward" | "close_button"}}:
// behaviour as the networks read it; a tap on an overlay target ("close", "creative", "banner", "mrec",
// "collapsible", "collapse", "expand", "review_star_N", "review_submit", "review_not_now"); a wait
// until the rewarded advertisement on screen rewards, or the full-screen one can be closed.
// {"ads": {"call": "<operation>", "placement": "...", "ignore_ads_interval": bool}}: calls the ad
// facade as the game's shell does (ShowAdUnit, ShowRewardVideo, ShowAdIfAvailable, SetDone, the
// banner, MREC and overlay operations, LoadBannerAds); the trace gets a "call" record with an id and,
// each time its callback runs, "call_done" (and "call_has_ad") with that id and the thread.
// {"ads": {"networks": "plain" | "shipped"}} sets both networks to the plain behaviour (every load
// fills after 0.3 s, nothing expires or refreshes, no show fails, every event comes at once) or back
// to the settings file's; "resume_seconds" sets how late the game hears it is back after a
// full-screen advertisement. {"ads": {"dismiss_for": s}} steps s seconds of frames, closing every
// full-screen advertisement as soon as its close button works (a rewarded one after its reward) and
// collapsing an expanded banner, then on (a minute at most) until no advertisement, nor the ad-break
// popup, is in the way of the next step. While the game is suspended under a full-screen advertisement (device
// mode), a "call" waits until its frames run again.
std::string ValidateAds(const engine::Json& argument);
void RunAds(SimRun& run, const engine::Json& argument);
// Whether an "ads" step only chooses the networks ({"networks": ...}): leading the script, it acts
// before the program starts, so the program starts with them.
bool IsNetworksChoice(const engine::Json& argument);

// {"services": {"dependency": "<status>" | "real"}}: what the readiness check answers from now on.
// {"services": {"wait": "network"}}: waits, in real time and with simulated time standing still, until
// every HTTP transfer in flight has its answer, then steps one frame to deliver them. The simulator
// delivers answers of real servers nowhere else, however early they come in.
std::string ValidateServices(const engine::Json& argument);
void RunServices(SimRun& run, const engine::Json& argument);

}  // namespace mixstage
