// The managers' singleton base lives with the framework (its own managers use it too).
#pragma once

#include "framework/MonoSingleton.h"
